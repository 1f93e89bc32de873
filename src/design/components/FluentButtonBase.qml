import QtQuick
import Vesk.Design

// What buttons and icon buttons share: the fills of the four appearances, and the rule that a
// button without `pressAction` is disabled.
FluentPressable {
    id: root

    property var pressAction: null
    property int appearance: FluentButtonAppearance.Secondary

    enabled: root.pressAction !== null
    tapAction: root.pressAction
    borderRadius: 6
    restBackground: root.appearance === FluentButtonAppearance.Primary ? FluentTheme.colors.brandBackground
        : root.appearance === FluentButtonAppearance.Secondary ? FluentTheme.colors.background1
        : FluentTheme.colors.subtleBackground
    hoverBackground: root.appearance === FluentButtonAppearance.Primary ? FluentTheme.colors.brandBackgroundHover
        : root.appearance === FluentButtonAppearance.Transparent ? FluentTheme.colors.subtleBackground
        : FluentTheme.colors.subtleBackgroundHover
    pressedBackground: root.appearance === FluentButtonAppearance.Primary ? FluentTheme.colors.brandBackgroundPressed
        : FluentTheme.colors.subtleBackgroundPressed
    borderWidth: root.appearance === FluentButtonAppearance.Secondary ? 1 : 0
}
