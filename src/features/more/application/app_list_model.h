#pragma once

#include "features/more/data/more_app.h"

#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// Apps as tiles show them: the installed apps of the organisation, or the catalogue's.
class AppListModel : public KeyedListModel<MoreApp> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its state holder")
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PublisherRole, IconRole, RouteRole };
    Q_ENUM(Role)

    using KeyedListModel<MoreApp>::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const MoreApp &app) const override { return app.id; }
    QVariant roleData(const MoreApp &app, int role) const override;
};

} // namespace vesk
