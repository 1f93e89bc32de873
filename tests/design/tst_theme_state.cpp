/*
 * Follows a theme state from a cubit into its preferences store, back into a fresh cubit, and
 * through a binding into the theme and language objects. Tests that need storage declare an
 * in-memory store before the cubit that receives its address, so the store is destroyed last.
 * Awaiting restore() finishes the read before the state is compared. QSignalSpy counts the
 * emissions, which shows that setting an unchanged value does nothing.
 */
#include "await.h"
#include "design_testkit.h"
#include "test_main.h"

#include "app/theme/theme_binding.h"
#include "app/theme/theme_cubit.h"
#include "app/theme/theme_preferences_store.h"
#include "design/theme/fluent_theme.h"
#include "l10n/locale_choice.h"

#include <QCoroTask>
#include <QSignalSpy>

using namespace vesk;
using namespace Qt::StringLiterals;

class TestThemeState : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        test::useTheme(false);
        test::useLanguage(false);
    }

    void aNewProcessStartsWithTheSystemsChoices()
    {
        const ThemeState start = ThemeCubit::startingState();
        QCOMPARE(start.themeMode, ThemeMode::System);
        QVERIFY(!start.locale);
        QCOMPARE(start.density, FluentDensity::Comfortable);

        InMemoryThemePreferencesStore store;
        ThemeCubit cubit(start, &store);
        test::await(cubit.restore());
        QCOMPARE(cubit.state(), start); // nothing saved in a new process
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const ThemeState french{.themeMode = ThemeMode::Dark, .locale = u"fr"_s};
        QCOMPARE(french.copyWith({.density = FluentDensity::Compact}).locale, std::optional<QString>(u"fr"_s));
        // A locale left out of the argument means "keep it", so dropping it needs a flag of its
        // own. The flag wins when both are given: "en" with clearLocale leaves no locale.
        QVERIFY(!french.copyWith({.locale = u"en"_s, .clearLocale = true}).locale);
        QCOMPARE(french.copyWith({}), french);
    }

    void changesAreEmittedAndSavedOnce()
    {
        InMemoryThemePreferencesStore store;
        ThemeCubit cubit(ThemeCubit::startingState(), &store);
        QSignalSpy changed(&cubit, &CubitBase::stateChanged);

        cubit.setThemeMode(ThemeMode::System); // the current mode again
        QCOMPARE(changed.count(), 0);
        QVERIFY(!store.saved());

        // False means light, not "back to the system", so this is a real change.
        cubit.setDarkMode(false); // from the system mode to light
        QCOMPARE(cubit.state().themeMode, ThemeMode::Light);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.saved(), std::optional<ThemeState>(cubit.state()));

        cubit.setLocale(u"fr"_s);
        cubit.setDensity(FluentDensity::Compact);
        cubit.setLocale(std::nullopt); // back to the system's language
        QVERIFY(!cubit.state().locale);
        QCOMPARE(cubit.state().density, FluentDensity::Compact);
        // One emission for light mode, then one each for "fr", compact and the cleared locale.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(store.saved()->density, FluentDensity::Compact);
    }

    void restoreBringsBackTheLastSavedState()
    {
        InMemoryThemePreferencesStore store;
        {
            // The inner scope destroys this cubit before the next exists, so only the store can
            // carry the state over.
            ThemeCubit first(ThemeCubit::startingState(), &store);
            first.setDarkMode(true);
            first.setLocaleTag(u"en-GB"_s);
        }
        ThemeCubit second(ThemeCubit::startingState(), &store);
        test::await(second.restore());
        QCOMPARE(second.state().themeMode, ThemeMode::Dark);
        QCOMPARE(second.state().locale, std::optional<QString>(u"en-GB"_s));

        // The store still holds dark and "en-GB", so an unchanged state shows that a closed cubit
        // ignores what it restores.
        ThemeCubit closed(ThemeCubit::startingState(), &store);
        closed.close();
        test::await(closed.restore());
        QCOMPARE(closed.state(), ThemeCubit::startingState());
    }

    // The root applies the holder's state to the theme every screen reads and to the language.
    void bindingAppliesEveryChangeAtOnce()
    {
        InMemoryThemePreferencesStore store;
        ThemeCubit cubit(ThemeCubit::startingState(), &store);
        FluentTheme theme(nullptr);
        LocaleChoice locale({u"fr-FR"_s});
        ThemeBinding binding(&cubit, theme, locale);

        QCOMPARE(theme.themeMode(), ThemeMode::System);
        QVERIFY(locale.isFrench());
        cubit.setDarkMode(true);
        QVERIFY(theme.isDark());
        cubit.setDensity(FluentDensity::Compact);
        QCOMPARE(theme.density(), FluentDensity::Compact);
        // Compares addresses: the theme must point at the shared dark palette, and the density
        // change must not have replaced it.
        QCOMPARE(theme.current().colors, &FluentColors::dark());
        cubit.setLocaleTag(u"en"_s);
        QVERIFY(!locale.isFrench());
        // With no locale chosen, the "fr-FR" given to LocaleChoice decides again.
        cubit.setLocale(std::nullopt);
        QVERIFY(locale.isFrench());
    }
};

VESK_TEST_MAIN(TestThemeState)
#include "tst_theme_state.moc"
