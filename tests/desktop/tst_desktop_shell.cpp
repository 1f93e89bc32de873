/*
 * Checks the desktop side of the application: tray, badge, window closing, start at sign-in and
 * the ringtone. A DesktopShellIntegration reads the unread count and the close setting through
 * callbacks and acts through a DesktopShellHooks object. Several tests give it RecordingHooks,
 * emit the hook signals by hand and compare the resulting text log, while others drive the native
 * hooks on a real QWindow with an unconnected bus. The ringtone tests work the same way, with a
 * factory that makes recording players. State is shared across the slots: the window-ready flag,
 * set by the first one, and the AppSettingsStore singleton, which tests that change it put back.
 * The slots therefore depend on their order.
 */
#include "await.h"
#include "core/audio/ringtone.h"
#include "core/desktop/desktop_shell_bootstrap.h"
#include "core/desktop/desktop_shell_hooks.h"
#include "core/desktop/desktop_shell_integration.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/native_desktop_shell_hooks.h"
#include "core/platform/preferences_store.h"
#include "core/settings/app_settings.h"
#include "test_main.h"

#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

using namespace vesk;

namespace {

// Records every call of the integration, in order.
class RecordingHooks : public DesktopShellHooks {
    Q_OBJECT

public:
    // Each call is kept as one line of text with its arguments, so a whole sequence, order
    // included, can be compared with a single QStringList.
    QStringList calls;
    // The answer given by trayAvailable(). Clearing it makes a close request quit the application
    // instead of hiding the window.
    bool tray = true;

    void setOverlayBadge(int count, const QString &tooltip) override
    {
        calls << QStringLiteral("badge %1 %2").arg(count).arg(tooltip);
    }
    void clearOverlayBadge() override { calls << QStringLiteral("clearBadge"); }
    void setTooltip(const QString &text) override { calls << QStringLiteral("tooltip ") + text; }
    void setTitle(const QString &text) override { calls << QStringLiteral("title ") + text; }
    // The bool is formatted as a number, so preventClose(true) is logged as "preventClose 1". The
    // expected lists rely on that form, as they do for launchAtStartup.
    void preventClose(bool prevent) override { calls << QStringLiteral("preventClose %1").arg(prevent); }
    void initTray(const QString &iconPath) override { calls << QStringLiteral("initTray ") + iconPath; }
    void setTrayMenu(const QString &openLabel, const QString &quitLabel) override
    {
        calls << QStringLiteral("menu ") + openLabel + QLatin1Char('|') + quitLabel;
    }
    // A query, not an action: it leaves no entry, so the expected lists stay independent of how
    // often the integration asks.
    bool trayAvailable() override { return tray; }
    void quitApp() override { calls << QStringLiteral("quit"); }
    void showWindow() override { calls << QStringLiteral("show"); }
    void hideWindow() override { calls << QStringLiteral("hide"); }
    void setLaunchAtStartup(bool enabled) override { calls << QStringLiteral("launchAtStartup %1").arg(enabled); }
    // Completes at once with a fixed answer and logs nothing, for the same reason as
    // trayAvailable().
    QCoro::Task<bool> launchAtStartupEnabled() override { co_return true; }
    void flashTaskbar() override { calls << QStringLiteral("flash"); }
    void stopFlash() override { calls << QStringLiteral("stopFlash"); }

    // Hands out the log and empties it in one step, so the next check sees just the calls made
    // since this one.
    QStringList take() { return std::exchange(calls, {}); }
};

// Stands for the badge counts of the shell.
class UnreadCounts : public QObject {
    Q_OBJECT

public:
    int count = 0;
    // The value is stored before the signal goes out, because the integration reads the count back
    // through its callback when changed() arrives.
    void set(int next)
    {
        count = next;
        emit changed();
    }

signals:
    void changed();
};

// Wires an integration to recording hooks. The hooks are created through a raw pointer that the
// integration then takes over, so the pointer stays usable for as long as the integration lives
// and must not be deleted here. Members are built in declaration order: counts and hooks have to
// come before integration, which uses both in its initialiser.
struct IntegrationFixture {
    UnreadCounts counts;
    RecordingHooks *hooks = new RecordingHooks;
    // The count callback captures this, so a fixture must stay where it was built. Both callbacks
    // fetch the current value when called, which lets a test change the count or the settings
    // without building a new integration.
    DesktopShellIntegration integration{std::unique_ptr<DesktopShellHooks>(hooks),
        {&counts, QMetaMethod::fromSignal(&UnreadCounts::changed), [this] { return counts.count; }},
        [] { return AppSettingsStore::instance().settings().closeToTray; }};
};

// A player that records what it is asked, or fails.
struct PlayerLog {
    // Raised by the factory in the test, not by the player, to show whether a player is created
    // lazily and then reused.
    int made = 0;
    QList<QUrl> played;
    int stopped = 0;
    // Looked at on each call rather than at construction, so a player that has already worked can
    // start failing halfway through a test.
    bool fail = false;
};

class RecordingPlayer : public LoopingSoundPlayer {
public:
    // Keeps a reference, so the log has to outlive the player. Tests declare the log before the
    // ringtone that owns the player.
    explicit RecordingPlayer(PlayerLog &log) : m_log(log) { }
    void playLooped(const QUrl &source) override
    {
        // Thrown before the URL is noted, so a failed call leaves the log as it was.
        if (m_log.fail)
            throw std::runtime_error("no audio device");
        m_log.played << source;
    }
    void stop() override
    {
        if (m_log.fail)
            throw std::runtime_error("no audio device");
        ++m_log.stopped;
    }

private:
    PlayerLog &m_log;
};

// No tray icon and no launcher badge: nothing listens.
QDBusConnection offlineBus()
{
    // This constructor looks up a connection by name and opens nothing. With none registered under
    // that name the result is unconnected, so the tests do not touch the session bus of the
    // machine they run on.
    return QDBusConnection(QStringLiteral("vesk-no-bus"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and this class depends on it. The
// first slot needs the window-ready flag still unset and sets it for all the later ones, so new
// tests belong between the first slot and the last.
class TestDesktopShell : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the flag is process-wide and is never reset.
    void everythingIsInertUntilTheWindowIsReady()
    {
        // Confirms the starting point: if the flag were already set, the checks below would say
        // nothing about the inert state.
        QVERIFY(!desktopWindowReady());
        QWindow window;
        window.setTitle(QStringLiteral("before"));
        window.show();
        NativeDesktopShellHooks hooks(&window, offlineBus());
        // Calls made before the window is ready have no effect: the title still reads "before"
        // further down.
        hooks.setTitle(QStringLiteral("after"));
        hooks.preventClose(true);
        hooks.initTray(DesktopShellIntegration::kTrayIconPath);
        hooks.hideWindow();
        QCOMPARE(window.title(), QStringLiteral("before"));
        QVERIFY(!hooks.statusNotifierItem());
        QVERIFY(window.isVisible());
        // The earlier preventClose(true) was ignored too, so this close goes through instead of
        // becoming a request.
        window.close();
        QVERIFY(!window.isVisible());
        // Showing is inert as well, so the closed window stays closed.
        hooks.showWindow();
        QVERIFY(!window.isVisible());

        int made = 0;
        // The factory must not run while the window is not ready. It counts its calls and returns
        // null, so no integration exists even if it did run.
        DesktopShellBootstrap bootstrap([&made] {
            ++made;
            return std::unique_ptr<DesktopShellIntegration>();
        });
        bootstrap.update(false);
        QCOMPARE(made, 0);
        QVERIFY(!DesktopShellIntegration::current());

        // The spy is attached before the first markReady(), otherwise it would miss the one
        // emission it is meant to count.
        QSignalSpy becameReady(&DesktopWindowReady::instance(), &DesktopWindowReady::becameReady);
        DesktopWindowReady::instance().markReady();
        // A repeated markReady() changes nothing and emits nothing, so listeners run their
        // start-up work once.
        DesktopWindowReady::instance().markReady();
        QVERIFY(desktopWindowReady());
        QCOMPARE(becameReady.size(), 1);
    }

    void unreadCountReachesTitleTooltipAndBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("calls");
        // Builds a row from the count and the title expected for it. One title serves the window,
        // the tooltip and the badge text, in that order of calls; with no badge, the third call is
        // clearBadge.
        const auto row = [](const char *name, int count, const QString &title, bool badge) {
            QTest::newRow(name) << count
                                << QStringList{QStringLiteral("title ") + title, QStringLiteral("tooltip ") + title,
                                       badge ? QStringLiteral("badge %1 %2").arg(count).arg(title)
                                             : QStringLiteral("clearBadge")};
        };
        row("none", 0, QStringLiteral("QuenorVesk"), false);
        // A count below zero is shown like zero: no number in the title, and the badge is cleared.
        row("negative", -3, QStringLiteral("QuenorVesk"), false);
        row("seven", 7, QStringLiteral("QuenorVesk (7)"), true);
        row("ten", 10, QStringLiteral("QuenorVesk (10)"), true);
        row("ninety-nine", 99, QStringLiteral("QuenorVesk (99)"), true);
        // The cap applies to the text alone. The hook still gets the real count, so the last call
        // is "badge 100 QuenorVesk (99+)", while 99 is the highest number written out.
        row("a hundred", 100, QStringLiteral("QuenorVesk (99+)"), true);
    }

    void unreadCountReachesTitleTooltipAndBadge()
    {
        QFETCH(int, count);
        QFETCH(QStringList, calls);
        IntegrationFixture fixture;
        fixture.integration.ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        // Drops the calls made during initialisation, so the comparison below covers just the
        // three caused by the change of count.
        fixture.hooks->take();
        fixture.counts.set(count);
        QCOMPARE(fixture.hooks->take(), calls);
    }

    void initialisesOnceAndReinstallsTheMenu()
    {
        IntegrationFixture fixture;
        fixture.counts.count = 2;
        // The integration does nothing before ensureInitialized(), so this flash is lost and not
        // replayed. The count was set without a signal, which means the 2 seen later comes from
        // the initialisation reading it.
        fixture.integration.flashTaskbar();
        QVERIFY(fixture.hooks->take().isEmpty());

        fixture.integration.ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        // The first call installs the tray and its menu, turns on close interception, then
        // publishes the current count without waiting for a change.
        QCOMPARE(fixture.hooks->take(),
            (QStringList{QStringLiteral("initTray :/assets/icons/tray_icon.svg"),
                QStringLiteral("menu Open QuenorVesk|Quit"), QStringLiteral("preventClose 1"),
                QStringLiteral("title QuenorVesk (2)"), QStringLiteral("tooltip QuenorVesk (2)"),
                QStringLiteral("badge 2 QuenorVesk (2)")}));

        // A change of language: the menu again, nothing registered twice.
        fixture.integration.ensureInitialized(QStringLiteral("Ouvrir QuenorVesk"), QStringLiteral("Quitter"));
        QCOMPARE(fixture.hooks->take(), QStringList{QStringLiteral("menu Ouvrir QuenorVesk|Quitter")});
        // Three calls and not six: had the second ensureInitialized() connected the count signal
        // again, the title, tooltip and badge would each be updated twice.
        fixture.counts.set(0);
        QCOMPARE(fixture.hooks->take().size(), 3);
        // The single "show" proves the same for the hook signals: they were connected once.
        emit fixture.hooks->trayIconPressed();
        QCOMPARE(fixture.hooks->take(), QStringList{QStringLiteral("show")});
    }

    void closeFollowsTheSettingAtEachRequest()
    {
        IntegrationFixture fixture;
        fixture.integration.ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        fixture.hooks->take();
        AppSettingsStore &settings = AppSettingsStore::instance();
        // The store is shared by the whole process, so the settings are copied here and put back
        // at the end for the tests that follow.
        const AppSettings saved = settings.settings();

        QVERIFY(settings.settings().closeToTray); // on by default
        emit fixture.hooks->closeRequested();
        QCOMPARE(fixture.hooks->take(), QStringList{QStringLiteral("hide")});

        // Without a tray the hidden window could not be found again: closing quits.
        fixture.hooks->tray = false;
        emit fixture.hooks->closeRequested();
        QCOMPARE(fixture.hooks->take(), QStringList{QStringLiteral("quit")});
        fixture.hooks->tray = true;

        AppSettings off = saved;
        // The integration is neither rebuilt nor initialised again, so the "quit" below can only
        // come from reading the setting when the request arrives.
        off.closeToTray = false;
        settings.replace(off);
        emit fixture.hooks->closeRequested();
        QCOMPARE(fixture.hooks->take(), QStringList{QStringLiteral("quit")});
        settings.replace(saved);
    }

    void trayMenuFocusAndFlashing()
    {
        IntegrationFixture fixture;
        fixture.integration.ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        fixture.hooks->take();

        emit fixture.hooks->trayMenuChosen(QStringLiteral("open"));
        // An unknown menu id is ignored: it leaves no entry between "show" and "quit" in the list
        // below.
        emit fixture.hooks->trayMenuChosen(QStringLiteral("other"));
        emit fixture.hooks->trayMenuChosen(QStringLiteral("quit"));
        fixture.integration.flashTaskbar();
        // Getting the focus ends the flashing, hence "stopFlash" with no direct call to it.
        emit fixture.hooks->windowFocused();
        fixture.integration.setLaunchAtStartup(true);
        // The query goes through to the hooks, which answer true without logging, so it does not
        // appear in the list.
        QVERIFY(test::await(fixture.integration.launchAtStartupEnabled()));
        QCOMPARE(fixture.hooks->take(),
            (QStringList{QStringLiteral("show"), QStringLiteral("quit"), QStringLiteral("flash"),
                QStringLiteral("stopFlash"), QStringLiteral("launchAtStartup 1")}));
    }

    // The integration goes with the bootstrap (with the root application, before the window):
    // nothing of it is left for the end of the process.
    void bootstrapMakesTheIntegrationOnce()
    {
        int made = 0;
        // Filled in by the factory and owned by the integration, so it may be used only inside the
        // block below.
        RecordingHooks *hooks = nullptr;
        // A QPointer becomes null when its object is deleted, which lets the check after the block
        // observe the destruction.
        QPointer<DesktopShellIntegration> integration;
        {
            DesktopShellBootstrap bootstrap([&] {
                ++made;
                hooks = new RecordingHooks;
                return std::make_unique<DesktopShellIntegration>(std::unique_ptr<DesktopShellHooks>(hooks),
                    DesktopShellIntegration::UnreadSource{}, [] { return true; });
            });
            // The first update runs the factory and initialises with the English labels. The
            // second finds the integration already there and just installs the French menu, so
            // made stays at 1.
            bootstrap.update(false);
            bootstrap.update(true);
            QCOMPARE(made, 1);
            integration = DesktopShellIntegration::current();
            QVERIFY(integration);
            QCOMPARE(integration->hooks(), hooks);
            // With no QObject parent, its lifetime hangs on the bootstrap alone and not on the
            // order in which some object tree is torn down.
            QVERIFY(!integration->parent());
            QVERIFY(hooks->calls.contains(QStringLiteral("menu Open QuenorVesk|Quit")));
            QCOMPARE(hooks->calls.constLast(), QStringLiteral("menu Ouvrir QuenorVesk|Quitter"));
        }
        // Leaving the block destroyed the bootstrap, which must take the integration with it and
        // also clear current().
        QVERIFY(!integration);
        QVERIFY(!DesktopShellIntegration::current());
    }

    void nativeHooksDriveTheWindow()
    {
        QWindow window;
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        NativeDesktopShellHooks hooks(&window, offlineBus());
        QSignalSpy closeRequested(&hooks, &DesktopShellHooks::closeRequested);

        hooks.setTitle(QStringLiteral("QuenorVesk (3)"));
        QCOMPARE(window.title(), QStringLiteral("QuenorVesk (3)"));

        // With prevention on, close() turns into a closeRequested signal and the window stays
        // visible. The retrying comparison allows the signal to arrive through the event loop.
        hooks.preventClose(true);
        window.close();
        QTRY_COMPARE(closeRequested.size(), 1);
        QVERIFY(window.isVisible());

        hooks.hideWindow();
        QVERIFY(!window.isVisible());
        hooks.showWindow();
        QVERIFY(window.isVisible());
        // These four calls have no result to check with an unconnected bus. It is enough that they
        // return and leave the window usable.
        hooks.flashTaskbar();
        hooks.stopFlash();
        hooks.setOverlayBadge(4, QStringLiteral("QuenorVesk (4)"));
        hooks.clearOverlayBadge();

        // Prevention can be lifted again: the window now closes and the number of requests stays
        // at 1.
        hooks.preventClose(false);
        window.close();
        QCOMPARE(closeRequested.size(), 1);
        QVERIFY(!window.isVisible());
    }

    void nativeLaunchAtSignIn()
    {
        QTemporaryDir config;
        QWindow window;
        NativeDesktopShellHooks hooks(&window, offlineBus());
        // Points the entry at a temporary folder, so the test does not write into the autostart
        // folder of the user running it.
        hooks.setAutostartEntry(
            AutostartEntry(QStringLiteral("QuenorVesk"), QStringLiteral("/opt/q/quenorvesk"), config.path()));
        QVERIFY(!test::await(hooks.launchAtStartupEnabled()));
        hooks.setLaunchAtStartup(true);
        QVERIFY(test::await(hooks.launchAtStartupEnabled()));
        QVERIFY(QFile::exists(config.filePath(QStringLiteral("quenorvesk.desktop"))));
        // Switching off must take effect as well: the same query that gave true after enabling now
        // gives false.
        hooks.setLaunchAtStartup(false);
        QVERIFY(!test::await(hooks.launchAtStartupEnabled()));
    }

    void ringtoneChoiceSurvivesARestart()
    {
        QTemporaryDir config;
        const QString file = config.filePath(QStringLiteral("preferences.ini"));
        PreferencesStore preferences(file);
        RingtoneStore store(preferences);
        AppSettingsStore &settings = AppSettingsStore::instance();
        const AppSettings saved = settings.settings();

        // An empty file gives no choice, and restoring nothing leaves the default ringtone in
        // place.
        QVERIFY(!store.lire());
        store.restaurer();
        QCOMPARE(settings.settings().ringtone, Ringtone::standard);

        store.enregistrer(Ringtone::urgent);
        // Read through a separate QSettings object, which shows that the choice has reached the
        // file, as a name and not as a number.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("sonnerie.choix")).toString(),
            QStringLiteral("urgent"));
        // A second store on the same file plays the part of the next start: it shares nothing with
        // the first one but the file.
        PreferencesStore reopened(file);
        RingtoneStore restarted(reopened);
        QCOMPARE(restarted.lire(), std::optional(Ringtone::urgent));
        restarted.restaurer();
        QCOMPARE(settings.settings().ringtone, Ringtone::urgent);
        // Restoring replaces the ringtone and keeps the other settings; the close setting stands
        // for those here.
        QCOMPARE(settings.settings().closeToTray, saved.closeToTray);

        // An unknown name leaves the settings as they are.
        settings.replace(saved);
        // Written through the store that restarted reads from, so the bad value is what its next
        // lire() sees.
        reopened.writeText(QStringLiteral("sonnerie.choix"), QStringLiteral("loud"));
        QVERIFY(!restarted.lire());
        restarted.restaurer();
        QCOMPARE(settings.settings().ringtone, Ringtone::standard);

        // An unwritable file is ignored.
        PreferencesStore broken(config.filePath(QStringLiteral("preferences.ini/inside")));
        // The path treats the existing preferences.ini file as a folder, so nothing can be created
        // there. Saving must not throw, and reading back gives no value.
        RingtoneStore failing(broken);
        failing.enregistrer(Ringtone::calm);
        QVERIFY(!failing.lire());
        settings.replace(saved);
    }

    void ringtoneLoopsUntilStopped()
    {
        PlayerLog log;
        // The ringtone takes a factory instead of a player, so the player can be created when it
        // is first needed.
        SonnerieAudio ringtone([&log] {
            ++log.made;
            return std::make_unique<RecordingPlayer>(log);
        });
        AppSettingsStore &settings = AppSettingsStore::instance();
        const AppSettings saved = settings.settings();

        // Stopping before the first ring is harmless and creates no player.
        ringtone.arreter();
        QCOMPARE(log.made, 0);
        ringtone.jouer();
        // Ringing while already ringing is ignored, so one URL is logged and the loop does not
        // restart.
        ringtone.jouer();
        QVERIFY(ringtone.isPlaying());
        QCOMPARE(log.played, QList<QUrl>{QUrl(QStringLiteral("qrc:/sons/sonnerie_standard.wav"))});

        // The choice is read at each ring.
        settings.replace(saved.withRingtone(Ringtone::urgent));
        // The new choice leaves the current ring alone. It is picked up by the next jouer(), which
        // plays the urgent file.
        ringtone.arreter();
        QCOMPARE(log.stopped, 1);
        ringtone.jouer();
        QCOMPARE(log.played.constLast(), QUrl(QStringLiteral("qrc:/sons/sonnerie_urgente.wav")));
        // The second ring reuses the first player, although the sound has changed.
        QCOMPARE(log.made, 1);

        // A failing player is swallowed; the ringtone counts as playing until stopped.
        ringtone.arreter();
        log.fail = true;
        ringtone.jouer();
        QVERIFY(ringtone.isPlaying());
        // The ringtone still counts as playing after the failure, so this call is ignored like any
        // repeated ring.
        ringtone.jouer();
        // The player's stop() throws here too, and the state must go back to not playing all the
        // same.
        ringtone.arreter();
        QVERIFY(!ringtone.isPlaying());
        settings.replace(saved);
    }

    void assetsAreEmbedded()
    {
        for (const Ringtone choice : {Ringtone::standard, Ringtone::calm, Ringtone::urgent}) {
            QFile sound(QStringLiteral(":/") + ringtoneAsset(choice));
            QVERIFY2(sound.open(QIODevice::ReadOnly), qPrintable(sound.fileName()));
            // A WAV file starts with "RIFF", a 4-byte length and "WAVE", 12 bytes in all. Testing
            // the start and the end skips the length, which differs from file to file.
            const QByteArray header = sound.read(12);
            QVERIFY(header.startsWith("RIFF") && header.endsWith("WAVE"));
        }
        QCOMPARE(ringtoneAsset(Ringtone::calm), QStringLiteral("sons/sonnerie_calme.wav"));
        // Drawing the icon proves more than finding it: an SVG that cannot be rendered gives a
        // null pixmap, even if the resource is embedded.
        QVERIFY(!QIcon(DesktopShellIntegration::kTrayIconPath).pixmap(32, 32).isNull());
    }

    void platformRingtoneFailsQuietly_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("loads");
        QTest::newRow("the sound module") << QStringLiteral(VESK_SOUND_MODULE) << true;
        // The suffix is joined to the macro by the compiler, so VESK_SOUND_MODULE has to be a
        // string literal.
        QTest::newRow("no module") << QStringLiteral(VESK_SOUND_MODULE ".missing") << false;
    }

    void platformRingtoneFailsQuietly()
    {
        QFETCH(QString, module);
        QFETCH(bool, loads);
        if (!loads) {
            // Each ignoreMessage() covers one warning and fails the test if that warning does not
            // come. Two are expected: one from the direct load below, one from the load made by
            // the ringtone.
            for (int attempt = 0; attempt < 2; ++attempt)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^a module is not installed")));
        }
        QCOMPARE(loadSoundPlayer({module}) != nullptr, loads);

        // No audio device here: playing and stopping must simply do nothing harmful, as without
        // a player at all.
        int made = 0;
        // For the missing module this factory returns null, which the ringtone has to accept as
        // having no player.
        SonnerieAudio ringtone([&] {
            ++made;
            return loadSoundPlayer({module});
        });
        QVERIFY(!ringtone.isPlaying());
        ringtone.jouer();
        // Runs the event loop for a moment, so that an error the player reports later arrives
        // while the ringtone still counts as playing.
        QTest::qWait(100);
        ringtone.arreter();
        ringtone.jouer();
        ringtone.arreter();
        QVERIFY(!ringtone.isPlaying());
        // Loading is tried once even when it gives null: the second ring does not try again, which
        // also keeps the number of warnings at two.
        QCOMPARE(made, 1);
    }

    // No tray icon can be shown here (no tray host, no window manager): a close request with
    // close-to-tray on must still end the window instead of leaving it unreachable. Last: quitting
    // stops the application's event loops for good.
    void withoutATrayClosingTheWindowQuits()
    {
        QWindow window;
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UnreadCounts counts;
        // The close setting is fixed at true, so the missing tray is the only reason left for
        // quitting rather than hiding.
        DesktopShellIntegration integration(std::make_unique<NativeDesktopShellHooks>(&window, offlineBus()),
            {&counts, QMetaMethod::fromSignal(&UnreadCounts::changed), [&counts] { return counts.count; }},
            [] { return true; });
        // This turns on close interception. Without it, window.close() would close the window
        // directly and the integration would have no part in the result.
        integration.ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));

        window.close();
        QTRY_VERIFY(!window.isVisible());
        // The window must be gone and not merely minimised, since without a window manager there
        // would be no way to bring it back.
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    }
};

VESK_TEST_MAIN(TestDesktopShell)
#include "tst_desktop_shell.moc"
