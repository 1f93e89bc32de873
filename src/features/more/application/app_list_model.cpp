/*
 * Names the roles under which QML delegates read an app and picks the matching field for a role.
 */
#include "features/more/application/app_list_model.h"

namespace vesk {

QHash<int, QByteArray> AppListModel::roleNames() const
{
    return {{IdRole, "appId"}, {NameRole, "appName"}, {PublisherRole, "publisher"}, {IconRole, "glyph"},
        {RouteRole, "route"}};
}

QVariant AppListModel::roleData(const MoreApp &app, int role) const
{
    switch (role) {
    case IdRole: return app.id;
    case NameRole: return app.name;
    case PublisherRole: return app.publisher;
    case IconRole: return app.icon;
    // An app without a route reads as an empty string.
    case RouteRole: return app.route.value_or(QString());
    default: return {};
    }
}

} // namespace vesk
