/*
 * Exposes each poll's fields to QML by role, with the vote total asked of the poll and the options
 * built on request.
 */
#include "features/chat/presentation/dialogs/poll_list_model.h"

namespace vesk {

QHash<int, QByteArray> PollListModel::roleNames() const
{
    return {{IdRole, "pollId"}, {QuestionRole, "question"}, {ClosedRole, "closed"}, {MineRole, "mine"},
        {MultiChoiceRole, "multiChoice"}, {TotalVotesRole, "totalVotes"}, {OptionsRole, "options"}};
}

QVariant PollListModel::roleData(const Poll &row, int role) const
{
    switch (role) {
    case IdRole: return row.id;
    case QuestionRole: return row.question;
    case ClosedRole: return row.closed;
    case MineRole: return row.mine;
    case MultiChoiceRole: return row.multiChoice;
    case TotalVotesRole: return row.totalVotes();
    // Options become a list of maps that QML can read directly. `voted` is worked out from the
    // member's votes: with votes [b], only option b has it true.
    case OptionsRole: {
        QVariantList options;
        for (const PollOption &option : row.options)
            options.append(QVariantMap{{QStringLiteral("id"), option.id}, {QStringLiteral("label"), option.label},
                {QStringLiteral("voteCount"), option.voteCount},
                {QStringLiteral("voted"), row.myVotes.contains(option.id)}});
        return options;
    }
    // An unknown role gives an invalid QVariant.
    default: return {};
    }
}

} // namespace vesk
