/*
 * Gives QML the possible values of a settings field and the text of each value in French or
 * English. Both `choices` and `label` look the field name up with `choiceFor`, which pairs an
 * enum's meta-object with its label function, so the values and their texts come from the same
 * enum. The language field is handled apart in both, because its values are texts instead of enum
 * numbers.
 */
#include "features/more/presentation/settings_texts.h"

#include "core/settings/settings_labels.h"
#include "core/state/qml_singleton.h"
#include "design/theme/fluent_theme.h"

#include <QLocale>
#include <QMetaEnum>

#include <functional>

namespace vesk {

namespace {

// Hides the enum's type, so that fields of different enums can be handled through plain integers.
struct Choice {
    QMetaEnum values;
    std::function<QString(bool, int)> label;
};

// The label function passed in fixes `Enum`, so a field cannot be paired with the values of
// another enum. `Enum` has to be registered with Qt's meta-object system, or `fromType` does not
// compile.
template<typename Enum>
Choice choiceOf(QString (*label)(bool, Enum))
{
    // The function pointer is captured by value and outlives this call. The integer is cast
    // unchecked, so the label function also receives numbers its enum does not name.
    return {QMetaEnum::fromType<Enum>(), [label](bool french, int value) { return label(french, Enum(value)); }};
}

QString pick(bool french, const char *english, const char *frenchText)
{
    return QString::fromUtf8(french ? frenchText : english);
}

QString themeLabel(bool french, ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::System: return pick(french, "System", "Système");
    case ThemeMode::Light: return pick(french, "Light", "Clair");
    case ThemeMode::Dark: return pick(french, "Dark", "Sombre");
    }
    // A number outside the enum gets an empty label.
    return {};
}

QString densityLabel(bool french, FluentDensity density)
{
    switch (density) {
    case FluentDensity::Comfortable: return pick(french, "Comfortable", "Confortable");
    case FluentDensity::Compact: return pick(french, "Compact", "Compacte");
    }
    return {};
}

std::optional<Choice> choiceFor(const QString &field)
{
    if (field == QStringLiteral("ringtone"))
        return choiceOf(&ringtoneLabel);
    if (field == QStringLiteral("callForwarding"))
        return choiceOf(&callForwardingLabel);
    if (field == QStringLiteral("microphone"))
        return choiceOf(&microphoneLabel);
    if (field == QStringLiteral("speaker"))
        return choiceOf(&speakerDeviceLabel);
    if (field == QStringLiteral("camera"))
        return choiceOf(&cameraDeviceLabel);
    if (field == QStringLiteral("captionLanguage"))
        return choiceOf(&captionLanguageLabel);
    if (field == QStringLiteral("openFilesIn"))
        return choiceOf(&fileOpenTargetLabel);
    if (field == QStringLiteral("frequency"))
        return choiceOf(&notificationFrequencyLabel);
    if (field == QStringLiteral("meetingChat"))
        return choiceOf(&meetingChatAlertLabel);
    if (field == QStringLiteral("appKind"))
        return choiceOf(&appNotificationKindLabel);
    if (field == QStringLiteral("theme"))
        return choiceOf(&themeLabel);
    if (field == QStringLiteral("density"))
        return choiceOf(&densityLabel);
    // One rule serves a whole family of fields: "mentionAlert" would match, "mentionalert" would
    // not. Being the last test, it leaves the exact names above their own enums; a new field
    // ending in "Alert" with another enum must be tested before it.
    if (field.endsWith(QStringLiteral("Alert")))
        return choiceOf(&notificationAlertLabel);
    return std::nullopt;
}

} // namespace

SettingsTexts *SettingsTexts::create(QQmlEngine *, QJSEngine *)
{
    static SettingsTexts texts(nullptr);
    return lendToQml(texts);
}

QVariantList SettingsTexts::choices(const QString &field)
{
    if (field == QStringLiteral("language"))
        return {QStringLiteral("system"), QStringLiteral("fr"), QStringLiteral("en")};
    // Stays empty for an unknown field, so QML gets a list with no rows.
    QVariantList values;
    if (const std::optional<Choice> choice = choiceFor(field)) {
        // `i` is a position, not a value: the list holds the enum's numbers in declared order,
        // even where they do not start at 0 or have gaps.
        for (int i = 0; i < choice->values.keyCount(); ++i)
            values << choice->values.value(i);
    }
    return values;
}

QString SettingsTexts::label(bool french, const QString &field, const QVariant &value)
{
    if (field == QStringLiteral("language")) {
        const QString code = value.toString();
        if (code == QStringLiteral("fr"))
            return QStringLiteral("Français");
        if (code == QStringLiteral("en"))
            return QStringLiteral("English");
        // Covers "system" and also every code other than "fr" and "en", so this field never has an
        // empty label. The two languages above are named in their own language whatever `french`
        // says.
        return pick(french, "System language", "Langue du système");
    }
    const std::optional<Choice> choice = choiceFor(field);
    // A value that does not convert to a number reads as 0 and gets the label of 0.
    return choice ? choice->label(french, value.toInt()) : QString();
}

QString SettingsTexts::kindName(int kind)
{
    return appNotificationKindName(AppNotificationKind(kind));
}

QString SettingsTexts::makerCity()
{
    // The city is compiled in: the macro must expand to a string literal, or this does not build.
    return QStringLiteral(VESK_MAKER_CITY);
}

QString SettingsTexts::languageOf(const QString &localeTag)
{
    // Handled first because an empty tag means no language was chosen; the result is the same code
    // that `choices` lists.
    if (localeTag.isEmpty())
        return QStringLiteral("system");
    // The locale's name puts the language before the underscore: "fr-CA" becomes "fr_CA", then
    // "fr". A tag that Qt does not recognise gives the C locale, whose name "C" has no underscore
    // and comes back whole.
    return QLocale(localeTag).name().section(QLatin1Char('_'), 0, 0);
}

} // namespace vesk
