/*
 * Exercises the settings page's state holder together with the process-wide settings stores, the
 * saved ringtone and the desktop's launch-at-sign-in registration. A change goes through
 * SettingsCubit, which updates its own state and the matching store; a ringtone also reaches the
 * preferences, and the launch switch reaches the current desktop integration. The stores outlive
 * each test, so tests that change the application settings put the earlier value back, and the
 * defaults are checked before other tests touch them. Behind the integration stands either the
 * native hooks or a fake whose answer the test times itself.
 */
#include "await.h"
#include "core/async/completion.h"
#include "core/audio/ringtone.h"
#include "core/desktop/desktop_shell_hooks.h"
#include "core/desktop/desktop_shell_integration.h"
#include "core/desktop/native_desktop_shell_hooks.h"
#include "core/platform/desktop_entry.h"
#include "core/platform/preferences_store.h"
#include "core/settings/app_settings.h"
#include "core/settings/notification_settings.h"
#include "features/more/application/settings_cubit.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

using namespace vesk;

namespace {

// Desktop hooks whose launch-at-sign-in answer waits until the test gives it.
class SlowRegistryHooks : public DesktopShellHooks {
    Q_OBJECT

public:
    // Records each registration request in order, so a test can tell one write from none or
    // several.
    QList<bool> written;
    // A completion serves one answer. A test that wants a second read puts a new one here, after
    // the first read has finished.
    std::unique_ptr<Completion<bool>> answer = std::make_unique<Completion<bool>>();
    // Lets a test confirm that a read has really begun before it acts in the middle of it.
    int queries = 0;

    void setOverlayBadge(int, const QString &) override { }
    void clearOverlayBadge() override { }
    void setTooltip(const QString &) override { }
    void setTitle(const QString &) override { }
    void preventClose(bool) override { }
    void initTray(const QString &) override { }
    void setTrayMenu(const QString &, const QString &) override { }
    bool trayAvailable() override { return false; }
    void quitApp() override { }
    void showWindow() override { }
    void hideWindow() override { }
    void setLaunchAtStartup(bool enabled) override { written << enabled; }
    QCoro::Task<bool> launchAtStartupEnabled() override
    {
        // Counted before the wait, so the number rises even while the answer is still pending.
        ++queries;
        const std::optional<bool> enabled = co_await answer->wait();
        // A wait that ends without a value counts as not registered.
        co_return enabled.value_or(false);
    }
    void flashTaskbar() override { }
    void stopFlash() override { }
};

// Makes `integration` the process's desktop integration while it lives.
struct CurrentIntegration {
    // Must be declared after the integration it points to. Locals are destroyed in reverse order,
    // so the process-wide pointer is cleared before the integration goes away.
    explicit CurrentIntegration(DesktopShellIntegration *integration)
    {
        DesktopShellIntegration::setCurrent(integration);
    }
    // Goes back to no integration, not to the previous one, so two of these must not be nested.
    ~CurrentIntegration() { DesktopShellIntegration::setCurrent(nullptr); }
};

// Takes ownership of the hooks. A caller that keeps the raw pointer may use it only while the
// returned integration lives.
std::unique_ptr<DesktopShellIntegration> integrationOver(DesktopShellHooks *hooks)
{
    return std::make_unique<DesktopShellIntegration>(
        std::unique_ptr<DesktopShellHooks>(hooks), DesktopShellIntegration::UnreadSource{}, [] { return true; });
}

// Reads a property by name through the meta-object. An unknown name gives an invalid QVariant, so
// a misspelt row fails its comparison instead of passing unnoticed.
template<typename Gadget>
QVariant field(const Gadget &gadget, const char *name)
{
    const QMetaObject &type = Gadget::staticMetaObject;
    return type.property(type.indexOfProperty(name)).readOnGadget(&gadget);
}

// The names of the fields in which two values differ (what is derived from them left out).
template<typename Gadget>
QStringList differences(const Gadget &before, const Gadget &after)
{
    QStringList names;
    const QMetaObject &type = Gadget::staticMetaObject;
    // Starting at the offset leaves out properties inherited from a base gadget.
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        // Read-only properties are treated as derived and skipped, except organisation, which is
        // always compared because a change to it must show up too.
        if (!property.isWritable() && qstrcmp(property.name(), "organisation") != 0)
            continue;
        if (property.readOnGadget(&before) != property.readOnGadget(&after))
            names << QString::fromLatin1(property.name());
    }
    return names;
}

// Another value than `current`: the next choice of an enumeration, the other of a switch.
QVariant nextValue(const QMetaProperty &property, const QVariant &current)
{
    // Whatever is not an enumeration is taken for a switch, so a writable text property would need
    // a case of its own.
    if (!property.isEnumType())
        return !current.toBool();
    // Wraps round at the end: with three keys, 0 gives 1 and 2 gives 0. This relies on enumeration
    // values that run from zero without gaps.
    return (current.toInt() + 1) % property.enumerator().keyCount();
}

} // namespace

// The slots run in the order they are declared. The check of the defaults must stay first, since
// later tests go through the same stores.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    // Before anything reads the stores: this process is the fresh one.
    void initTestCase()
    {
        // Without a usable folder the tests would have nowhere of their own to write, so the run
        // stops here.
        QVERIFY(m_config.isValid());
        // Preferences and autostart entries are looked up under this variable. Setting it first
        // keeps the tests away from the user's real configuration.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    // One row per field, so a wrong default is reported by name. Notification fields carry the
    // prefix n:, which tells the test body which store and which half of the state to read.
    void freshProcessHasTheDefaultsButTheSavedRingtone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // The value is a QVariant so that switches, texts and enumerations can share one column.
        const auto app = [](const char *name, const QVariant &value) {
            QTest::newRow((QByteArray("app ") + name).constData()) << QString::fromLatin1(name) << value;
        };
        app("launchOnStartup", false);
        app("closeToTray", true);
        app("animations", true);
        app("highContrast", false);
        app("organisation", QString());
        app("autoSwitchOrganisation", true);
        app("sharePresenceAcrossOrganisations", false);
        app("readReceipts", true);
        app("optionalDiagnostics", false);
        app("inAppSurveys", true);
        app("callForwarding", QVariant::fromValue(CallForwarding::off));
        // Saved by an earlier run.
        app("ringtone", QVariant::fromValue(Ringtone::urgent));
        app("emergencyCalls", true);
        app("microphone", QVariant::fromValue(MicrophoneDevice::defaultDevice));
        app("speaker", QVariant::fromValue(SpeakerDevice::defaultDevice));
        app("camera", QVariant::fromValue(CameraDevice::defaultDevice));
        app("noiseSuppression", true);
        app("liveCaptions", false);
        app("captionLanguage", QVariant::fromValue(CaptionLanguage::french));
        app("filterProfanity", true);
        app("saveTranscripts", false);
        app("openFilesIn", QVariant::fromValue(FileOpenTarget::app));
        app("autoDownloadAttachments", true);
        app("keepFilesOffline", false);
        app("mediaPermission", true);
        app("locationPermission", false);
        app("notificationsPermission", true);
        app("externalLinksPermission", true);
        const auto notification = [](const char *name, const QVariant &value) {
            QTest::newRow((QByteArray("notifications ") + name).constData())
                << QStringLiteral("n:") + QString::fromLatin1(name) << value;
        };
        notification("missedCalls", true);
        notification("frequency", QVariant::fromValue(NotificationFrequency::immediate));
        notification("mentionsAlert", QVariant::fromValue(NotificationAlert::activityAndBanner));
        notification("repliesAlert", QVariant::fromValue(NotificationAlert::activityAndBanner));
        notification("reactionsAlert", QVariant::fromValue(NotificationAlert::activityOnly));
        notification("channelPostsAlert", QVariant::fromValue(NotificationAlert::activityOnly));
        notification("includeChannelReplies", false);
        notification("meetingStart", true);
        notification("meetingChat", QVariant::fromValue(MeetingChatAlert::unmuted));
    }

    // Checks each expected value twice, in the store and in the state of a new SettingsCubit,
    // which shows that the page starts from what the store holds.
    void freshProcessHasTheDefaultsButTheSavedRingtone()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        // What start-up does, once, with the choice an earlier run saved.
        static const bool restored = [] {
            PreferencesStore preferences;
            preferences.writeText(RingtoneStore::kPreferenceKey, QStringLiteral("urgent"));
            RingtoneStore(preferences).restaurer();
            return true;
        }();
        QVERIFY(restored);
        // The property counts tie the table to the classes: a property added to AppSettings fails
        // here until the count is raised, a reminder to give it a row as well.
        QCOMPARE(AppSettings::staticMetaObject.propertyCount() - AppSettings::staticMetaObject.propertyOffset(), 28);
        QCOMPARE(NotificationSettings::staticMetaObject.propertyCount()
                - NotificationSettings::staticMetaObject.propertyOffset(),
            10);
        SettingsCubit cubit;
        if (name.startsWith(QStringLiteral("n:"))) {
            // Removes the two characters of the prefix, so n:frequency reads the property
            // frequency.
            const QByteArray property = name.mid(2).toLatin1();
            QCOMPARE(field(NotificationSettingsStore::instance().settings(), property), expected);
            QCOMPARE(field(cubit.state().notifications, property), expected);
            // The alerts per application are a collection and have no row of their own, so they
            // are checked beside the other notification fields.
            QVERIFY(cubit.state().notifications.appAlerts.isEmpty());
        } else {
            QCOMPARE(field(AppSettingsStore::instance().settings(), name.toLatin1()), expected);
            QCOMPARE(field(cubit.state().app, name.toLatin1()), expected);
        }
    }

    // A ringtone chosen in the settings is what the next run starts with; nothing else is saved.
    void ringtoneChoicesAreSaved()
    {
        // Kept to put the store back at the end, because the test replaces the settings of the
        // whole process.
        const AppSettings saved = AppSettingsStore::instance().settings();
        SettingsCubit cubit;
        PreferencesStore preferences;
        cubit.changeApp(QStringLiteral("ringtone"), int(Ringtone::calm));
        QCOMPARE(preferences.readText(RingtoneStore::kPreferenceKey), QStringLiteral("calm"));
        // Changing another field must leave the saved ringtone alone, hence the same expected text
        // before and after.
        cubit.changeApp(QStringLiteral("closeToTray"), false);
        QCOMPARE(preferences.readText(RingtoneStore::kPreferenceKey), QStringLiteral("calm"));
        cubit.changeApp(QStringLiteral("ringtone"), int(Ringtone::standard));
        QCOMPARE(preferences.readText(RingtoneStore::kPreferenceKey), QStringLiteral("standard"));

        // The next run (a new store over the same file) starts with it.
        AppSettingsStore::instance().replace(AppSettings{}.withRingtone(Ringtone::urgent));
        RingtoneStore(preferences).restaurer();
        QCOMPARE(AppSettingsStore::instance().settings().ringtone, Ringtone::standard);
        AppSettingsStore::instance().replace(saved);
    }

    // Every field changes alone, the state and the store together.
    void eachFieldChangesAlone_data()
    {
        // Rows are built from the meta-objects, so a new writable field is covered without editing
        // this table. Each value is computed from the settings held now and stays different from
        // them because every row restores the stores when it ends.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // Added by hand because nextValue() only handles switches and enumerations, and
        // organisation is a text.
        QTest::newRow("organisation") << QStringLiteral("organisation") << QVariant(QStringLiteral("Acme"));
        const QMetaObject &app = AppSettings::staticMetaObject;
        const AppSettings currentApp = AppSettingsStore::instance().settings();
        const NotificationSettings currentNotifications = NotificationSettingsStore::instance().settings();
        for (int i = app.propertyOffset(); i < app.propertyCount(); ++i) {
            const QMetaProperty property = app.property(i);
            // Derived properties cannot be set by name, so they get no row.
            if (!property.isWritable())
                continue;
            const QVariant next = nextValue(property, property.readOnGadget(&currentApp));
            QTest::newRow(property.name()) << QString::fromLatin1(property.name()) << next;
        }
        const QMetaObject &notifications = NotificationSettings::staticMetaObject;
        for (int i = notifications.propertyOffset(); i < notifications.propertyCount(); ++i) {
            const QMetaProperty property = notifications.property(i);
            if (!property.isWritable())
                continue;
            const QVariant next = nextValue(property, property.readOnGadget(&currentNotifications));
            // The prefix is only in the data, not in the row's title, and sends the change to
            // changeNotifications().
            QTest::newRow(property.name()) << QStringLiteral("n:") + QString::fromLatin1(property.name()) << next;
        }
    }

    void eachFieldChangesAlone()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        // Both groups are copied before the change: one to find the changed field, the other to
        // show that it stayed as it was.
        const AppSettings app = AppSettingsStore::instance().settings();
        const NotificationSettings notifications = NotificationSettingsStore::instance().settings();
        SettingsCubit cubit;
        QSignalSpy changes(&cubit, &SettingsCubit::stateChanged);
        if (name.startsWith(QStringLiteral("n:"))) {
            cubit.changeNotifications(name.mid(2), value);
            // The list must hold exactly the requested name, so a change that spills into a second
            // field fails as surely as one that does nothing.
            QCOMPARE(differences(notifications, cubit.state().notifications), QStringList{name.mid(2)});
            QCOMPARE(differences(app, cubit.state().app), QStringList{});
        } else {
            cubit.changeApp(name, value);
            QCOMPARE(differences(app, cubit.state().app), QStringList{name});
            QCOMPARE(differences(notifications, cubit.state().notifications), QStringList{});
        }
        // One change gives one signal, so listeners are not told twice about the state and the
        // store.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(AppSettingsStore::instance().settings(), cubit.state().app);
        QCOMPARE(NotificationSettingsStore::instance().settings(), cubit.state().notifications);
        AppSettingsStore::instance().replace(app);
        NotificationSettingsStore::instance().replace(notifications);
        // Replacing the settings in the store does not save the ringtone, so the preference
        // changed by the ringtone row is written back separately.
        PreferencesStore().writeText(RingtoneStore::kPreferenceKey, ringtoneName(app.ringtone));
    }

    // An organisation, once chosen, can be replaced but not cleared; an unknown field or a value
    // the field cannot hold changes nothing.
    void uselessChangesKeepTheSettings()
    {
        // withField() returns a modified copy, so this test compares values and leaves the store
        // untouched.
        const AppSettings app = AppSettingsStore::instance().settings();
        const AppSettings named = app.withField(QStringLiteral("organisation"), QStringLiteral("Acme"));
        QCOMPARE(named.organisation, QStringLiteral("Acme"));
        QCOMPARE(named.withField(QStringLiteral("organisation"), QString()), named);
        QCOMPARE(named.withField(QStringLiteral("organisation"), QStringLiteral("Beta")).organisation,
            QStringLiteral("Beta"));
        QCOMPARE(app.withField(QStringLiteral("noSuchField"), true), app);
        // Rejected because 7 is not a value of the enumeration; the next check does the same with
        // a text that names no ringtone.
        QCOMPARE(app.withField(QStringLiteral("ringtone"), 7), app);
        QCOMPARE(app.withField(QStringLiteral("ringtone"), QStringLiteral("loud")), app);
        // The chosen organisation wins wherever it stands in the list. If it is absent, the first
        // entry is used: Acme among Beta and Gamma gives Beta. An empty list gives an empty text.
        QCOMPARE(named.organisationAmong({QStringLiteral("Beta"), QStringLiteral("Acme")}), QStringLiteral("Acme"));
        QCOMPARE(named.organisationAmong({QStringLiteral("Beta"), QStringLiteral("Gamma")}), QStringLiteral("Beta"));
        QCOMPARE(app.organisationAmong({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A"));
        QCOMPARE(app.organisationAmong({}), QString());
    }

    void appAlertsAreOneEntryEach()
    {
        const NotificationSettings none;
        // withAppAlert() returns a new value, and the check on none below shows that the original
        // keeps its empty collection.
        const NotificationSettings one
            = none.withAppAlert(QStringLiteral("contacts"), AppNotificationKind::mentions, NotificationAlert::off);
        QVERIFY(none.appAlerts.isEmpty());
        QCOMPARE(one.appAlerts.size(), 1);
        // An entry is stored under the application and the kind joined by a slash, so each pair
        // has one place.
        QCOMPARE(one.appAlerts.value(QStringLiteral("contacts/mentions")), NotificationAlert::off);
        QCOMPARE(NotificationSettings::appAlertKey(QStringLiteral("contacts"), AppNotificationKind::taskAssigned),
            QStringLiteral("contacts/taskAssigned"));
        // Kinds without an entry fall back to activityOnly, even for an application that has an
        // entry for another kind.
        for (const AppNotificationKind kind : {AppNotificationKind::announcements, AppNotificationKind::taskAssigned,
                 AppNotificationKind::taskUpdates, AppNotificationKind::newTasks, AppNotificationKind::activity}) {
            QCOMPARE(one.appAlert(QStringLiteral("contacts"), kind), NotificationAlert::activityOnly);
        }
        // The same kind under another application is a different key, so the contacts entry does
        // not affect it.
        QCOMPARE(
            one.appAlert(QStringLiteral("quenorcal"), AppNotificationKind::mentions), NotificationAlert::activityOnly);
        // The same entries in another order are the same settings.
        const NotificationSettings ab
            = one.withAppAlert(QStringLiteral("quenorcal"), AppNotificationKind::activity, NotificationAlert::off);
        const NotificationSettings ba
            = none.withAppAlert(QStringLiteral("quenorcal"), AppNotificationKind::activity, NotificationAlert::off)
                  .withAppAlert(QStringLiteral("contacts"), AppNotificationKind::mentions, NotificationAlert::off);
        QCOMPARE(ab, ba);
        QVERIFY(ab != one);
    }

    void resetBringsBackEveryNotificationDefault()
    {
        const AppSettings app = AppSettingsStore::instance().settings();
        SettingsCubit cubit;
        cubit.changeNotifications(QStringLiteral("frequency"), int(NotificationFrequency::daily));
        // The integers stand for the enumerations, the same form in which changeApp() and
        // changeNotifications() receive their choices.
        cubit.setAppAlert(QStringLiteral("contacts"), int(AppNotificationKind::mentions), int(NotificationAlert::off));
        // An application setting moved off its default shows that the reset is limited to
        // notifications: it must still be true afterwards.
        cubit.changeApp(QStringLiteral("highContrast"), true);
        cubit.resetNotifications();
        // Comparing with a default-built value covers every field at once, including the alert
        // added for one application.
        QCOMPARE(cubit.state().notifications, NotificationSettings{});
        QCOMPARE(NotificationSettingsStore::instance().settings(), NotificationSettings{});
        QVERIFY(cubit.state().app.highContrast);
        AppSettingsStore::instance().replace(app);
    }

    // Without a desktop integration the switch is only the in-memory choice, and reading back
    // changes nothing.
    void launchAtSignInWithoutDesktop()
    {
        const AppSettings app = AppSettingsStore::instance().settings();
        SettingsCubit cubit;
        cubit.changeApp(QStringLiteral("launchOnStartup"), true);
        // Waits for the read to finish, so the check below sees its outcome and not a state that
        // is still pending.
        test::await(cubit.relireLeDemarrage());
        QVERIFY(cubit.state().app.launchOnStartup);
        // Looks in the same folder that XDG_CONFIG_HOME names, so a file written by mistake would
        // be found here.
        QVERIFY(!QFile::exists(m_config.filePath(QStringLiteral("autostart/quenorvesk.desktop"))));
        AppSettingsStore::instance().replace(app);
    }

    // The switch writes and removes the user's autostart entry, and the page reads it back,
    // an entry the desktop switched off as off.
    void launchAtSignInIsTheAutostartEntry()
    {
        const AppSettings app = AppSettingsStore::instance().settings();
        QWindow window;
        // The hooks are the native ones, but the D-Bus connection name was never opened, so it is
        // a disconnected one and nothing reaches the user's session bus.
        auto integration
            = integrationOver(new NativeDesktopShellHooks(&window, QDBusConnection(QStringLiteral("none"))));
        const CurrentIntegration current(integration.get());
        const QString entry = m_config.filePath(QStringLiteral("autostart/quenorvesk.desktop"));

        SettingsCubit cubit;
        // With no entry on disk the first read must give off, which makes the later appearance of
        // the file the work of the switch.
        test::await(cubit.relireLeDemarrage());
        QVERIFY(!cubit.state().app.launchOnStartup);
        cubit.changeApp(QStringLiteral("launchOnStartup"), true);
        QVERIFY(QFile::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is parsed instead of compared as text, so the order of its keys does not
        // matter.
        const QHash<QString, QString> keys = readDesktopEntry(file.readAll());
        file.close();
        // The expected value goes through desktopEntryExec() too, so a program path that needs
        // quoting is compared in its quoted form.
        QCOMPARE(keys.value(QStringLiteral("Exec")), desktopEntryExec({QCoreApplication::applicationFilePath()}));
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));

        // A new display of the page reads it back.
        AppSettingsStore::instance().replace(app);
        SettingsCubit reopened;
        QVERIFY(!reopened.state().app.launchOnStartup);
        test::await(reopened.relireLeDemarrage());
        QVERIFY(reopened.state().app.launchOnStartup);
        QVERIFY(AppSettingsStore::instance().settings().launchOnStartup);

        // Switched off in the desktop's start-up settings: off.
        QVERIFY(file.open(QIODevice::Append));
        file.write("Hidden=true\n");
        file.close();
        SettingsCubit afterDesktop;
        test::await(afterDesktop.relireLeDemarrage());
        QVERIFY(!afterDesktop.state().app.launchOnStartup);

        // Switching on and then off must leave no file at all, rather than an entry that is merely
        // marked as hidden.
        afterDesktop.changeApp(QStringLiteral("launchOnStartup"), true);
        afterDesktop.changeApp(QStringLiteral("launchOnStartup"), false);
        QVERIFY(!QFile::exists(entry));
        SettingsCubit removed;
        test::await(removed.relireLeDemarrage());
        QVERIFY(!removed.state().app.launchOnStartup);
        AppSettingsStore::instance().replace(app);
    }

    // The registration read back when the page opens arrives after the user already flipped the
    // switch: the user's choice stands, in the state, the store and the desktop.
    void readingBackNeverOverwritesAChoiceMadeMeanwhile_data()
    {
        // In both rows the late answer is the opposite of the user's choice, so the final value
        // tells which of the two won.
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("registered, switched off meanwhile") << true << false;
        QTest::newRow("not registered, switched on meanwhile") << false << true;
    }

    void readingBackNeverOverwritesAChoiceMadeMeanwhile()
    {
        QFETCH(bool, registered);
        QFETCH(bool, chosen);
        const AppSettings app = AppSettingsStore::instance().settings();
        // The store starts at the opposite of the choice, so the change made during the read is a
        // real one. For the first row, that means on, then switched off.
        AppSettingsStore::instance().replace(app.withField(QStringLiteral("launchOnStartup"), !chosen));
        // Owned by the integration from the next line on; the raw pointer stays usable because the
        // integration lives until the end of the test.
        auto *hooks = new SlowRegistryHooks;
        auto integration = integrationOver(hooks);
        const CurrentIntegration current(integration.get());

        SettingsCubit cubit;
        bool done = false;
        // The lambda captures nothing and receives pointers: its parameters are copied into the
        // coroutine, whereas captures would die with the temporary lambda. It runs straight away
        // up to the pending answer, and the test carries on from there.
        [](SettingsCubit *cubit, bool *done) -> QCoro::Task<> {
            co_await cubit->relireLeDemarrage();
            *done = true;
        }(&cubit, &done);
        // Proves that the read is already waiting when the switch is flipped; otherwise the test
        // would not cover the overlap.
        QCOMPARE(hooks->queries, 1);
        cubit.changeApp(QStringLiteral("launchOnStartup"), chosen);
        hooks->answer->complete(registered);
        // Waiting for the coroutine to end matters: checked earlier, the choice would stand simply
        // because the answer had not been handled yet.
        QTRY_VERIFY(done);
        QCOMPARE(cubit.state().app.launchOnStartup, chosen);
        QCOMPARE(AppSettingsStore::instance().settings().launchOnStartup, chosen);
        // Exactly one write, the user's own. The late answer must not cause a second registration.
        QCOMPARE(hooks->written, QList<bool>{chosen});

        // A read that starts after the choice is taken as it comes.
        hooks->answer = std::make_unique<Completion<bool>>();
        hooks->answer->complete(!chosen);
        test::await(cubit.relireLeDemarrage());
        QCOMPARE(cubit.state().app.launchOnStartup, !chosen);
        // The list has not grown: a value read back updates the state but is not written to the
        // desktop again.
        QCOMPARE(hooks->written, QList<bool>{chosen});
        AppSettingsStore::instance().replace(app);
    }

    // A page closed while the desktop answers emits nothing.
    void aClosedHolderIgnoresTheAnswer()
    {
        auto *hooks = new SlowRegistryHooks;
        auto integration = integrationOver(hooks);
        const CurrentIntegration current(integration.get());
        SettingsCubit cubit;
        // Set up before the read starts, so a signal at any point from there on would be counted.
        QSignalSpy changes(&cubit, &SettingsCubit::stateChanged);
        bool done = false;
        [](SettingsCubit *cubit, bool *done) -> QCoro::Task<> {
            co_await cubit->relireLeDemarrage();
            *done = true;
        }(&cubit, &done);
        // Closed while the read is pending. The object itself still exists, so its state can be
        // used on the next line.
        cubit.close();
        // The answer is the opposite of the current value, so applying it would be a visible
        // change and would emit a signal.
        hooks->answer->complete(!cubit.state().app.launchOnStartup);
        // Makes sure the answer has been processed before the signals are counted; a count of zero
        // would otherwise prove nothing.
        QTRY_VERIFY(done);
        QCOMPARE(changes.size(), 0);
    }
};

VESK_TEST_MAIN(TestSettings)

#include "tst_settings.moc"
