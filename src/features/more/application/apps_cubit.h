#pragma once

#include "features/more/application/app_catalogue.h"
#include "features/more/application/app_list_model.h"
#include "features/more/application/apps_state.h"

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace vesk {

class AppsRepository;

// The apps view's state holder over one repository, chosen when the view is made.
class AppsCubit : public Cubit<AppsState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(vesk::AppsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::AppListModel *apps READ apps CONSTANT)
    Q_PROPERTY(bool canBrowse READ canBrowse CONSTANT)
    Q_PROPERTY(vesk::AppCatalogue *catalogue READ catalogue CONSTANT)
public:
    explicit AppsCubit(std::shared_ptr<AppsRepository> repository, QObject *parent = nullptr);

    AppListModel *apps() { return &m_apps; }
    // Browsing is offered only with a catalogue to browse.
    bool canBrowse() const;
    // The repository's catalogue against the process's store of installed apps.
    AppCatalogue *catalogue() { return &m_catalogue; }

    Q_INVOKABLE void load();
    QCoro::Task<> loadApps();

private:
    std::shared_ptr<AppsRepository> m_repository;
    AppListModel m_apps;
    AppCatalogue m_catalogue;
};

} // namespace vesk
