#pragma once

#include "features/common/data/dnd_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class Session;

// The durations offered for do-not-disturb, in this order.
enum class DndDuree { trenteMinutes, uneHeure, deuxHeures, jusquADemain };

// The end of a do-not-disturb period started at `now`; "until tomorrow" is 08:00 of the next day.
QDateTime dndEcheance(DndDuree duree, const QDateTime &now);

// The member's do-not-disturb period: started and lifted at once and put back when the service
// refuses, and read again from the service on every change of a member session.
class DndRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(bool actif READ actif NOTIFY changed)
public:
    explicit DndRegistry(DndRepository &repository, QObject *parent = nullptr);

    // A period whose end is past reads as inactive.
    DndStatus etat() const;
    bool actif() const { return etat().active; }

    QCoro::Task<bool> activer(DndDuree duree);
    QCoro::Task<bool> lever();
    QCoro::Task<> relire();
    // Reads now when a member session is open, and again each time one opens (sign-in,
    // renewal, restoration): never before the session has a usable token.
    void suivreLeSilence(Session &session);
    void reset();

signals:
    void changed();

private:
    void relireSiPossible(Session &session);
    void poser(const DndStatus &status);

    DndRepository &m_repository;
    DndStatus m_status;
};

} // namespace vesk
