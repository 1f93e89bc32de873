// Join tickets of the call service's stand-in, handed to the meeting media, reach the room of the
// real gateway the lab starts: two members of one call see each other there.
#include "await.h"
#include "call_data_rig.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "gateway_lab.h"
#include "media_test_support.h"
#include "test_main.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::meeting;

// Starts one call through the call service and follows it into the gateway's media. Each member
// has its own repository, which fetches a ticket, and its own media object, which connects with
// that ticket. The lab and the rig are shared by the whole run: the lab starts first and stops
// last, with the rig living in between.
class TestCallTicketGateway : public QObject {
    Q_OBJECT

    test::GatewayLab lab;
    // Held by pointer because a plain member would be built with the test object, before
    // initTestCase has started the lab.
    std::unique_ptr<test::CallDataRig> rig;

    std::unique_ptr<JanusMeetingMedia> media()
    {
        return std::make_unique<JanusMeetingMedia>(lab.gatewayUrl().toString(),
            JanusMeetingMedia::Engine{
                test::testSourceCapture(), test::testScreenCapture(), std::nullopt, std::nullopt});
    }

private slots:
    void initTestCase()
    {
        VESK_START_GATEWAY_LAB(lab, "the call ticket test needs the gateway lab");
        test::silenceAudioOutput();
        // Made inside the client's namespace, where the stand-in's loopback is.
        rig = std::make_unique<test::CallDataRig>();
    }

    void cleanupTestCase()
    {
        rig.reset();
        lab.stop();
    }

    void membersOfOneCallMeetInItsRoom()
    {
        RemoteCallSessionRepository ada(rig->api("u-ada"));
        RemoteCallSessionRepository bo(rig->api("u-bo"));
        const std::optional<QString> call = test::await(ada.start(QStringLiteral("c-meet"), true));
        QVERIFY(call);
        const std::optional<CallMediaTicket> adaTicket = test::await(ada.join(*call));
        const std::optional<CallMediaTicket> boTicket = test::await(bo.join(*call));
        QVERIFY(adaTicket && boTicket);
        // Checked before any media connects, so a mismatch in the tickets fails here and not as a
        // timeout below.
        QCOMPARE(adaTicket->janusRoomId, boTicket->janusRoomId);

        const std::unique_ptr<JanusMeetingMedia> adaMedia = media();
        const std::unique_ptr<JanusMeetingMedia> boMedia = media();
        // The spy records only signals emitted after its creation, so it has to exist before
        // either side connects.
        QSignalSpy adaSees(adaMedia.get(), &MeetingMedia::remotes);
        QVERIFY(test::await(adaMedia->connect(*adaTicket, true, true), 30000));
        QVERIFY(test::await(boMedia->connect(*boTicket, true, true), 30000));
        QTRY_VERIFY_WITH_TIMEOUT(!adaSees.isEmpty(), 30000);
        // Reads the first signal recorded, so u-bo must be the first remote reported to u-ada.
        QCOMPARE(adaSees.constFirst().at(0).value<RemoteMedia>().display, QStringLiteral("u-bo"));

        test::await(boMedia->leave());
        test::await(adaMedia->leave());
        test::await(bo.leave(*call));
        test::await(ada.leave(*call));
    }
};

VESK_TEST_MAIN(TestCallTicketGateway)
#include "tst_call_ticket_gateway.moc"
