/*
 * Checks the side panels' decisions, partly as pure functions and partly through real objects
 * driven by a demonstration holder. The pure checks compare titles, conversations and message
 * labels with fixed results. The others attach a scene or a small chat to the holder, act on it,
 * and then read both the object and the holder's state, so that the two are seen to agree. Each of
 * those tests makes its own holder and closes it at the end, while the chat store is one shared
 * instance that has to be emptied after use.
 */
#include "demo_meeting_holder.h"
#include "features/chat/data/chat_store.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/in_meeting_scene.h"
#include "features/meeting/presentation/meeting_chat_fallback.h"
#include "features/meeting/presentation/meeting_panel_rules.h"
#include "l10n/app_l10n.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::meeting;

namespace {

// A demonstration holder (no service, no clock) where Ada is the member.
std::unique_ptr<MeetingCubit> demoPanelHolder()
{
    Person me{QStringLiteral("u-ada"), QStringLiteral("Ada")};
    me.isMe = true;
    return test::demoMeetingHolder(me, QStringLiteral("panels"));
}

AppL10n &panelLanguage(bool french)
{
    // Static objects, because callers keep a reference or take the address: both languages must
    // outlive the call. The reference is not const, since its address is handed to the title
    // function below.
    static AppL10nEn en;
    static AppL10nFr fr;
    return french ? static_cast<AppL10n &>(fr) : en;
}

Conversation conversationNamed(const QString &id, const QString &name)
{
    Conversation conversation;
    conversation.id = id;
    conversation.name = name;
    return conversation;
}

} // namespace

// What the in-meeting side panels decide without a screen: the frame's titles, which panel opens
// a phone's sheet, the meeting chat's conversation and its small chat's messages and sending.
class TestMeetingPanels : public QObject {
    Q_OBJECT

private slots:
    void titles_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // Having no panel and having a number outside the enum both give an empty title in both
        // languages, so a bad number from the caller shows nothing.
        QTest::newRow("none") << int(MeetingSidePanel::none) << QString() << QString();
        QTest::newRow("chat") << int(MeetingSidePanel::chat) << QStringLiteral("Meeting chat")
                              << QStringLiteral("Conversation de réunion");
        QTest::newRow("participants") << int(MeetingSidePanel::participants) << QStringLiteral("Participants")
                                      << QStringLiteral("Participants");
        QTest::newRow("apps") << int(MeetingSidePanel::apps) << QStringLiteral("Apps")
                              << QStringLiteral("Applications");
        QTest::newRow("app") << int(MeetingSidePanel::app) << QStringLiteral("App name") << QStringLiteral("App name");
        QTest::newRow("out of range") << 9 << QString() << QString();
    }

    void titles()
    {
        QFETCH(int, panel);
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(MeetingPanelRules::title(&panelLanguage(false), panel), english);
        QCOMPARE(MeetingPanelRules::title(&panelLanguage(true), panel), french);
    }

    // The sheet is asked for only when a button opened its panel on a phone.
    void sheetOnlyWhenOpenedOnAPhone_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("panelAfter");
        QTest::addColumn<bool>("sheet");
        const int none = int(MeetingSidePanel::none);
        const int chat = int(MeetingSidePanel::chat);
        const int apps = int(MeetingSidePanel::apps);
        // The same press on a desktop opens the panel but asks for no sheet; only the phone flag
        // differs from the next row.
        QTest::newRow("desktop opens") << none << chat << false << chat << false;
        QTest::newRow("phone opens") << none << chat << true << chat << true;
        // Pressing the open panel's own button closes it, so the panel falls back to none and no
        // sheet is wanted. Pressing another button, as in the next row, switches panels and does
        // want one.
        QTest::newRow("phone closes") << chat << chat << true << none << false;
        QTest::newRow("phone switches") << chat << apps << true << apps << true;
        // 7 matches no panel, so the press is ignored: nothing opens and no signal is sent.
        QTest::newRow("out of range") << none << 7 << true << none << false;
    }

    void sheetOnlyWhenOpenedOnAPhone()
    {
        QFETCH(int, open);
        QFETCH(int, pressed);
        QFETCH(bool, phone);
        QFETCH(int, panelAfter);
        QFETCH(bool, sheet);
        const std::unique_ptr<MeetingCubit> holder = demoPanelHolder();
        // The starting panel is set on the holder itself, before the scene is attached and the spy
        // exists, so this step cannot add to the signals counted below.
        if (open != int(MeetingSidePanel::none))
            holder->togglePanel(MeetingSidePanel(open));
        InMeetingScene scene;
        scene.setCubit(holder.get());
        // The spy records only what is emitted after it is made, so it has to come before the
        // toggle.
        QSignalSpy wanted(&scene, &InMeetingScene::sheetWanted);
        scene.togglePanel(pressed, phone);
        QCOMPARE(int(holder->state().panel), panelAfter);
        QCOMPARE(wanted.count(), sheet ? 1 : 0);
        // Reading the first signal is allowed only here: the count above has already proved that
        // one arrived, and it must carry the panel that was pressed.
        if (sheet)
            QCOMPARE(wanted.first().first().toInt(), pressed);
        holder->close();
    }

    // The chat holder's selection when it is the channel, else the chat store's record, else none.
    void meetingConversation()
    {
        const std::shared_ptr<ChatStore> store = ChatStore::instance();
        // The stored and the selected conversation share the id c-known and differ only in name,
        // so the name tells which source answered.
        store->replaceConversations({conversationNamed(QStringLiteral("c-known"), QStringLiteral("Stored"))});
        const Conversation selected = conversationNamed(QStringLiteral("c-known"), QStringLiteral("Selected"));
        const Conversation other = conversationNamed(QStringLiteral("c-other"), QStringLiteral("Other"));
        const auto nameOf = [](const QVariant &value) { return value.value<Conversation>().name; };
        QCOMPARE(nameOf(MeetingPanelRules::conversationFor(true, selected, QStringLiteral("c-known"))),
            QStringLiteral("Selected"));
        // The selection is c-other but the channel is c-known, so the selection is passed over and
        // the store's record is used.
        QCOMPARE(nameOf(MeetingPanelRules::conversationFor(true, other, QStringLiteral("c-known"))),
            QStringLiteral("Stored"));
        QCOMPARE(nameOf(MeetingPanelRules::conversationFor(false, Conversation(), QStringLiteral("c-known"))),
            QStringLiteral("Stored"));
        for (const QVariant &none : {MeetingPanelRules::conversationFor(true, other, QStringLiteral("c-unknown")),
                 MeetingPanelRules::conversationFor(true, selected, QString())}) {
            // The result is a QVariant holding nullptr, not an invalid one: QML reads the first as
            // null and the second as undefined.
            QCOMPARE(none.metaType(), QMetaType::fromType<std::nullptr_t>());
        }
        // The store is a shared instance, so the record is removed or it would still be there for
        // whatever uses the store next.
        store->replaceConversations({});
    }

    void messageLabels_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("label");
        // One's own message shows the time alone; another person's puts the author's name and a
        // space in front of it.
        QTest::newRow("own") << true << QStringLiteral("10:02");
        QTest::newRow("another person's") << false << QStringLiteral("Bo Marsh 10:02");
    }

    void messageLabels()
    {
        QFETCH(bool, own);
        QFETCH(QString, label);
        ChatMessage message;
        message.author = Person{QStringLiteral("u-bo"), QStringLiteral("Bo Marsh")};
        message.author.isMe = own;
        message.timeLabel = QStringLiteral("10:02");
        QCOMPARE(MeetingChatMessageListModel::labelOf(message), label);
    }

    // Only trimmed, non-blank text is sent; the list follows the holder's messages.
    void fallbackSendsTrimmedText()
    {
        const std::unique_ptr<MeetingCubit> holder = demoPanelHolder();
        MeetingChatFallback fallback;
        // The tester follows the model's signals and reports a broken row count or index as a test
        // failure. It is attached before the holder, so the changes made by attaching, sending and
        // detaching are all watched.
        QAbstractItemModelTester tester(fallback.messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        fallback.setCubit(holder.get());
        QVERIFY(!fallback.closed());
        QVERIFY(!fallback.send(QStringLiteral(" \n\t ")));
        QCOMPARE(fallback.messages()->rowCount(), 0);
        // The result of send tells whether the text was accepted; the spaces at both ends are gone
        // in the stored text read below.
        QVERIFY(fallback.send(QStringLiteral("  Hello all  ")));
        QVERIFY(fallback.send(QStringLiteral("Second")));
        // The rows are counted straight after sending, without an event loop, so the list has to
        // follow the holder synchronously.
        QCOMPARE(fallback.messages()->rowCount(), 2);
        const QModelIndex first = fallback.messages()->index(0);
        QCOMPARE(first.data(MeetingChatMessageListModel::TextRole).toString(), QStringLiteral("Hello all"));
        QCOMPARE(first.data(MeetingChatMessageListModel::OwnRole).toBool(), true);
        QCOMPARE(first.data(MeetingChatMessageListModel::DeliveryRole).toInt(), int(MessageDelivery::sent));
        QCOMPARE(holder->state().chatMessages.size(), 2);
        // Without a holder nothing is sent and nothing is shown.
        fallback.setCubit(nullptr);
        // The holder still keeps its two messages; it is the list that must empty itself once
        // detached.
        QCOMPARE(fallback.messages()->rowCount(), 0);
        QVERIFY(!fallback.send(QStringLiteral("Lost")));
        holder->close();
    }
};

VESK_TEST_MAIN(TestMeetingPanels)
#include "tst_meeting_panels.moc"
