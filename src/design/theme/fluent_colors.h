#pragma once

#include <QColor>
#include <QObject>
#include <QRgb>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace vesk {

// The colour of an avatar's fill and of its initials.
struct AvatarColorPair {
    Q_GADGET
    QML_VALUE_TYPE(avatarColorPair)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor foreground MEMBER foreground)
public:
    QColor background;
    QColor foreground;

    friend bool operator==(const AvatarColorPair &, const AvatarColorPair &) = default;
};

// The colour roles of the system. There are two palettes, constants of the process:
// `FluentColors::light()` and `FluentColors::dark()`. QML reads the current one as
// `FluentTheme.colors` (for example `FluentTheme.colors.foreground1`).
class FluentColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The palettes are constants; read FluentTheme.colors")
    Q_PROPERTY(bool dark READ isDark CONSTANT)
    Q_PROPERTY(QColor foreground1 READ foreground1 CONSTANT)
    Q_PROPERTY(QColor foreground2 READ foreground2 CONSTANT)
    Q_PROPERTY(QColor foreground3 READ foreground3 CONSTANT)
    Q_PROPERTY(QColor foreground4 READ foreground4 CONSTANT)
    Q_PROPERTY(QColor foregroundDisabled READ foregroundDisabled CONSTANT)
    Q_PROPERTY(QColor foregroundOnBrand READ foregroundOnBrand CONSTANT)
    Q_PROPERTY(QColor foregroundInverted READ foregroundInverted CONSTANT)
    Q_PROPERTY(QColor background1 READ background1 CONSTANT)
    Q_PROPERTY(QColor background2 READ background2 CONSTANT)
    Q_PROPERTY(QColor background3 READ background3 CONSTANT)
    Q_PROPERTY(QColor background4 READ background4 CONSTANT)
    Q_PROPERTY(QColor background5 READ background5 CONSTANT)
    Q_PROPERTY(QColor background6 READ background6 CONSTANT)
    Q_PROPERTY(QColor subtleBackground READ subtleBackground CONSTANT)
    Q_PROPERTY(QColor subtleBackgroundHover READ subtleBackgroundHover CONSTANT)
    Q_PROPERTY(QColor subtleBackgroundPressed READ subtleBackgroundPressed CONSTANT)
    Q_PROPERTY(QColor subtleBackgroundSelected READ subtleBackgroundSelected CONSTANT)
    Q_PROPERTY(QColor stroke1 READ stroke1 CONSTANT)
    Q_PROPERTY(QColor stroke1Hover READ stroke1Hover CONSTANT)
    Q_PROPERTY(QColor stroke2 READ stroke2 CONSTANT)
    Q_PROPERTY(QColor stroke3 READ stroke3 CONSTANT)
    Q_PROPERTY(QColor strokeAccessible READ strokeAccessible CONSTANT)
    Q_PROPERTY(QColor strokeSubtle READ strokeSubtle CONSTANT)
    Q_PROPERTY(QColor strokeDisabled READ strokeDisabled CONSTANT)
    Q_PROPERTY(QColor strokeTransparent READ strokeTransparent CONSTANT)
    Q_PROPERTY(QColor headerBackground READ headerBackground CONSTANT)
    Q_PROPERTY(QColor headerForeground READ headerForeground CONSTANT)
    Q_PROPERTY(QColor headerForegroundMuted READ headerForegroundMuted CONSTANT)
    Q_PROPERTY(QColor headerBackgroundHover READ headerBackgroundHover CONSTANT)
    Q_PROPERTY(QColor headerBackgroundPressed READ headerBackgroundPressed CONSTANT)
    Q_PROPERTY(QColor brandBackground READ brandBackground CONSTANT)
    Q_PROPERTY(QColor brandBackgroundHover READ brandBackgroundHover CONSTANT)
    Q_PROPERTY(QColor brandBackgroundPressed READ brandBackgroundPressed CONSTANT)
    Q_PROPERTY(QColor brandBackground2 READ brandBackground2 CONSTANT)
    Q_PROPERTY(QColor brandStroke1 READ brandStroke1 CONSTANT)
    Q_PROPERTY(QColor brandStroke2 READ brandStroke2 CONSTANT)
    Q_PROPERTY(QColor brandForeground1 READ brandForeground1 CONSTANT)
    Q_PROPERTY(QColor brandForeground2 READ brandForeground2 CONSTANT)
    Q_PROPERTY(QColor linkForeground READ linkForeground CONSTANT)
    Q_PROPERTY(QColor brandForeground3 READ brandForeground3 CONSTANT)
    Q_PROPERTY(QColor brandForeground4 READ brandForeground4 CONSTANT)
    Q_PROPERTY(QColor brandForeground5 READ brandForeground5 CONSTANT)
    Q_PROPERTY(QColor presenceAvailable READ presenceAvailable CONSTANT)
    Q_PROPERTY(QColor presenceBusy READ presenceBusy CONSTANT)
    Q_PROPERTY(QColor presenceAway READ presenceAway CONSTANT)
    Q_PROPERTY(QColor presenceDoNotDisturb READ presenceDoNotDisturb CONSTANT)
    Q_PROPERTY(QColor presenceOffline READ presenceOffline CONSTANT)
    Q_PROPERTY(QColor presenceOutOfOffice READ presenceOutOfOffice CONSTANT)
    Q_PROPERTY(QColor dangerBackground READ dangerBackground CONSTANT)
    Q_PROPERTY(QColor dangerForeground READ dangerForeground CONSTANT)
    Q_PROPERTY(QColor successBackground READ successBackground CONSTANT)
    Q_PROPERTY(QColor successForeground READ successForeground CONSTANT)
    Q_PROPERTY(QColor warningBackground READ warningBackground CONSTANT)
    Q_PROPERTY(QColor warningForeground READ warningForeground CONSTANT)
    Q_PROPERTY(QColor unreadAccent READ unreadAccent CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
public:
    enum class Brightness { Light, Dark };
    Q_ENUM(Brightness)

    // Every role as ARGB, alpha first.
    struct Values {
        Brightness brightness;
        QRgb foreground1; // primary text and icons
        QRgb foreground2; // secondary text; default icon colour
        QRgb foreground3; // tertiary text: captions, times, counts, hints under fields
        QRgb foreground4; // placeholder text of fields; scrollbar thumb (at half alpha)
        QRgb foregroundDisabled; // text and icons of disabled controls
        QRgb foregroundOnBrand; // not read by any control (controls on brand fills use plain white)
        QRgb foregroundInverted; // not read by any control
        QRgb background1; // main surface: pages, canvases, dialogs, menus, text fields, cards
        QRgb background2; // second surface
        QRgb background3; // third surface: received message bubbles, banners, forms
        QRgb background4; // fourth surface: the desktop shell behind the panes
        QRgb background5; // fifth surface: neutral badges
        QRgb background6; // sixth surface: tooltip fill in the dark theme
        QRgb subtleBackground; // rest fill of pressable elements (transparent)
        QRgb subtleBackgroundHover; // hover fill of pressable elements
        QRgb subtleBackgroundPressed; // pressed fill of pressable elements
        QRgb subtleBackgroundSelected; // selected fill of pressable elements
        QRgb stroke1; // borders of fields and secondary buttons
        QRgb stroke1Hover; // border of the composer box
        QRgb stroke2; // dividers, borders of cards, menus and chips
        QRgb stroke3; // not read by any control
        QRgb strokeAccessible; // focus ring; outlines of unchecked check boxes, switches and radios
        QRgb strokeSubtle; // faint border of list rows
        QRgb strokeDisabled; // borders and fills of disabled controls
        QRgb strokeTransparent; // transparent border
        QRgb headerBackground; // the application header and the brand panels of the sign-in and guest pages
        QRgb headerForeground; // not read by any control
        QRgb headerForegroundMuted; // icons of the header that are neither selected nor hovered
        QRgb headerBackgroundHover; // hover fill of header controls
        QRgb headerBackgroundPressed; // pressed fill of header controls
        QRgb brandBackground; // fill of primary buttons; primary colour
        QRgb brandBackgroundHover; // fill of primary buttons on hover
        QRgb brandBackgroundPressed; // fill of primary buttons while pressed
        QRgb brandBackground2; // tinted brand surface: own message bubbles, text selection, meeting avatar
        QRgb brandStroke1; // border of a focused text field; border of a selected card
        QRgb brandStroke2; // border of the placeholder canvas
        QRgb brandForeground1; // accent text and icons; selected icon buttons
        QRgb brandForeground2; // secondary colour of the colour scheme
        QRgb linkForeground; // clickable text and links
        QRgb brandForeground3; // not read by any control
        QRgb brandForeground4; // not read by any control
        QRgb brandForeground5; // not read by any control
        QRgb presenceAvailable; // presence Available
        QRgb presenceBusy; // presence Busy
        QRgb presenceAway; // presence Away
        QRgb presenceDoNotDisturb; // presence Do not disturb
        QRgb presenceOffline; // presence Offline
        QRgb presenceOutOfOffice; // presence Out of office
        QRgb dangerBackground; // fill of error banners and notices
        QRgb dangerForeground; // error text, destructive menu entries
        QRgb successBackground; // not read by any control
        QRgb successForeground; // success text
        QRgb warningBackground; // fill of warning banners
        QRgb warningForeground; // warning text and icons
        QRgb unreadAccent; // counter badges, the unread dot, the new-messages divider
        QRgb scrim; // barrier behind modal dialogs and sheets
    };

    static const FluentColors &light();
    static const FluentColors &dark();

    // The avatar pair of a person's name: a hash of its UTF-16 code units, the same in both
    // palettes. The name is used as it stands (not trimmed, not case-folded).
    static AvatarColorPair avatarColorsFor(const QString &name);
    static int avatarColorIndexFor(const QString &name);
    static const std::array<AvatarColorPair, 16> &avatarColorTable();
    Q_INVOKABLE vesk::AvatarColorPair avatarColors(const QString &name) const { return avatarColorsFor(name); }

    Brightness brightness() const { return m_values.brightness; }
    bool isDark() const { return m_values.brightness == Brightness::Dark; }
    const Values &values() const { return m_values; }

    QColor foreground1() const { return QColor::fromRgba(m_values.foreground1); }
    QColor foreground2() const { return QColor::fromRgba(m_values.foreground2); }
    QColor foreground3() const { return QColor::fromRgba(m_values.foreground3); }
    QColor foreground4() const { return QColor::fromRgba(m_values.foreground4); }
    QColor foregroundDisabled() const { return QColor::fromRgba(m_values.foregroundDisabled); }
    QColor foregroundOnBrand() const { return QColor::fromRgba(m_values.foregroundOnBrand); }
    QColor foregroundInverted() const { return QColor::fromRgba(m_values.foregroundInverted); }
    QColor background1() const { return QColor::fromRgba(m_values.background1); }
    QColor background2() const { return QColor::fromRgba(m_values.background2); }
    QColor background3() const { return QColor::fromRgba(m_values.background3); }
    QColor background4() const { return QColor::fromRgba(m_values.background4); }
    QColor background5() const { return QColor::fromRgba(m_values.background5); }
    QColor background6() const { return QColor::fromRgba(m_values.background6); }
    QColor subtleBackground() const { return QColor::fromRgba(m_values.subtleBackground); }
    QColor subtleBackgroundHover() const { return QColor::fromRgba(m_values.subtleBackgroundHover); }
    QColor subtleBackgroundPressed() const { return QColor::fromRgba(m_values.subtleBackgroundPressed); }
    QColor subtleBackgroundSelected() const { return QColor::fromRgba(m_values.subtleBackgroundSelected); }
    QColor stroke1() const { return QColor::fromRgba(m_values.stroke1); }
    QColor stroke1Hover() const { return QColor::fromRgba(m_values.stroke1Hover); }
    QColor stroke2() const { return QColor::fromRgba(m_values.stroke2); }
    QColor stroke3() const { return QColor::fromRgba(m_values.stroke3); }
    QColor strokeAccessible() const { return QColor::fromRgba(m_values.strokeAccessible); }
    QColor strokeSubtle() const { return QColor::fromRgba(m_values.strokeSubtle); }
    QColor strokeDisabled() const { return QColor::fromRgba(m_values.strokeDisabled); }
    QColor strokeTransparent() const { return QColor::fromRgba(m_values.strokeTransparent); }
    QColor headerBackground() const { return QColor::fromRgba(m_values.headerBackground); }
    QColor headerForeground() const { return QColor::fromRgba(m_values.headerForeground); }
    QColor headerForegroundMuted() const { return QColor::fromRgba(m_values.headerForegroundMuted); }
    QColor headerBackgroundHover() const { return QColor::fromRgba(m_values.headerBackgroundHover); }
    QColor headerBackgroundPressed() const { return QColor::fromRgba(m_values.headerBackgroundPressed); }
    QColor brandBackground() const { return QColor::fromRgba(m_values.brandBackground); }
    QColor brandBackgroundHover() const { return QColor::fromRgba(m_values.brandBackgroundHover); }
    QColor brandBackgroundPressed() const { return QColor::fromRgba(m_values.brandBackgroundPressed); }
    QColor brandBackground2() const { return QColor::fromRgba(m_values.brandBackground2); }
    QColor brandStroke1() const { return QColor::fromRgba(m_values.brandStroke1); }
    QColor brandStroke2() const { return QColor::fromRgba(m_values.brandStroke2); }
    QColor brandForeground1() const { return QColor::fromRgba(m_values.brandForeground1); }
    QColor brandForeground2() const { return QColor::fromRgba(m_values.brandForeground2); }
    QColor linkForeground() const { return QColor::fromRgba(m_values.linkForeground); }
    QColor brandForeground3() const { return QColor::fromRgba(m_values.brandForeground3); }
    QColor brandForeground4() const { return QColor::fromRgba(m_values.brandForeground4); }
    QColor brandForeground5() const { return QColor::fromRgba(m_values.brandForeground5); }
    QColor presenceAvailable() const { return QColor::fromRgba(m_values.presenceAvailable); }
    QColor presenceBusy() const { return QColor::fromRgba(m_values.presenceBusy); }
    QColor presenceAway() const { return QColor::fromRgba(m_values.presenceAway); }
    QColor presenceDoNotDisturb() const { return QColor::fromRgba(m_values.presenceDoNotDisturb); }
    QColor presenceOffline() const { return QColor::fromRgba(m_values.presenceOffline); }
    QColor presenceOutOfOffice() const { return QColor::fromRgba(m_values.presenceOutOfOffice); }
    QColor dangerBackground() const { return QColor::fromRgba(m_values.dangerBackground); }
    QColor dangerForeground() const { return QColor::fromRgba(m_values.dangerForeground); }
    QColor successBackground() const { return QColor::fromRgba(m_values.successBackground); }
    QColor successForeground() const { return QColor::fromRgba(m_values.successForeground); }
    QColor warningBackground() const { return QColor::fromRgba(m_values.warningBackground); }
    QColor warningForeground() const { return QColor::fromRgba(m_values.warningForeground); }
    QColor unreadAccent() const { return QColor::fromRgba(m_values.unreadAccent); }
    QColor scrim() const { return QColor::fromRgba(m_values.scrim); }

private:
    explicit FluentColors(const Values &values) : m_values(values) { }

    const Values m_values;
};

} // namespace vesk
