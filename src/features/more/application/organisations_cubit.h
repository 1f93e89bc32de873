/*
 * Declares the holder through which QML starts a load of the organisation names and follows it in
 * `state`.
 */
#pragma once

#include "features/more/application/organisations_state.h"

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace vesk {

class OrganisationsRepository;

// The organisation names' state holder over one repository.
class OrganisationsCubit : public Cubit<OrganisationsState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(vesk::OrganisationsState state READ state NOTIFY stateChanged)
public:
    explicit OrganisationsCubit(std::shared_ptr<OrganisationsRepository> repository, QObject *parent = nullptr);

    // Starts the load and returns without waiting; the outcome arrives through `stateChanged`.
    Q_INVOKABLE void load();
    // Completes after the final state is emitted, for callers that await it.
    QCoro::Task<> loadNames();

private:
    std::shared_ptr<OrganisationsRepository> m_repository;
};

} // namespace vesk
