#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// True while the last exchange with the service failed without any HTTP answer. Fed by the main
// API client, read by the network banner.
class NetworkHealth : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the container")
    Q_PROPERTY(bool panne READ panne NOTIFY panneChanged)
public:
    using QObject::QObject;

    bool panne() const { return m_panne; }
    void signalerPanne();
    void signalerSucces();

signals:
    void panneChanged();

private:
    bool m_panne = false;
};

} // namespace vesk
