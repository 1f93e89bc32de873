#pragma once

#include "features/meeting/data/turn_probe.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace vesk::meeting {

// The relay test of one pre-join page: run at most once, its outcome kept while the page is
// shown. Only "no relay" is worth a warning; a test that could not run says nothing.
class TurnCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppScope.createTurnCheck")
    Q_PROPERTY(bool started READ started NOTIFY outcomeChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY outcomeChanged)
    Q_PROPERTY(bool noRelay READ noRelay NOTIFY outcomeChanged)
public:
    // Makes the test when it starts; null when it cannot be made (no media module).
    using ProbeMaker = std::function<std::unique_ptr<TurnProbe>()>;

    explicit TurnCheck(ProbeMaker makeProbe, QObject *parent = nullptr);
    ~TurnCheck() override;

    bool started() const { return m_started; }
    bool finished() const { return m_outcome.has_value(); }
    bool noRelay() const { return m_outcome == TurnReachability::noRelay; }
    std::optional<TurnReachability> outcome() const { return m_outcome; }

    // Starts the test unless it was started already.
    Q_INVOKABLE void start();

signals:
    void outcomeChanged();

private:
    QCoro::Task<> run();

    ProbeMaker m_makeProbe;
    bool m_started = false;
    std::optional<TurnReachability> m_outcome;
};

} // namespace vesk::meeting
