#pragma once

#include <QByteArray>
#include <QIODevice>

namespace vesk {

// A request body that can be read once and never rewound. Qt sends a request again by itself
// when its kept-alive connection closes before any answer, and it must rewind the body to do
// so: with this body it cannot, and the request fails instead, so that only the client decides
// whether it goes out again.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
};

} // namespace vesk
