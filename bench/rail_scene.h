#pragma once

#include <QByteArray>
#include <QQmlComponent>
#include <QString>
#include <QUrl>

// The chat page's rail over a holder's conversations (`cubit`, set on the made scene), as the page
// makes it: `width` x 800, the rail placed by `railGeometry`, then `besideRail` (more QML of the
// scene). The component is loaded from text under the name `name`.
inline void loadRailScene(QQmlComponent &component, int width, const QByteArray &railGeometry,
    const QByteArray &besideRail, const QString &name)
{
    component.setData(R"(
        import QtQuick
        import Vesk.Chat
        Item {
            id: root
            property ChatCubit cubit: null
            width: )"
            + QByteArray::number(width) + R"(
            height: 800
            RailSectionModel {
                id: sections
                rows: root.cubit !== null ? root.cubit.conversations : null
                pinnedExpanded: root.cubit !== null && root.cubit.state.pinnedExpanded
                recentExpanded: root.cubit !== null && root.cubit.state.recentExpanded
                hiddenExpanded: root.cubit !== null && root.cubit.state.hiddenExpanded
            }
            ChatRail { )"
            + railGeometry + R"(; cubit: root.cubit; sections: sections }
            )"
            + besideRail + R"(
        })",
        QUrl::fromLocalFile(QStringLiteral("/bench/") + name));
}
