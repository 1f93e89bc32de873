#pragma once

#include "features/more/application/bot_list_model.h"
#include "features/more/application/bots_state.h"

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace vesk {

class BotsRepository;

// The Integrations page's state holder: lists, creates and revokes the workspace's bots. The
// token of a new bot stays in the state only until `oublierLeJeton`, which wipes its characters;
// closing or destroying the holder wipes it too.
class BotsCubit : public Cubit<BotsState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(vesk::BotsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::BotListModel *bots READ bots CONSTANT)
    Q_PROPERTY(QString createdName READ createdName NOTIFY stateChanged)
    Q_PROPERTY(QString createdToken READ createdToken NOTIFY stateChanged)
    // How many revocations did not go through while the holder lived (the page tells each).
    Q_PROPERTY(int refusedRevocations READ refusedRevocations NOTIFY revocationRefused)
public:
    explicit BotsCubit(std::shared_ptr<BotsRepository> repository, QObject *parent = nullptr);
    ~BotsCubit() override;

    BotListModel *bots() { return &m_bots; }
    QString createdName() const;
    QString createdToken() const;
    int refusedRevocations() const { return m_refusedRevocations; }

    Q_INVOKABLE void load();
    // The creation dialog's fields as typed: the name is trimmed, the lists read by `commaList`.
    // `botCreated` follows a creation that went through.
    Q_INVOKABLE void createFromForm(const QString &name, const QString &scopes, const QString &features);
    // `revocationRefused` follows a revocation that did not go through.
    Q_INVOKABLE void revokeBot(const QString &id);
    Q_INVOKABLE void oublierLeJeton();
    // Puts the new bot's token on the clipboard, from here: the page never handles it.
    Q_INVOKABLE void copyToken() const;
    void close() override;

    QCoro::Task<> loadBots();
    QCoro::Task<bool> create(QString name, QStringList scopes, QStringList features);
    QCoro::Task<bool> revoke(QString id);

signals:
    void botCreated();
    void revocationRefused();

private:
    QCoro::Task<> createAndTell(QString name, QStringList scopes, QStringList features);
    QCoro::Task<> revokeAndTell(QString id);
    // Wipes the token the state holds, if any, in place.
    void wipeToken() const;

    std::shared_ptr<BotsRepository> m_repository;
    BotListModel m_bots;
    int m_refusedRevocations = 0;
};

} // namespace vesk
