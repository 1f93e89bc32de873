/*
 * Declares the theme as plain value structs, one for each kind of control, gathered in
 * FluentThemeData, and the FluentTheme singleton that serves them to QML and C++.
 * buildFluentThemeData fills the colours and text styles from a palette, while most sizes come
 * from the member defaults here. FluentTheme keeps two such sets and its getters read through
 * current(), so which side is shown is decided in one place. The structs compare member by member,
 * and the setters rely on this to tell whether anything changed.
 */
#pragma once

#include "design/theme/fluent_colors.h"
#include "design/theme/fluent_typography.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough, as the engines appear only as pointers in the signature of
// create.
class QJSEngine;
class QQmlEngine;

namespace vesk {

namespace density_enum {
// Q_ENUM_NS needs a meta-object, which Q_NAMESPACE gives to a namespace. The enum has a namespace
// of its own so that the QML name belongs to it alone; the using declaration below brings it back
// into vesk for C++.
Q_NAMESPACE
QML_NAMED_ELEMENT(FluentDensity)
// How tightly screens space their rows; the theme itself does not change with it.
enum class FluentDensity { Comfortable, Compact };
Q_ENUM_NS(FluentDensity)
} // namespace density_enum
using density_enum::FluentDensity;

// "FluentDensity.comfortable" or "FluentDensity.compact".
QString toString(FluentDensity density);

namespace theme_mode_enum {
// Separate from density_enum because each namespace carries a single QML element name.
Q_NAMESPACE
QML_NAMED_ELEMENT(ThemeMode)
// Which palette the application uses: the system's choice, light or dark.
enum class ThemeMode { System, Light, Dark };
Q_ENUM_NS(ThemeMode)
} // namespace theme_mode_enum
using theme_mode_enum::ThemeMode;

// The colour scheme of the toolkit's own controls (Material 3 roles).
struct FluentColorScheme {
    // A gadget has properties but no signals, so QML receives a copy of the value. Updates reach
    // bindings through FluentTheme's changed signal, not through the fields.
    Q_GADGET
    QML_VALUE_TYPE(fluentColorScheme)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
public:
    // Q_GADGET leaves the access level at private, hence the `public:` above. With public members
    // and no constructors the struct stays an aggregate.
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
    QColor primaryContainer, onPrimaryContainer, errorContainer, onErrorContainer;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh;
    QColor surfaceContainerHighest, onSurfaceVariant, outline, outlineVariant, shadow, scrim;
    // A new role needs a Q_PROPERTY line above to be seen in QML and an assignment in
    // buildFluentThemeData; without the latter it stays an invalid QColor.
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    // Defaulted, so a member added later joins the comparison by itself. FluentThemeData's
    // equality builds on this one.
    friend bool operator==(const FluentColorScheme &, const FluentColorScheme &) = default;
};

// One shadow under a surface: a blurred copy of its shape.
struct FluentShadowSpec {
    Q_GADGET
    QML_VALUE_TYPE(fluentShadowSpec)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(qreal offsetX MEMBER offsetX)
    Q_PROPERTY(qreal offsetY MEMBER offsetY)
    Q_PROPERTY(qreal blur MEMBER blur)
public:
    QColor color;
    // With both offsets at zero the shadow lies centred under its shape. The tooltip's ambient
    // shadow keeps this, while its key shadow moves 4 down.
    qreal offsetX = 0;
    qreal offsetY = 0;
    qreal blur = 0;

    friend bool operator==(const FluentShadowSpec &, const FluentShadowSpec &) = default;
};

// Looks of the toolkit's own controls that the kit's tooltip, scroll bar and text fields share.
struct FluentTooltipTheme {
    Q_GADGET
    QML_VALUE_TYPE(fluentTooltipTheme)
    Q_PROPERTY(qreal horizontalPadding MEMBER horizontalPadding)
    Q_PROPERTY(qreal verticalPadding MEMBER verticalPadding)
    Q_PROPERTY(vesk::FluentTextStyle textStyle MEMBER textStyle)
    Q_PROPERTY(QColor textColor MEMBER textColor)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(vesk::FluentShadowSpec ambientShadow MEMBER ambientShadow)
    Q_PROPERTY(vesk::FluentShadowSpec keyShadow MEMBER keyShadow)
    Q_PROPERTY(int delay MEMBER delay)
public:
    // buildFluentThemeData leaves the paddings, border width, radius and delay alone, so the
    // values given here are the ones in effect for both light and dark.
    qreal horizontalPadding = 12;
    qreal verticalPadding = 6;
    FluentTextStyle textStyle;
    QColor textColor, background, borderColor;
    qreal borderWidth = 1;
    qreal radius = 6;
    // Two layers: a tight ambient one with blur 2, and a wider key one with blur 8.
    FluentShadowSpec ambientShadow, keyShadow;
    int delay = 400; // milliseconds the pointer rests before the tooltip shows

    friend bool operator==(const FluentTooltipTheme &, const FluentTooltipTheme &) = default;
};

// Size and colour of the scroll bar's thumb; only the colour depends on the palette.
struct FluentScrollbarTheme {
    Q_GADGET
    QML_VALUE_TYPE(fluentScrollbarTheme)
    Q_PROPERTY(qreal thickness MEMBER thickness)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(QColor thumbColor MEMBER thumbColor)
public:
    qreal thickness = 6;
    // Half of the thickness, 6 / 2 = 3, which makes the ends fully round. Change the two together
    // to keep that shape.
    qreal radius = 3;
    QColor thumbColor;

    friend bool operator==(const FluentScrollbarTheme &, const FluentScrollbarTheme &) = default;
};

// Looks of a text field at rest and in focus, with the caret and selection colours.
struct FluentInputTheme {
    Q_GADGET
    QML_VALUE_TYPE(fluentInputTheme)
    Q_PROPERTY(vesk::FluentTextStyle hintStyle MEMBER hintStyle)
    Q_PROPERTY(QColor hintColor MEMBER hintColor)
    Q_PROPERTY(qreal horizontalPadding MEMBER horizontalPadding)
    Q_PROPERTY(qreal verticalPadding MEMBER verticalPadding)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor)
    Q_PROPERTY(qreal focusedBorderWidth MEMBER focusedBorderWidth)
    Q_PROPERTY(QColor cursorColor MEMBER cursorColor)
    Q_PROPERTY(QColor selectionColor MEMBER selectionColor)
    Q_PROPERTY(QColor selectionHandleColor MEMBER selectionHandleColor)
public:
    FluentTextStyle hintStyle;
    QColor hintColor;
    qreal horizontalPadding = 10;
    qreal verticalPadding = 6;
    QColor fill;
    qreal radius = 6;
    QColor borderColor;
    qreal borderWidth = 1;
    QColor focusedBorderColor;
    // One unit thicker than the resting border, so focus shows by width as well as by colour.
    qreal focusedBorderWidth = 2;
    // Text selection of every editable text.
    QColor cursorColor, selectionColor, selectionHandleColor;

    friend bool operator==(const FluentInputTheme &, const FluentInputTheme &) = default;
};

// The fill, corners and text of a raised surface (dialogs, popup menus).
struct FluentSurfaceTheme {
    Q_GADGET
    QML_VALUE_TYPE(fluentSurfaceTheme)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(vesk::FluentTextStyle textStyle MEMBER textStyle)
    Q_PROPERTY(QColor textColor MEMBER textColor)
public:
    QColor background;
    // Square unless set: buildFluentThemeData gives dialogs 14 and popup menus 6.
    qreal radius = 0;
    FluentTextStyle textStyle;
    QColor textColor;

    friend bool operator==(const FluentSurfaceTheme &, const FluentSurfaceTheme &) = default;
};

// The application theme made from one palette and a density.
struct FluentThemeData {
    // Not owned, and compared by address, so two palettes with equal colours still count as
    // different. FluentTheme::colors() dereferences it unchecked: it must never be null and must
    // outlive the theme.
    const FluentColors *colors = &FluentColors::light();
    // Takes part in the equality below, so a theme that differs in density alone still counts as a
    // change and makes bindings update.
    FluentDensity density = FluentDensity::Comfortable;

    FluentColorScheme colorScheme;
    FluentTextTheme textTheme; // also the primary text theme
    qreal iconSize = 20;
    QColor iconColor;
    QColor dividerColor;
    // This and dividerSpace are not set by buildFluentThemeData, so these defaults hold for themes
    // it makes.
    qreal dividerThickness = 1;
    qreal dividerSpace = 1;
    FluentTooltipTheme tooltip;
    FluentScrollbarTheme scrollbar;
    FluentInputTheme input;
    FluentSurfaceTheme dialog;
    FluentSurfaceTheme popupMenu;
    // This colour and the three below have no property on FluentTheme; C++ reads them through
    // current().
    QColor canvasColor;
    QColor hoverColor;
    QColor focusColor;
    QColor splashColor; // transparent: no ink splash anywhere

    // Compares the nested structs in full. setThemes uses it to return early, and the change
    // notice to skip themes that look the same.
    friend bool operator==(const FluentThemeData &, const FluentThemeData &) = default;
};

// The result points at `colors`, so do not pass a temporary.
FluentThemeData buildFluentThemeData(const FluentColors &colors, FluentDensity density);

// The theme every screen reads: the singleton FluentTheme in QML, FluentTheme::instance() in
// C++. It holds the light and the dark theme with the theme mode, and switches every binding
// at once when they change:
//
//     color: FluentTheme.colors.background1
//     spacing: FluentTheme.density === FluentDensity.Compact ? 3 : 5
class FluentTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(vesk::FluentColors *colors READ colorsForQml NOTIFY changed)
    Q_PROPERTY(vesk::density_enum::FluentDensity density READ density NOTIFY changed)
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(vesk::theme_mode_enum::ThemeMode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(vesk::FluentColorScheme colorScheme READ colorScheme NOTIFY changed)
    Q_PROPERTY(qreal iconSize READ iconSize NOTIFY changed)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY changed)
    Q_PROPERTY(vesk::FluentTooltipTheme tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(vesk::FluentScrollbarTheme scrollbar READ scrollbar NOTIFY changed)
    Q_PROPERTY(vesk::FluentInputTheme input READ input NOTIFY changed)
    Q_PROPERTY(vesk::FluentSurfaceTheme dialog READ dialog NOTIFY changed)
    Q_PROPERTY(vesk::FluentSurfaceTheme popupMenu READ popupMenu NOTIFY changed)
public:
    // No default constructor: QML must take the process's instance through `create`.
    explicit FluentTheme(QObject *parent);

    // The one object that C++ and QML share; changes made through it reach both.
    static FluentTheme &instance();
    // Called by the QML engine in place of a constructor. It returns instance(), so several
    // engines would see the same theme.
    static FluentTheme *create(QQmlEngine *, QJSEngine *);

    // The two themes and the mode that picks between them. `mode` System follows `systemDark`.
    void setThemes(const FluentThemeData &light, const FluentThemeData &dark, ThemeMode mode);
    // Remembered under a fixed mode too, but emits changed only while the mode is System.
    void setSystemDark(bool systemDark);

    // The reference is to one of the two members: it does not move to the other side on a switch,
    // and setThemes overwrites what it refers to. Fetch it again after changed.
    const FluentThemeData &current() const { return isDark() ? m_dark : m_light; }
    const FluentColors &colors() const { return *current().colors; }
    FluentDensity density() const { return current().density; }
    bool isDark() const;
    ThemeMode themeMode() const { return m_mode; }
    // Returned by value, as are the struct getters below, so a caller's copy does not follow later
    // changes.
    FluentColorScheme colorScheme() const { return current().colorScheme; }
    qreal iconSize() const { return current().iconSize; }
    QColor iconColor() const { return current().iconColor; }
    FluentTooltipTheme tooltip() const { return current().tooltip; }
    FluentScrollbarTheme scrollbar() const { return current().scrollbar; }
    FluentInputTheme input() const { return current().input; }
    FluentSurfaceTheme dialog() const { return current().dialog; }
    FluentSurfaceTheme popupMenu() const { return current().popupMenu; }

signals:
    // Shared by every property above, so one emission makes all their bindings re-evaluate,
    // including those whose value stayed the same.
    void changed();

private:
    // The property type is a pointer to non-const, while the theme stores a const one. The cast
    // only bridges that; the palettes are to be treated as constants.
    FluentColors *colorsForQml() const { return const_cast<FluentColors *>(current().colors); }

    FluentThemeData m_light;
    FluentThemeData m_dark;
    // With m_systemDark false this default shows the light theme until a setter says otherwise.
    ThemeMode m_mode = ThemeMode::System;
    bool m_systemDark = false;
};

} // namespace vesk
