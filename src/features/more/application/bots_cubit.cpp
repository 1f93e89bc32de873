/*
 * Runs the bot operations as coroutines over the repository and publishes their results as states,
 * from which the list model is refilled. QML enters through plain methods that start a coroutine
 * and hear the end of it through a signal or a state. After each wait the holder may be gone, so a
 * lifetime guard is checked before its members are used. The token lives in the shared characters
 * of the state, so it is wiped before the state holding it is replaced.
 */
#include "features/more/application/bots_cubit.h"

#include "core/api/api_failure.h"
#include "features/more/application/comma_list.h"
#include "features/more/data/bots_repository.h"

#include <QClipboard>
#include <QGuiApplication>
#include <optional>

namespace vesk {

BotsCubit::BotsCubit(std::shared_ptr<BotsRepository> repository, QObject *parent)
    : Cubit<BotsState>(BotsState{}, parent), m_repository(std::move(repository))
{
    // The list follows every emitted state, so the operations below change only the state's bots.
    connect(this, &CubitBase::stateChanged, this, [this] { m_bots.show(state().bots); });
}

BotsCubit::~BotsCubit()
{
    wipeToken();
}

QString BotsCubit::createdName() const
{
    return state().created ? state().created->bot.name : QString();
}

QString BotsCubit::createdToken() const
{
    return state().created ? state().created->token : QString();
}

void BotsCubit::wipeToken() const
{
    // A copy shares the state's characters, so wiping the copy wipes them where they lie.
    std::optional<BotCreated> created = state().created;
    if (created)
        created->wipe();
}

void BotsCubit::load()
{
    loadBots();
}

QCoro::Task<> BotsCubit::loadBots()
{
    // Loading is shown only while there is nothing to list; a reload leaves the listed bots in
    // view without it.
    if (state().bots.isEmpty()) {
        BotsState next = state();
        next.loading = true;
        emitState(next);
    }
    const LifetimeGuard guard(this);
    try {
        const QList<BotItem> bots = co_await m_repository->fetchBots();
        if (!guard.alive())
            co_return;
        BotsState next = state();
        next.bots = bots;
        next.failure = BotsFailure::None;
        next.failureMessage.reset();
        next.loading = false;
        emitState(next);
    } catch (const ApiFailure &failure) {
        if (!guard.alive())
            co_return;
        // The bots stay as they were, so a failed reload shows its message beside the earlier
        // list.
        BotsState next = state();
        next.failure = BotsFailure::Load;
        next.failureMessage = failure.message();
        next.loading = false;
        emitState(next);
    }
}

// Gives true only when the bot was made and the holder still lives to show it; a refusal is put
// into the state and gives false.
QCoro::Task<bool> BotsCubit::create(QString name, QStringList scopes, QStringList features)
{
    const LifetimeGuard guard(this);
    // A catch handler cannot contain co_await, so the failure is kept here and the list is read
    // again after the handler.
    std::optional<ApiFailure> refused;
    try {
        BotCreated created = co_await m_repository->createBot(name, scopes, features);
        if (!guard.alive()) {
            // No state will take this token, so its characters are wiped before the coroutine lets
            // go of them.
            created.wipe();
            co_return false;
        }
        // Must precede the new state: once `created` is replaced, the characters of an earlier
        // token can no longer be reached from here.
        wipeToken();
        BotsState next = state();
        next.bots.prepend(created.bot);
        next.created = created;
        next.failure = BotsFailure::None;
        next.failureMessage.reset();
        emitState(next);
        co_return true;
    } catch (const ApiFailure &failure) {
        refused = failure;
    }
    if (!guard.alive())
        co_return false;
    // An answer without a usable bot or token came after the service may well have made the
    // bot: the list is read again, so a bot that exists shows, and the failure still shows.
    std::optional<QList<BotItem>> reread;
    if (refused->kind() == ApiFailureKind::malformed) {
        try {
            reread = co_await m_repository->fetchBots();
        } catch (const ApiFailure &) {
            // The list stays as it was; the creation's failure is what the member is told.
        }
        if (!guard.alive())
            co_return false;
    }
    // Taken after the second wait, so changes emitted during the reading are kept; without a new
    // list the current bots remain.
    BotsState next = state();
    if (reread)
        next.bots = *reread;
    next.failure = BotsFailure::Create;
    next.failureMessage = refused->message();
    emitState(next);
    co_return false;
}

// False means either that the service did not revoke the bot or that the holder went away during
// the wait, so a caller has to check its own guard to tell them apart.
QCoro::Task<bool> BotsCubit::revoke(QString id)
{
    const LifetimeGuard guard(this);
    const bool revoked = co_await m_repository->revokeBot(id);
    if (!guard.alive())
        co_return false;
    if (revoked) {
        BotsState next = state();
        // Removes every row with this identifier, including repeated ones.
        next.bots.removeIf([&](const BotItem &bot) { return bot.id == id; });
        next.failure = BotsFailure::None;
        next.failureMessage.reset();
        emitState(next);
    }
    co_return revoked;
}

void BotsCubit::createFromForm(const QString &name, const QString &scopes, const QString &features)
{
    createAndTell(name.trimmed(), commaList(scopes), commaList(features));
}

QCoro::Task<> BotsCubit::createAndTell(QString name, QStringList scopes, QStringList features)
{
    const LifetimeGuard guard(this);
    const bool created = co_await create(name, scopes, features);
    if (created && guard.alive())
        emit botCreated();
}

void BotsCubit::revokeBot(const QString &id)
{
    revokeAndTell(id);
}

QCoro::Task<> BotsCubit::revokeAndTell(QString id)
{
    const LifetimeGuard guard(this);
    const bool revoked = co_await revoke(id);
    if (!revoked && guard.alive()) {
        // Counted before the signal, which is also the property's notifier, so a binding that
        // reads the count on it sees the new value.
        ++m_refusedRevocations;
        emit revocationRefused();
    }
}

void BotsCubit::oublierLeJeton()
{
    if (!state().created)
        return;
    // Wiped while the state still holds the token; after the reset there would be nothing left to
    // wipe through.
    wipeToken();
    BotsState next = state();
    next.created.reset();
    emitState(next);
}

void BotsCubit::copyToken() const
{
    if (!state().created)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(state().created->token);
}

void BotsCubit::close()
{
    // Has to run before the base class closes, while the state without the token can still be
    // emitted.
    oublierLeJeton();
    wipeToken(); // once closed nothing is emitted: what the state still holds is wiped here
    CubitBase::close();
}

} // namespace vesk
