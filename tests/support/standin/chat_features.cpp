// Threads, polls, scheduled messages, drafts and the composer's helpers (custom emojis, slash
// commands, mentions, shared items) of the chat endpoints.
#include "chat_endpoints.h"
#include "chat_wire.h"
#include "identity_endpoints.h"
#include "sample_images.h"

#include <QRegularExpression>
#include <algorithm>

namespace vesk::standin {

using namespace wire;

// Builds what one viewer sees of a thread by scanning the whole channel, so the reply count and
// last activity are never stored and cannot go stale. Only the name and the members' levels come
// from the stored state, and value() gives an empty state for a thread that nobody has named or
// set a level for.
QJsonObject ChatEndpoints::threadJson(const ChatChannel &channel, const QString &rootId, const QString &viewer) const
{
    const ChatThreadState state = channel.threads.value(rootId);
    int replies = 0;
    bool involved = false;
    // Starts out invalid, which QDateTime orders before every valid time, so the first max() takes
    // the message's own time.
    QDateTime last;
    for (const ChatMessageRecord &message : channel.messages) {
        // The root makes its author involved and gives the activity a starting time, but it is not
        // counted as a reply. It counts here even when it is deleted, while deleted replies are
        // skipped below.
        if (message.id == rootId) {
            involved = involved || message.authorId == viewer;
            last = std::max(last, message.createdAt);
        }
        if (message.threadRootId != rootId || message.deleted)
            continue;
        ++replies;
        involved = involved || message.authorId == viewer;
        last = std::max(last, message.createdAt);
    }
    const int level = state.levels.value(viewer, 0);
    return QJsonObject{{QStringLiteral("rootId"), rootId}, {QStringLiteral("channelId"), channel.id},
        {QStringLiteral("name"), state.name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(state.name)},
        {QStringLiteral("numReplies"), replies}, {QStringLiteral("notificationLevel"), level},
        {QStringLiteral("lastActivity"), instantOrNull(last)},
        {QStringLiteral("subscribed"), level == 1 || level == 2 || (level == 0 && involved)}};
}

// Turns the votes, which are stored as voter to chosen option ids, round into voters per option.
// Each voter is looked at once per option, so an id repeated within one ballot still counts once.
QJsonObject ChatEndpoints::pollJson(const ChatPoll &poll, const QString &viewer) const
{
    QJsonArray options;
    for (const auto &[id, label] : poll.options) {
        QStringList voters;
        for (auto vote = poll.votes.cbegin(); vote != poll.votes.cend(); ++vote) {
            if (vote->contains(id))
                voters.append(vote.key());
        }
        // Sorted so that the order of the ids does not depend on how the votes are stored.
        voters.sort();
        QJsonObject option{
            {QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("voteCount"), voters.size()}};
        // An anonymous poll still gives its counts but leaves the voterIds key out altogether. The
        // viewer's own choices stay visible in myVotes.
        if (!poll.anonymous)
            option.insert(QStringLiteral("voterIds"), QJsonArray::fromStringList(voters));
        options.append(option);
    }
    return QJsonObject{{QStringLiteral("id"), poll.id}, {QStringLiteral("channelId"), poll.channelId},
        {QStringLiteral("messageId"), poll.messageId}, {QStringLiteral("authorId"), poll.authorId},
        {QStringLiteral("question"), poll.question}, {QStringLiteral("options"), options},
        {QStringLiteral("multiChoice"), poll.multiChoice}, {QStringLiteral("anonymous"), poll.anonymous},
        {QStringLiteral("createdAt"), instant(poll.createdAt)},
        {QStringLiteral("closedAt"), instantOrNull(poll.closedAt)},
        {QStringLiteral("myVotes"), QJsonArray::fromStringList(poll.votes.value(viewer))}};
}

// Registers the thread and poll routes. The handlers run after this method has returned, so they
// capture the local helper lambdas by value; capturing them by reference would leave them
// dangling.
void ChatEndpoints::registerThreadsAndPolls()
{
    // Finds the message of the path and refuses it when it is itself a reply, which keeps threads
    // one level deep. On null the caller must return *failure; otherwise *found is the channel
    // that holds the root.
    const auto rootOf = [this](const Request &request, const QString &user, ChatChannel **found, Reply *failure) {
        ChatMessageRecord *root = messageFor(request, user, found, failure);
        if (root && !root->threadRootId.isEmpty()) {
            *failure = badRequest(QStringLiteral("not_a_thread_root"), QStringLiteral("Replies have no thread"));
            // The cast gives both returns the same type, which the deduced return type of the
            // lambda needs.
            return static_cast<ChatMessageRecord *>(nullptr);
        }
        return root;
    };
    on("GET", QStringLiteral("/channels/:c/messages/:m/thread"),
        [this, rootOf](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *found = nullptr;
            const ChatMessageRecord *root = rootOf(request, user, &found, &failure);
            if (!root)
                return failure;
            QJsonArray replies;
            // Replies lie in the channel's own message list, so they come out in the order in
            // which they are stored there.
            for (const ChatMessageRecord &message : found->messages) {
                if (message.threadRootId == root->id && !message.deleted)
                    replies.append(messageJson(message));
            }
            return Reply::json(QJsonObject{{QStringLiteral("root"), messageJson(*root)},
                {QStringLiteral("thread"), threadJson(*found, root->id, user)}, {QStringLiteral("messages"), replies}});
        });
    on("POST", QStringLiteral("/channels/:c/messages/:m/thread/messages"),
        [this, rootOf](const Request &request, const QString &user) {
            // A reply is a send: the same interceptor sees it.
            const std::function<Reply()> send = [&] {
                return idempotent(request, user, [&] {
                    Reply failure;
                    ChatChannel *found = nullptr;
                    const ChatMessageRecord *root = rootOf(request, user, &found, &failure);
                    return root ? sendInto(*found, request, user, root->id) : failure;
                });
            };
            return sendInterceptor ? sendInterceptor(request, send) : send();
        });
    on("PUT", QStringLiteral("/channels/:c/threads/:m"), [this, rootOf](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *found = nullptr;
        const ChatMessageRecord *root = rootOf(request, user, &found, &failure);
        QJsonObject body;
        if (!root || !bodyObject(request, &body, &failure))
            return failure;
        const QJsonValue name = body.value(QStringLiteral("name"));
        // Null is accepted and clears the name, since its toString() is empty and threadJson
        // reports an empty name as null. A missing key is undefined, not null, and is refused.
        if (!name.isString() && !name.isNull())
            return badRequest(QStringLiteral("invalid_name"), QStringLiteral("\"name\" must be a text"));
        // The limit applies to the trimmed text, which is also what gets stored: 100 letters with
        // blanks around them pass. A name of blanks alone clears it, like null.
        if (name.toString().trimmed().size() > 100)
            return badRequest(QStringLiteral("name_too_long"), QStringLiteral("A name holds at most 100 characters"));
        found->threads[root->id].name = name.toString().trimmed();
        return Reply::json(threadJson(*found, root->id, user));
    });
    on("POST", QStringLiteral("/channels/:c/threads/:m/notify"),
        [this, rootOf](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *found = nullptr;
            const ChatMessageRecord *root = rootOf(request, user, &found, &failure);
            QJsonObject body;
            if (!root || !bodyObject(request, &body, &failure))
                return failure;
            const QJsonValue level = body.value(QStringLiteral("level"));
            // JSON numbers are doubles, so the value is compared with its whole part. For 1.5
            // toInteger() falls back to 0, which differs from 1.5, and the request is refused; 2.0
            // passes as 2.
            if (!level.isDouble() || level.toDouble() != double(level.toInteger()) || level.toInteger() < 0
                || level.toInteger() > 3)
                return badRequest(QStringLiteral("invalid_level"), QStringLiteral("level is 0, 1, 2 or 3"));
            // The level is kept per member, so one member's choice leaves the others' untouched.
            // The subscript creates the thread's state on first use.
            found->threads[root->id].levels.insert(user, int(level.toInteger()));
            return Reply::json(threadJson(*found, root->id, user));
        });
    // Collects the channel's threads from their replies: a message becomes a root once a live
    // reply names it, and the thread drops out when its last reply is deleted. Each root costs
    // another full scan in threadJson. The result has no defined order, so callers pass it on to
    // newestFirst.
    const auto threadsOf = [this](const ChatChannel &found, const QString &user, bool subscribedOnly) {
        QList<QJsonObject> threads;
        // A set, because each of a thread's replies names the same root and the thread should be
        // listed once.
        QSet<QString> roots;
        for (const ChatMessageRecord &message : found.messages) {
            if (!message.threadRootId.isEmpty() && !message.deleted)
                roots.insert(message.threadRootId);
        }
        for (const QString &root : roots) {
            const QJsonObject thread = threadJson(found, root, user);
            if (!subscribedOnly || thread.value(QStringLiteral("subscribed")).toBool())
                threads.append(thread);
        }
        return threads;
    };
    // Takes the list by value and sorts that copy. The times are compared as text, which holds
    // only while instantOrNull writes them in a form whose text order is also time order.
    const auto newestFirst = [](QList<QJsonObject> threads) {
        std::stable_sort(threads.begin(), threads.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("lastActivity")).toString()
                > b.value(QStringLiteral("lastActivity")).toString();
        });
        QJsonArray list;
        for (const QJsonObject &thread : threads)
            list.append(thread);
        return list;
    };
    on("GET", QStringLiteral("/channels/:c/threads/recent"),
        [this, threadsOf, newestFirst](const Request &request, const QString &user) {
            Reply failure;
            const ChatChannel *found = channelFor(request, user, &failure);
            return found ? Reply::json(newestFirst(threadsOf(*found, user, false))) : failure;
        });
    on("GET", QStringLiteral("/me/vesk/subscribed-threads"),
        [this, threadsOf, newestFirst](const Request &, const QString &user) {
            QList<QJsonObject> threads;
            // Threads of all the member's channels are gathered first and sorted once at the end,
            // so that they mix by activity instead of being grouped by channel. Channels the user
            // is not in are passed over.
            for (const auto &[id, entry] : channels) {
                if (entry.member(user))
                    threads.append(threadsOf(entry, user, true));
            }
            return Reply::json(newestFirst(threads));
        });

    on("GET", QStringLiteral("/channels/:c/polls"), [this](const Request &request, const QString &user) {
        // target() answers with five parts, bound here by position, so the names must keep this
        // order. The last argument says what the route needs; when ok is false, failure is the
        // reply to send.
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        QJsonArray list;
        for (const auto &[id, poll] : polls) {
            if (poll.channelId == found->id)
                list.prepend(pollJson(poll, user));
        }
        return Reply::json(list);
    });
    on("POST", QStringLiteral("/channels/:c/polls"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::ChannelAndBody);
        if (!ok)
            return failure;
        // A reply with status 0 means that nothing was refused; any other status is returned to
        // the client as it is.
        if (const Reply refused = refuseWriting(*found, user); refused.status != 0)
            return refused;
        const QString question = body.value(QStringLiteral("question")).toString().trimmed();
        if (question.isEmpty())
            return badRequest(QStringLiteral("empty_question"), QStringLiteral("A poll needs a question"));
        const QJsonValue options = body.value(QStringLiteral("options"));
        const QStringList labels = strings(options);
        // Labels are judged after trimming, as they are stored, so a choice made of blanks alone
        // refuses the whole poll. Two equal labels are allowed, since each option gets its own id
        // and votes refer to ids.
        if (!isStringList(options) || labels.size() < 2 || labels.size() > 10
            || std::any_of(
                labels.begin(), labels.end(), [](const QString &label) { return label.trimmed().isEmpty(); }))
            return badRequest(QStringLiteral("invalid_options"), QStringLiteral("A poll has 2 to 10 choices"));
        ChatPoll poll;
        poll.id = newId(QStringLiteral("poll"));
        poll.channelId = found->id;
        poll.authorId = user;
        poll.question = question;
        for (const QString &label : labels)
            poll.options.append({newId(QStringLiteral("opt")), label.trimmed()});
        poll.multiChoice = body.value(QStringLiteral("multiChoice")).toBool();
        poll.anonymous = body.value(QStringLiteral("anonymous")).toBool();
        poll.createdAt = now();
        // The order matters: the message needs the poll's id, and the poll needs the id of the
        // message that was posted. The poll is stored only once it has both, and deleting it later
        // relies on messageId to find the message.
        poll.messageId = post(*found, user, question, QStringLiteral("POLL"), {{QStringLiteral("pollId"), poll.id}}).id;
        polls[poll.id] = poll;
        return Reply::json(pollJson(poll, user), 201);
    });

    // The poll of the path when the member sees its channel.
    const auto pollFor = [this](const Request &request, const QString &user, Reply *failure) -> ChatPoll * {
        const auto found = polls.find(request.params.value(QStringLiteral("p")));
        const ChatChannel *home = found == polls.end() ? nullptr : channel(found->second.channelId);
        if (!home || !home->member(user)) {
            *failure = notFound(QStringLiteral("poll_not_found"), QStringLiteral("No such poll"));
            return nullptr;
        }
        return &found->second;
    };
    // True for the poll's author and for managers of its channel. Call it only after pollFor has
    // succeeded: that proves the user is a member, and member(user) is dereferenced here without a
    // test.
    const auto mayManage = [this](const ChatPoll &poll, const QString &user) {
        const ChatChannel *home = channel(poll.channelId);
        return poll.authorId == user || (home && isManager(home->member(user)->role));
    };
    on("POST", QStringLiteral("/polls/:p/vote"), [this, pollFor](const Request &request, const QString &user) {
        Reply failure;
        ChatPoll *poll = pollFor(request, user, &failure);
        QJsonObject body;
        if (!poll || !bodyObject(request, &body, &failure))
            return failure;
        // The closing time doubles as the closed flag: a poll is open as long as closedAt is
        // invalid.
        if (poll->closedAt.isValid())
            return conflict(QStringLiteral("poll_closed"), QStringLiteral("This poll is closed"));
        const QJsonValue chosen = body.value(QStringLiteral("optionIds"));
        const QStringList ids = strings(chosen);
        if (!isStringList(chosen) || ids.isEmpty())
            return badRequest(QStringLiteral("invalid_options"), QStringLiteral("Choose at least one option"));
        if (!poll->multiChoice && ids.size() > 1)
            return badRequest(QStringLiteral("single_choice"), QStringLiteral("This poll takes one choice"));
        // Every id is checked before anything is stored, so one unknown option leaves the member's
        // earlier vote as it was.
        for (const QString &id : ids) {
            if (std::none_of(
                    poll->options.begin(), poll->options.end(), [&](const auto &option) { return option.first == id; }))
                return badRequest(QStringLiteral("unknown_option"), QStringLiteral("No such option"));
        }
        // Replaces the whole ballot instead of adding to it. Someone who chose A and B and now
        // sends only C ends up with C alone.
        poll->votes.insert(user, ids);
        return Reply::json(pollJson(*poll, user));
    });
    on("DELETE", QStringLiteral("/polls/:p/vote"), [pollFor](const Request &request, const QString &user) {
        Reply failure;
        ChatPoll *poll = pollFor(request, user, &failure);
        if (!poll)
            return failure;
        if (poll->closedAt.isValid())
            return conflict(QStringLiteral("poll_closed"), QStringLiteral("This poll is closed"));
        // Withdrawing without having voted changes nothing and gets the same 204.
        poll->votes.remove(user);
        return Reply::empty(204);
    });
    on("POST", QStringLiteral("/polls/:p/close"),
        [this, pollFor, mayManage](const Request &request, const QString &user) {
            Reply failure;
            ChatPoll *poll = pollFor(request, user, &failure);
            if (!poll)
                return failure;
            if (!mayManage(*poll, user))
                return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only its author can close a poll"));
            // Closing a closed poll succeeds but keeps the first closing time.
            if (!poll->closedAt.isValid())
                poll->closedAt = now();
            return Reply::json(pollJson(*poll, user));
        });
    on("DELETE", QStringLiteral("/polls/:p"), [this, pollFor, mayManage](const Request &request, const QString &user) {
        Reply failure;
        ChatPoll *poll = pollFor(request, user, &failure);
        if (!poll)
            return failure;
        if (!mayManage(*poll, user))
            return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only its author can delete a poll"));
        ChatChannel *home = channel(poll->channelId);
        // The poll's message stays in the channel as a deleted, empty record, and members are told
        // of it once. If it was already deleted, no second event goes out. home cannot be null
        // here, because pollFor has found the channel.
        if (ChatMessageRecord *message = home->message(poll->messageId); message && !message->deleted) {
            message->deleted = true;
            message->body.clear();
            publish(*home, QStringLiteral("MESSAGE_DELETED"),
                QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("id"), message->id}});
        }
        // Comes last because poll points into this container and must not be used after the erase.
        polls.erase(poll->id);
        return Reply::empty(204);
    });
}

void ChatEndpoints::registerScheduledAndDrafts()
{
    const auto scheduledJson = [](const ChatScheduled &entry) {
        return QJsonObject{{QStringLiteral("id"), entry.id}, {QStringLiteral("channelId"), entry.channelId},
            {QStringLiteral("body"), entry.body}, {QStringLiteral("scheduledFor"), instant(entry.scheduledFor)},
            {QStringLiteral("createdAt"), instant(entry.createdAt)},
            {QStringLiteral("dispatchedAt"), instantOrNull(entry.dispatchedAt)},
            {QStringLiteral("cancelledAt"), instantOrNull(entry.cancelledAt)},
            {QStringLiteral("lastError"), entry.lastError.isEmpty() ? QJsonValue() : QJsonValue(entry.lastError)}};
    };
    on("GET", QStringLiteral("/me/vesk/scheduled-messages"),
        [this, scheduledJson](const Request &, const QString &user) {
            QList<ChatScheduled> pending;
            for (const ChatScheduled &entry : std::as_const(scheduled)) {
                // A message that failed to go out has neither time set, so it is listed here too,
                // with its lastError.
                if (entry.authorId == user && !entry.dispatchedAt.isValid() && !entry.cancelledAt.isValid())
                    pending.append(entry);
            }
            // Soonest first; messages due at the same moment keep the order in which they were
            // scheduled.
            std::stable_sort(pending.begin(), pending.end(),
                [](const ChatScheduled &a, const ChatScheduled &b) { return a.scheduledFor < b.scheduledFor; });
            QJsonArray list;
            for (const ChatScheduled &entry : pending)
                list.append(scheduledJson(entry));
            return Reply::json(list);
        });
    on("POST", QStringLiteral("/channels/:c/scheduled-messages"),
        [this, scheduledJson](const Request &request, const QString &user) {
            auto [ok, found, message, body, failure] = target(request, user, Need::ChannelAndBody);
            if (!ok)
                return failure;
            const QString text = body.value(QStringLiteral("body")).toString();
            // Trimming serves only this test; the text is stored with its blanks. The length below
            // counts UTF-16 units, so an emoji outside the basic plane takes two of the 8000.
            if (text.trimmed().isEmpty())
                return badRequest(QStringLiteral("empty_message"), QStringLiteral("A message needs text"));
            if (text.size() > 8000)
                return badRequest(QStringLiteral("message_too_long"), QStringLiteral("At most 8000 characters"));
            const QDateTime at = readInstant(body.value(QStringLiteral("scheduledFor")));
            if (!at.isValid())
                return badRequest(
                    QStringLiteral("invalid_scheduled_for"), QStringLiteral("An ISO-8601 instant is needed"));
            // The time must lie strictly ahead; the current instant is refused as well. Whether
            // the author may write in the channel is decided in dispatchDue, when the message
            // falls due.
            if (at <= now())
                return badRequest(QStringLiteral("scheduled_in_past"), QStringLiteral("Pick a time ahead"));
            ChatScheduled entry;
            entry.id = newId(QStringLiteral("sch"));
            entry.channelId = found->id;
            entry.authorId = user;
            entry.body = text;
            entry.scheduledFor = at;
            entry.createdAt = now();
            scheduled.append(entry);
            // The new entry may be due before the one the timer waits for, so the timer is set
            // anew after the append.
            planDispatch();
            return Reply::json(scheduledJson(entry), 201);
        });
    // The member's own scheduled message of the path, or the answer that refuses it.
    const auto ownScheduled = [this](const Request &request, const QString &user, Reply *failure) -> ChatScheduled * {
        for (ChatScheduled &entry : scheduled) {
            if (entry.id != request.params.value(QStringLiteral("s")) || entry.authorId != user
                || entry.cancelledAt.isValid())
                continue;
            if (entry.dispatchedAt.isValid()) {
                *failure = conflict(QStringLiteral("already_dispatched"), QStringLiteral("This message was sent"));
                return nullptr;
            }
            return &entry;
        }
        *failure = notFound(QStringLiteral("scheduled_not_found"), QStringLiteral("No such scheduled message"));
        return nullptr;
    };
    on("PATCH", QStringLiteral("/scheduled-messages/:s"),
        [ownScheduled, scheduledJson](const Request &request, const QString &user) {
            Reply failure;
            ChatScheduled *entry = ownScheduled(request, user, &failure);
            QJsonObject body;
            if (!entry || !bodyObject(request, &body, &failure))
                return failure;
            const QString text = body.value(QStringLiteral("body")).toString();
            if (text.trimmed().isEmpty())
                return badRequest(QStringLiteral("empty_message"), QStringLiteral("A message needs text"));
            // The due time stays the same, so the timer needs no new plan.
            entry->body = text;
            return Reply::json(scheduledJson(*entry));
        });
    on("DELETE", QStringLiteral("/scheduled-messages/:s"), [ownScheduled](const Request &request, const QString &user) {
        Reply failure;
        ChatScheduled *entry = ownScheduled(request, user, &failure);
        if (!entry)
            return failure;
        // The entry is only marked, not removed. The timer may still run for it; dispatchDue then
        // skips it and plans the next one.
        entry->cancelledAt = now();
        return Reply::empty(204);
    });

    const auto draftJson = [](const QString &channelId, const std::pair<QString, QDateTime> &draft) {
        return QJsonObject{{QStringLiteral("channelId"), channelId}, {QStringLiteral("body"), draft.first},
            {QStringLiteral("updatedAt"), instant(draft.second)}};
    };
    on("GET", QStringLiteral("/channels/:c/draft"), [this, draftJson](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        // Having no draft is not an error: the answer holds the channelId alone, without body or
        // updatedAt.
        if (!found->drafts.contains(user))
            return Reply::json(QJsonObject{{QStringLiteral("channelId"), found->id}});
        return Reply::json(draftJson(found->id, found->drafts.value(user)));
    });
    on("PUT", QStringLiteral("/channels/:c/draft"), [this, draftJson](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::ChannelAndBody);
        if (!ok)
            return failure;
        const QJsonValue text = body.value(QStringLiteral("body"));
        // Only the type is checked, so an empty text is kept as a draft; removing one takes the
        // DELETE route.
        if (!text.isString())
            return badRequest(QStringLiteral("invalid_body"), QStringLiteral("\"body\" must be a text"));
        if (text.toString().size() > 8000)
            return badRequest(
                QStringLiteral("draft_too_long"), QStringLiteral("A draft holds at most 8000 characters"));
        // Each member has one draft per channel, and a later PUT replaces both its text and its
        // time.
        found->drafts.insert(user, {text.toString(), now()});
        return Reply::json(draftJson(found->id, found->drafts.value(user)));
    });
    on("DELETE", QStringLiteral("/channels/:c/draft"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        found->drafts.remove(user);
        return Reply::empty(204);
    });
    on("GET", QStringLiteral("/me/drafts"), [this, draftJson](const Request &, const QString &user) {
        QList<QJsonObject> drafts;
        for (const auto &[id, entry] : channels) {
            // A draft in a channel that the user is no longer a member of is left out, though it
            // stays stored.
            if (entry.member(user) && entry.drafts.contains(user))
                drafts.append(draftJson(id, entry.drafts.value(user)));
        }
        // Newest first, comparing times as text in the same way as the thread lists do.
        std::stable_sort(drafts.begin(), drafts.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("updatedAt")).toString() > b.value(QStringLiteral("updatedAt")).toString();
        });
        QJsonArray list;
        for (const QJsonObject &draft : drafts)
            list.append(draft);
        return Reply::json(list);
    });
}

// Sets the timer for the earliest message that can still go out, or leaves it stopped when there
// is none. It has to run again whenever an earlier message may have been added or a due one was
// handled.
void ChatEndpoints::planDispatch()
{
    QDateTime next;
    for (const ChatScheduled &entry : std::as_const(scheduled)) {
        // Failed messages must be left out: their time has passed, so they would give a wait of 0
        // each time and the timer would fire without end.
        if (!entry.dispatchedAt.isValid() && !entry.cancelledAt.isValid() && entry.lastError.isEmpty()
            && (!next.isValid() || entry.scheduledFor < next))
            next = entry.scheduledFor;
    }
    m_dispatch.stop();
    // An overdue message gives a negative distance, raised to 0. Long waits are cut to an hour,
    // which also keeps the cast to int from overflowing. A message due in 5 hours is 18000000 ms
    // away, so the timer gets 3600000; a run then finds nothing due and plans again.
    if (next.isValid())
        m_dispatch.start(int(std::clamp<qint64>(now().msecsTo(next), 0, 3600 * 1000)));
}

// Sends each message that has fallen due, at most once, since success sets dispatchedAt and
// failure sets lastError, and both exclude it from later runs. The list is walked by reference, so
// nothing called in the loop may add to it or remove from it.
void ChatEndpoints::dispatchDue()
{
    for (ChatScheduled &entry : scheduled) {
        if (entry.dispatchedAt.isValid() || entry.cancelledAt.isValid() || !entry.lastError.isEmpty()
            || entry.scheduledFor > now())
            continue;
        // The channel and the membership are looked up now, because both can have changed since
        // the message was scheduled.
        ChatChannel *target = channel(entry.channelId);
        QString problem;
        // Membership is tested first, since refuseWriting needs an existing channel. Whatever
        // reason refuseWriting gives, the author is told channel_read_only.
        if (!target || !target->member(entry.authorId))
            problem = QStringLiteral("not_a_member");
        else if (const Reply refused = refuseWriting(*target, entry.authorId); refused.status != 0)
            problem = QStringLiteral("channel_read_only");
        if (problem.isEmpty()) {
            post(*target, entry.authorId, entry.body);
            entry.dispatchedAt = now();
            continue;
        }
        // A failed message stays listed with its error; it is not tried again.
        entry.lastError = problem;
        pushToUser(entry.authorId, "/user/queue/scheduled", QStringLiteral("SCHEDULED_FAILED"),
            QJsonObject{{QStringLiteral("channelId"), entry.channelId},
                {QStringLiteral("scheduledMessageId"), entry.id}, {QStringLiteral("error"), problem}});
    }
    // Needed even when nothing was sent: after a wait cut to an hour, this starts the next one.
    planDispatch();
}

// Registers the routes behind the composer's pickers and commands. As with the other groups, the
// handlers keep their helpers by value, because they run after this method is done.
void ChatEndpoints::registerComposerHelpers()
{
    // The picture is given as an absolute address, since image views load it on their own. Its
    // path must stay in step with the image route registered below.
    const auto emojiJson = [this](const ChatEmoji &emoji) {
        return QJsonObject{{QStringLiteral("id"), emoji.id}, {QStringLiteral("shortcode"), emoji.shortcode},
            {QStringLiteral("imageUrl"),
                m_service.apiBaseUrl().toString() + QStringLiteral("/custom-emojis/%1/image").arg(emoji.id)},
            {QStringLiteral("createdBy"), emoji.createdBy}, {QStringLiteral("createdAt"), instant(emoji.createdAt)}};
    };
    on("GET", QStringLiteral("/custom-emojis"), [this, emojiJson](const Request &, const QString &) {
        QJsonArray list;
        for (const ChatEmoji &emoji : std::as_const(emojis))
            list.append(emojiJson(emoji));
        return Reply::json(list);
    });
    on("POST", QStringLiteral("/custom-emojis"), [this, emojiJson](const Request &request, const QString &user) {
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{2,32}$"));
        const QString shortcode = body.value(QStringLiteral("shortcode")).toString();
        // The pattern allows lower case only, so party_1 passes while Party and the single letter
        // p are refused.
        if (!pattern.match(shortcode).hasMatch())
            return badRequest(QStringLiteral("invalid_shortcode"), QStringLiteral("2 to 32 of a-z, 0-9 and _"));
        if (body.value(QStringLiteral("fileRef")).toString().isEmpty())
            return badRequest(QStringLiteral("invalid_file"), QStringLiteral("An emoji needs a picture"));
        // Shortcodes are unique across all members, not per creator.
        if (std::any_of(
                emojis.begin(), emojis.end(), [&](const ChatEmoji &emoji) { return emoji.shortcode == shortcode; }))
            return conflict(QStringLiteral("shortcode_taken"), QStringLiteral("This shortcode exists"));
        emojis.append(ChatEmoji{
            newId(QStringLiteral("emo")), shortcode, body.value(QStringLiteral("fileRef")).toString(), user, now()});
        return Reply::json(emojiJson(emojis.last()), 201);
    });
    on("DELETE", QStringLiteral("/custom-emojis/:e"), [this](const Request &request, const QString &user) {
        for (qsizetype i = 0; i < emojis.size(); ++i) {
            if (emojis.at(i).id != request.params.value(QStringLiteral("e")))
                continue;
            // An unknown id falls through to the 404 at the end, so this refusal is given only for
            // an emoji that exists.
            if (emojis.at(i).createdBy != user)
                return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only its creator can remove it"));
            // Removing shifts the later entries down, which does no harm because the loop is left
            // at once.
            emojis.removeAt(i);
            return Reply::empty(204);
        }
        return notFound(QStringLiteral("emoji_not_found"), QStringLiteral("No such emoji"));
    });
    // Pictures are loaded by image views that carry no token, like a file server's would be.
    m_service.route("GET", QStringLiteral("/api/v1/custom-emojis/:e/image"), [this](const Request &request) {
        for (const ChatEmoji &emoji : std::as_const(emojis)) {
            // The picture is made from the shortcode; the fileRef given at creation is not read
            // here.
            if (emoji.id == request.params.value(QStringLiteral("e")))
                return Reply::text(sampleImage(emoji.shortcode, 32, 32), 200, "image/png");
        }
        return notFound(QStringLiteral("emoji_not_found"), QStringLiteral("No such emoji"));
    });

    on("GET", QStringLiteral("/channels/:c/slash-commands"), [this](const Request &request, const QString &user) {
        Reply failure;
        // The channel is looked up only to refuse users who may not see it; the list is the same
        // for every channel. A new command needs an entry here, a branch in the POST route and a
        // mention in the text of /help.
        if (!channelFor(request, user, &failure))
            return failure;
        return Reply::json(QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("shrug")},
                                          {QStringLiteral("help"), QStringLiteral("Adds a shrug to your message")}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("me")},
                {QStringLiteral("help"), QStringLiteral("Says what you are doing")}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("topic")},
                {QStringLiteral("help"), QStringLiteral("Renames this channel")}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("help")},
                {QStringLiteral("help"), QStringLiteral("Lists the commands")}}});
    });
    on("POST", QStringLiteral("/channels/:c/slash-commands"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::ChannelAndBody);
        if (!ok)
            return failure;
        // Splits the input into a command name and the rest, which may span several lines because
        // the dot also matches line breaks. "/topic  New name" gives "topic" and "New name";
        // "/Topic" and "/shrug!" do not match and are refused.
        static const QRegularExpression command(
            QStringLiteral("^\\s*/([a-z][a-z0-9_-]*)(?:\\s+(.*))?$"), QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = command.match(body.value(QStringLiteral("input")).toString());
        if (!match.hasMatch())
            return badRequest(QStringLiteral("not_a_command"), QStringLiteral("Commands start with /"));
        const QString name = match.captured(1);
        const QString rest = match.captured(2).trimmed();
        // The kind tells the client what to do with the answer: REWRITE carries the new text under
        // "body", the other kinds carry a notice under "message". Misuse of a known command and
        // unknown names are answered this way too, not as errors.
        const auto outcome = [](const QString &kind, const QString &key, const QString &text) {
            return Reply::json(QJsonObject{{QStringLiteral("kind"), kind}, {key, text}});
        };
        // With "oh well" the shrug follows after a blank; without any text the outer trim removes
        // that leading blank. The message is not posted here, only handed back.
        if (name == QLatin1String("shrug"))
            return outcome(
                QStringLiteral("REWRITE"), QStringLiteral("body"), (rest + QStringLiteral(" ¯\\_(ツ)_/¯")).trimmed());
        if (name == QLatin1String("me")) {
            if (rest.isEmpty())
                return outcome(QStringLiteral("EPHEMERAL"), QStringLiteral("message"),
                    QStringLiteral("Say what you are doing: /me ..."));
            // A user without a name appears under the id. Both texts go into one arg() call, so a
            // "%2" inside the name is not taken for a placeholder. Ada with "waves" gives "_Ada
            // waves_".
            return outcome(QStringLiteral("REWRITE"), QStringLiteral("body"),
                QStringLiteral("_%1 %2_").arg(
                    people.value(user).name().isEmpty() ? user : people.value(user).name(), rest));
        }
        if (name == QLatin1String("topic")) {
            // isNamed() comes first, so an unnamed channel is refused whatever the role. The role
            // test dereferences member(user) and so relies on target() having let only members
            // through.
            if (!found->isNamed() || !isManager(found->member(user)->role))
                return outcome(QStringLiteral("EPHEMERAL"), QStringLiteral("message"),
                    QStringLiteral("Only channel owners can rename a channel."));
            if (rest.isEmpty() || rest.size() > 80)
                return outcome(QStringLiteral("EPHEMERAL"), QStringLiteral("message"),
                    QStringLiteral("Give a name of 1 to 80 characters."));
            // The name is set before the event goes out, so whoever reacts to it reads the new
            // one.
            found->name = rest;
            publish(*found, QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("name")}, {QStringLiteral("name"), rest}});
            return outcome(
                QStringLiteral("ACTION"), QStringLiteral("message"), QStringLiteral("Channel renamed to %1").arg(rest));
        }
        if (name == QLatin1String("help"))
            return outcome(
                QStringLiteral("EPHEMERAL"), QStringLiteral("message"), QStringLiteral("/shrug, /me, /topic, /help"));
        return outcome(
            QStringLiteral("EPHEMERAL"), QStringLiteral("message"), QStringLiteral("Unknown command: /%1").arg(name));
    });

    on("GET", QStringLiteral("/channels/:c/mentions"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        int limit = 0;
        // Without a limit in the query 8 applies; values outside 1 to 50 are refused, not clamped.
        if (!queryNumber(request, QStringLiteral("limit"), 8, 1, 50, &limit))
            return badRequest(QStringLiteral("invalid_limit"), QStringLiteral("limit is 1 to 50"));
        const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
        QJsonArray candidates;
        // Adds one candidate when there is room and the search fits its token or label, ignoring
        // case. Only matches use up room, and whoever is offered first wins: with a limit of 8 and
        // ten matching members, "here" and "everyone" no longer fit.
        const auto offer = [&](const QString &token, const QString &label, const QString &id, const QString &type) {
            if (candidates.size() >= limit)
                return;
            if (!search.isEmpty() && !token.contains(search, Qt::CaseInsensitive)
                && !label.contains(search, Qt::CaseInsensitive))
                return;
            QJsonObject candidate{
                {QStringLiteral("token"), token}, {QStringLiteral("label"), label}, {QStringLiteral("type"), type}};
            // Only members have an id; for the two group mentions the key is left out.
            if (!id.isEmpty())
                candidate.insert(QStringLiteral("id"), id);
            candidates.append(candidate);
        };
        for (const ChatMember &member : found->members) {
            if (member.userId == user)
                continue;
            const ChatPerson person = people.value(member.userId);
            // A guest's name is kept with the membership, other members' names come from people.
            // If neither gives one, the user id below stands in for both token and label.
            const QString label = member.guest ? member.displayName : person.name();
            // "Ada Lovelace" becomes the token "ada.lovelace", which has no blanks inside.
            QString token = label.toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
            offer(token.isEmpty() ? member.userId : token, label.isEmpty() ? member.userId : label, member.userId,
                QStringLiteral("user"));
        }
        offer(QStringLiteral("here"), QStringLiteral("Everyone here"), QString(), QStringLiteral("channel"));
        // "here" is offered in every channel, "everyone" only in named ones.
        if (found->isNamed())
            offer(QStringLiteral("everyone"), QStringLiteral("Everyone in this channel"), QString(),
                QStringLiteral("everyone"));
        return Reply::json(QJsonObject{{QStringLiteral("candidates"), candidates}});
    });

    on("GET", QStringLiteral("/channels/:c/shared-items"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        // The last character may not be punctuation or a closing bracket, so an address at the end
        // of a sentence is taken without its full stop. Such characters are still allowed in the
        // middle.
        static const QRegularExpression link(QStringLiteral("https?://[^\\s<>\"]+[^\\s<>\".,;:!?)\\]]"));
        QJsonArray items;
        // Walks backwards so that the items of the latest message come first. Within one message
        // the attachments come before the links.
        for (qsizetype i = found->messages.size() - 1; i >= 0; --i) {
            const ChatMessageRecord &message = found->messages.at(i);
            if (message.deleted)
                continue;
            for (const ChatAttachment &attachment : message.attachments) {
                // The type before the slash decides: image and video are MEDIA, audio is VOICE.
                // Everything else, an empty type included, is FILE.
                const QString category = attachment.mime.startsWith(QLatin1String("image/"))
                        || attachment.mime.startsWith(QLatin1String("video/"))
                    ? QStringLiteral("MEDIA")
                    : attachment.mime.startsWith(QLatin1String("audio/")) ? QStringLiteral("VOICE")
                                                                          : QStringLiteral("FILE");
                QJsonObject item{{QStringLiteral("messageId"), message.id}, {QStringLiteral("name"), attachment.name},
                    {QStringLiteral("category"), category}, {QStringLiteral("fileRef"), attachment.fileRef},
                    {QStringLiteral("createdAt"), instant(message.createdAt)}};
                if (!attachment.mime.isEmpty())
                    item.insert(QStringLiteral("mime"), attachment.mime);
                // A negative size or duration stands for unknown and leaves the key out, while 0
                // is a real value and is reported.
                if (attachment.sizeBytes >= 0)
                    item.insert(QStringLiteral("sizeBytes"), attachment.sizeBytes);
                if (attachment.durationSeconds >= 0)
                    item.insert(QStringLiteral("durationSeconds"), attachment.durationSeconds);
                items.append(item);
            }
            // This found hides the channel of the same name until the loop ends. An address that
            // occurs twice in a text is listed twice.
            for (auto found = link.globalMatch(message.body); found.hasNext();) {
                const QString address = found.next().captured();
                items.append(QJsonObject{{QStringLiteral("messageId"), message.id}, {QStringLiteral("name"), address},
                    {QStringLiteral("url"), address}, {QStringLiteral("category"), QStringLiteral("LINK")},
                    {QStringLiteral("createdAt"), instant(message.createdAt)}});
            }
        }
        return Reply::json(items);
    });
}

// The members' status messages: kept as set, dropped by DELETE, read back by GET ({} for none).
void ChatEndpoints::registerCustomStatus()
{
    on("GET", QStringLiteral("/me/custom-status"),
        [this](const Request &, const QString &user) { return Reply::json(customStatuses.value(user)); });
    on("GET", QStringLiteral("/users/:u/custom-status"), [this](const Request &request, const QString &) {
        // An unknown user id gives the same empty object as a user without a status, not a 404.
        return Reply::json(customStatuses.value(request.params.value(QStringLiteral("u"))));
    });
    on("PUT", QStringLiteral("/me/custom-status"), [this](const Request &request, const QString &user) {
        // Nothing is checked here: a body that is not an object reads as an empty one. A missing
        // statusText is undefined, and QJsonObject does not store undefined values, so the status
        // then lacks that key.
        const QJsonObject body = request.json().toObject();
        QJsonObject status{{QStringLiteral("statusText"), body.value(QStringLiteral("statusText"))}};
        // Kept and given back as it was sent; nothing in this method acts on it.
        if (body.contains(QStringLiteral("clearAfter")))
            status.insert(QStringLiteral("clearAfter"), body.value(QStringLiteral("clearAfter")));
        // Replaces the former status as a whole, so a clearAfter from an earlier PUT does not live
        // on when the new body has none.
        customStatuses.insert(user, status);
        return Reply::json(status);
    });
    on("DELETE", QStringLiteral("/me/custom-status"), [this](const Request &, const QString &user) {
        customStatuses.remove(user);
        return Reply::empty(204);
    });
}

} // namespace vesk::standin
