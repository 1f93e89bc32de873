#pragma once

#include "prerequisites.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace vesk::test {

// A real video-room gateway for media tests, in a network namespace of its own joined to a
// second namespace by a veth pair; this process moves into the second one, so media between the
// client and the gateway stays between those two namespaces and never reaches any other
// network. Needs root (namespaces) and the Debian `janus` package. Everything made is removed by
// `stop` (and by the destructor).
class GatewayLab {
public:
    GatewayLab();
    ~GatewayLab();

    // Why this machine cannot run the lab (empty when it can).
    static QString unavailableReason();

    enum class Outcome { started, noNamespaces, failed };
    // Builds the namespaces, starts the gateway and enters the client namespace. On any other
    // outcome `reason` says why (`noNamespaces`: this machine cannot make them) and what was made
    // is removed again.
    Outcome start(QString *reason);
    void stop();

    QUrl gatewayUrl() const; // http://<gateway address>:<port>/janus
    QString gatewayAddress() const { return QStringLiteral("10.77.0.1"); }
    QString clientAddress() const { return QStringLiteral("10.77.0.2"); }
    // Rooms made at start, each for up to 16 publishers, VP8 and Opus, with talking events.
    static qint64 room(int index) { return 4200 + index; }
    static constexpr int roomCount = 24;
    QString gatewayLog() const;

    // Kills the gateway at once (as a crash would) and starts it again with the same rooms;
    // returns when it answers again.
    bool restartGateway(QString *reason);

    // A TURN server (coturn) in the gateway's namespace, with one user; `port` when it answers.
    bool startTurnServer(const QString &user, const QString &password, quint16 *port, QString *reason);
    static bool hasTurnServer();

private:
    bool run(const QStringList &arguments, QString *reason);
    bool writeConfiguration(QString *reason);
    bool waitUntilAnswering(QString *reason);
    bool startGatewayProcess(QString *reason);
    bool enterClientNamespace(QString *reason);
    void leaveClientNamespace();
    static void removeStaleNamespaces();

    const QString m_gatewayNamespace;
    const QString m_clientNamespace;
    quint16 m_port = 8088;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_gateway;
    std::unique_ptr<QProcess> m_turnServer;
    int m_homeNamespace = -1; // this process's namespace before it moved
    bool m_namespacesMade = false;
};

} // namespace vesk::test

// In a test's initTestCase: starts `lab`; where this machine cannot make namespaces the test skips
// with the reason (fails under VESK_REQUIRE_PEERS=1), and it fails when the lab could not start.
#define VESK_START_GATEWAY_LAB(lab, what)                                                                              \
    do {                                                                                                               \
        QString labReason;                                                                                             \
        const vesk::test::GatewayLab::Outcome labOutcome = (lab).start(&labReason);                                    \
        VESK_REQUIRE_PREREQUISITE(labOutcome != vesk::test::GatewayLab::Outcome::noNamespaces,                         \
            QStringLiteral(what ", no network namespaces here: ") + labReason);                                        \
        if (labOutcome == vesk::test::GatewayLab::Outcome::failed)                                                     \
            QFAIL(qPrintable(labReason));                                                                              \
    } while (false)
