/*
 * Answers what the side panels ask from QML, from the arguments and the chat store, keeping no
 * state of its own. Texts come out in English or French after the localisation passed in, or the
 * process-wide one when that is null.
 */
#include "meeting_panel_rules.h"

#include "core/state/qml_singleton.h"
#include "features/chat/data/chat_store.h"
#include "features/meeting/application/meeting_state.h"
#include "features/meeting/presentation/meeting_wording.h"
#include "l10n/locale_choice.h"

namespace vesk::meeting {

namespace {

const AppL10n &panelL10n(const AppL10n *l10n)
{
    return l10n ? *l10n : LocaleChoice::instance().l10n();
}

} // namespace

MeetingPanelRules *MeetingPanelRules::create(QQmlEngine *, QJSEngine *)
{
    static MeetingPanelRules rules(nullptr);
    return lendToQml(rules);
}

QString MeetingPanelRules::title(AppL10n *l10n, int panel)
{
    const AppL10n &active = panelL10n(l10n);
    // A number that names no panel matches no case and ends at the same empty string as none.
    switch (MeetingSidePanel(panel)) {
    case MeetingSidePanel::chat: return pick(active, "Meeting chat", "Conversation de réunion");
    case MeetingSidePanel::participants: return QStringLiteral("Participants");
    case MeetingSidePanel::apps: return pick(active, "Apps", "Applications");
    case MeetingSidePanel::app: return QStringLiteral("App name");
    case MeetingSidePanel::none: break;
    }
    return {};
}

QString MeetingPanelRules::answerSent(AppL10n *l10n)
{
    return pick(panelL10n(l10n), "Answer sent", "Réponse envoyée");
}

QVariant MeetingPanelRules::conversationFor(bool hasSelected, const Conversation &selected, const QString &channelId)
{
    // Null is returned as a value, so QML sees null and not the undefined an empty QVariant would
    // give.
    if (channelId.isEmpty())
        return QVariant::fromValue(nullptr);
    // The ids must match: a selection left on another channel falls through to the store.
    if (hasSelected && selected.id == channelId)
        return QVariant::fromValue(selected);
    if (const std::optional<Conversation> stored = ChatStore::instance()->find(channelId))
        return QVariant::fromValue(*stored);
    return QVariant::fromValue(nullptr);
}

} // namespace vesk::meeting
