/*
 * Fills the chat with conversations and keeps them moving on timers. Loading reads the people,
 * registers the lookup and picture routes and then seeds: scripted conversations first, generated
 * ones next, and after them the read positions and Ada's settings, which need the finished
 * histories. Times are counted back from the moment of seeding and random choices come from fixed
 * seeds, so each start gives the same conversations at the same distance from now. The code names
 * channels and members by fixed ids, so an id changed in a table must be changed where it is used
 * later too.
 */
#include "sample_chat.h"

#include "chat_endpoints.h"
#include "sample_images.h"
#include "standin_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <vector>

namespace vesk::standin {

namespace {

// One line of a scripted conversation. Line numbers (`reply`, `thread`) count from 1.
struct Line {
    // The scripts set these fields by name, and C++ wants the names in the order of declaration: a
    // new field must be placed with that in mind. Everything has a default, so a line states only
    // what is special about it.
    const char *who = "";
    const char *text = "";
    int gap = 4; // minutes after the line before
    int reply = 0; // quotes this line
    int thread = 0; // a reply in the thread of this line
    const char *reactions = nullptr; // "👍 bo cy|🎉 ada"
    const char *file = nullptr; // "name|mime|size"
    const char *system = nullptr; // a SYSTEM_ type; `text` then names its target
    const char *poll = nullptr; // "Choice:voter,voter|Choice:voter"; `text` is the question
    // The edit is dated five minutes after the line was written.
    bool edited = false;
    // The line's own author pins it, ten minutes after writing it.
    bool pinned = false;
    // On a thread's root: the thread's name, and Ada's notification level (-1: none chosen).
    const char *threadName = nullptr;
    int adaThreadLevel = -1;
};

// Describes one conversation in full. The texts are pointers to string literals, which live as
// long as the program, so nothing here has to be freed or copied.
struct Script {
    const char *id;
    const char *type;
    const char *name;
    // Short names separated by spaces; userIds() turns them into ids and keeps their order.
    const char *members; // first is the owner
    int endMinutesAgo; // when its last line was written
    std::vector<Line> lines;
};

// Scripts use short names for people, and this is the one place where they become ids: "bo" gives
// "u-bo".
QString userId(const QString &shortName)
{
    return QStringLiteral("u-") + shortName;
}

QStringList userIds(const char *names)
{
    QStringList out;
    for (const QString &name : QString::fromUtf8(names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(userId(name));
    return out;
}

// A small, fixed generator: the same seed gives the same world on every machine.
struct Dice {
    quint64 state;
    quint32 next()
    {
        // A linear congruential step. The unsigned product wraps at 64 bits by definition, which
        // is the modulus the generator needs.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the upper 31 bits, because the low bits of such a generator repeat after short
        // periods.
        return quint32(state >> 33);
    }
    // Gives 0 to n - 1, so below(6) is one of 0 to 5. For n of 0 or less it gives 0 without moving
    // the state. Every other call moves it, so one call added or removed changes all later choices
    // from the same dice.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
};

// Built on the first call and kept for the whole run. The line numbers in `reply` and `thread`
// count within their own script, so a line put in the middle shifts the targets of those after it.
// A target must come before the line that names it.
const std::vector<Script> &scripts()
{
    static const std::vector<Script> all{
        {"c-general", "PUBLIC", "general", "hana ada bo cy dee eli fay gus ivo jun kit lou", 25,
            {{.who = "bo", .text = "Morning all! Reminder that the office plants need a new volunteer 🌱", .gap = 0},
                {.who = "eli", .text = "I can take the plants this month.", .gap = 12, .reactions = "🙏 bo fay"},
                {.who = "hana", .text = "lou", .gap = 60 * 20, .system = "SYSTEM_MEMBER_ADDED"},
                {.who = "hana",
                    .text = "Welcome Lou! Lou joins the platform team from today.",
                    .reactions = "👋 ada bo cy eli fay gus"},
                {.who = "lou", .text = "Thanks everyone, happy to be here!", .gap = 6},
                {.who = "ada",
                    .text = "Welcome aboard Lou. The onboarding notes are here: "
                            "https://handbook.quenorvesk.test/onboarding",
                    .gap = 9,
                    .pinned = true},
                {.who = "lou", .text = "Perfect, thank you Ada", .gap = 3, .reply = 6},
                {.who = "gus",
                    .text = "Heads up: the VPN gateway restarts tonight at 22:00 for about ten minutes.",
                    .gap = 60 * 26,
                    .reactions = "👍 ada jun"},
                {.who = "jun", .text = "Will it drop running calls?", .gap = 5, .reply = 8},
                {.who = "gus", .text = "Only calls routed through the old gateway. Meetings are fine."},
                {.who = "fay", .text = "Who else is going to the meetup on Thursday?", .gap = 60 * 22},
                {.who = "ada", .text = "Me! Saving you a seat.", .gap = 7},
                {.who = "kit", .text = "I'll be there late, after the customer call.", .gap = 15},
                {.who = "cy",
                    .text = "Lunch menu is up: ramen and a vegetarian curry 🍜",
                    .gap = 60 * 19,
                    .reactions = "🍜 bo eli gus jun|😋 fay"},
                {.who = "ivo", .text = "Ramen day is the best day.", .gap = 3},
                {.who = "dee", .text = "Does anyone have the template for expense reports?", .gap = 60 * 25},
                {.who = "hana",
                    .text = "Here you go",
                    .gap = 6,
                    .reply = 16,
                    .file = "expense-report-template.xlsx|application/"
                            "vnd.openxmlformats-officedocument.spreadsheetml.sheet|48213"},
                {.who = "dee", .text = "Lifesaver, thanks!", .gap = 2},
                {.who = "bo",
                    .text = "Fire drill at 15:00 today, please use the east stairs.",
                    .gap = 60 * 20,
                    .pinned = true},
                {.who = "eli",
                    .text = "The coffee machine on the third floor is fixed ☕",
                    .gap = 60 * 3,
                    .reactions = "🎉 ada bo cy dee fay gus hana"}}},
        {"c-design-review", "PUBLIC", "design-review", "fay ada cy gus jun lou", 50,
            {{.who = "fay",
                 .text = "The new rail layout is ready for review.",
                 .gap = 0,
                 .file = "rail-v3.png|image/png|284311"},
                {.who = "fay",
                    .text = "Board with all the states: https://design.quenorvesk.test/boards/rail-v3",
                    .gap = 1},
                {.who = "ada",
                    .text = "Looks great. The unread badge feels a bit heavy in dark mode.",
                    .gap = 14,
                    .reply = 1},
                {.who = "gus", .text = "Agreed, maybe drop the weight to medium?", .gap = 5},
                {.who = "fay",
                    .text = "Good call, updated.",
                    .gap = 30,
                    .file = "rail-v3-dark.png|image/png|301877",
                    .edited = true},
                {.who = "jun",
                    .text = "Which density should we ship first?",
                    .gap = 60 * 20,
                    .poll = "Comfortable:ada,fay|Compact:gus|Both, behind a setting:jun,lou"},
                {.who = "lou",
                    .text = "Compact for power users, comfortable by default?",
                    .gap = 10,
                    .threadName = "Density decision"},
                {.who = "ada", .text = "+1, and remember the phone breakpoint", .thread = 7},
                {.who = "fay", .text = "I'll mock both at 600 and 900 px", .gap = 9, .thread = 7},
                {.who = "gus", .text = "Let's decide in Thursday's critique", .gap = 20, .thread = 7},
                {.who = "lou", .text = "Sounds good", .gap = 3, .thread = 7, .reactions = "👍 fay"},
                {.who = "cy",
                    .text = "Accessibility pass done: contrast is fine except the muted timestamp.",
                    .gap = 60 * 22,
                    .reactions = "🙌 fay ada",
                    .pinned = true},
                {.who = "fay", .text = "Fixed the timestamp colour, thanks Cy", .gap = 25, .reply = 12},
                {.who = "ada", .text = "Shipping the comfortable density this sprint then.", .gap = 45}}},
        {"c-release-train", "PRIVATE", "release-train", "eli ada bo gus ivo jun", 120,
            {{.who = "eli", .text = "Release 4.12 branch is cut.", .gap = 0, .reactions = "🚀 ada bo jun"},
                {.who = "bo",
                    .text = "Blocking bug: attachments over 25 MB fail to upload on Windows.",
                    .gap = 40,
                    .pinned = true,
                    .adaThreadLevel = 1},
                {.who = "ivo", .text = "Looking into it.", .gap = 6, .thread = 2},
                {.who = "ivo",
                    .text = "Found it: the proxy times out before the upload finishes. Fix in review.",
                    .gap = 95,
                    .thread = 2},
                {.who = "bo", .text = "Great catch, approved.", .gap = 12, .thread = 2, .reactions = "🙏 ivo"},
                {.who = "jun", .text = "QA sign-off for the web client ✅", .gap = 60 * 20},
                {.who = "gus", .text = "Mobile build is green as well.", .gap = 7},
                {.who = "eli",
                    .text = "Release notes draft: https://handbook.quenorvesk.test/releases/4-12",
                    .gap = 60 * 3},
                {.who = "ada", .text = "Added the chat changes to the notes.", .gap = 25, .edited = true},
                {.who = "bo",
                    .text = "The rollout starts Monday at 10:00.",
                    .gap = 60 * 40,
                    .reactions = "👍 ada eli gus ivo jun"},
                {.who = "eli", .text = "Rollout at 25 %, error rates flat.", .gap = 60 * 24},
                {.who = "eli",
                    .text = "Rollout at 100 %. Thanks everyone!",
                    .gap = 60 * 20,
                    .reactions = "🎉 ada bo gus ivo jun|🚀 jun"},
                {.who = "ivo",
                    .text = "Crash log from one user, probably unrelated",
                    .gap = 60 * 22,
                    .file = "crash-2291.txt|text/plain|5120"},
                {.who = "ada", .text = "Unrelated: that's the old build.", .gap = 30, .reply = 13},
                {.who = "gus", .text = "Next cut is on the 28th.", .gap = 60 * 2}}},
        {"c-announcements", "PUBLIC", "announcements", "hana ada bo cy dee eli fay gus ivo jun kit lou", 60 * 30,
            {{.who = "hana",
                 .text = "Welcome to QuenorVesk! Announcements from the leadership team land here.",
                 .gap = 0},
                {.who = "hana",
                    .text = "The office is closed on the 24th and 25th.",
                    .gap = 60 * 24 * 6,
                    .pinned = true},
                {.who = "hana",
                    .text = "The Q3 all-hands recording is up: https://handbook.quenorvesk.test/all-hands/q3",
                    .gap = 60 * 24 * 5,
                    .reactions = "👏 ada bo cy dee"},
                {.who = "hana", .text = "The new expense policy starts next month.", .gap = 60 * 24 * 4}}},
        {"dm-ada-bo", "DIRECT", "", "ada bo", 8,
            {{.who = "bo", .text = "Do you have a minute to look at the sync bug?", .gap = 0},
                {.who = "ada", .text = "Sure, send me the logs", .gap = 3},
                {.who = "bo", .text = "", .gap = 4, .file = "resync-trace.log|text/plain|18231"},
                {.who = "ada",
                    .text = "The cursor is behind the journal floor, so it needs a snapshot.",
                    .gap = 20,
                    .reactions = "💡 bo"},
                {.who = "bo", .text = "That explains the full reloads.", .gap = 2, .reply = 4},
                {.who = "ada", .text = "I'll write it up after lunch.", .gap = 5},
                {.who = "bo", .text = "Thanks! Coffee later?", .gap = 60 * 22},
                {.who = "ada", .text = "Yes, 3pm?", .gap = 10}, {.who = "bo", .text = "👍", .gap = 1},
                {.who = "bo", .text = "Also: can you review my PR on the send queue?", .gap = 60 * 26},
                {.who = "bo", .text = "No rush, tomorrow is fine", .gap = 2}}},
        {"dm-ada-hana", "DIRECT", "", "hana ada", 180,
            {{.who = "hana", .text = "Can we move our 1:1 to Thursday?", .gap = 0},
                {.who = "ada", .text = "Thursday works. Same time?", .gap = 30},
                {.who = "hana", .text = "Yes. I'll update the invite.", .gap = 4},
                {.who = "hana",
                    .text = "Here's the summary of the team survey",
                    .gap = 60 * 48,
                    .file = "survey-summary.pdf|application/pdf|482113"},
                {.who = "ada", .text = "Thanks, reading it tonight.", .gap = 60},
                {.who = "ada", .text = "Lots of good points about meeting load.", .gap = 60 * 16, .reply = 4},
                {.who = "hana", .text = "Let's talk about it on Thursday 🙂", .gap = 7}}},
        {"g-offsite", "GROUP_DM", "Offsite planning", "dee ada cy fay kit", 60 * 26,
            {{.who = "dee",
                 .text = "Venue options for the offsite are in the sheet",
                 .gap = 0,
                 .file = "offsite-venues.xlsx|application/vnd.openxmlformats-officedocument.spreadsheetml.sheet|30121"},
                {.who = "kit", .text = "The lake house looks amazing", .gap = 16},
                {.who = "cy", .text = "The lake house is far from the station though", .gap = 9, .reply = 2},
                {.who = "fay",
                    .text = "Where should we go?",
                    .gap = 20,
                    .poll = "Lake house:ada,kit|City loft:cy|Mountain lodge:dee,fay"},
                {.who = "fay", .text = "Voting closes Friday", .gap = 3},
                {.who = "ada", .text = "The mountain lodge has the best rooms for workshops", .gap = 60 * 20},
                {.who = "dee",
                    .text = "Booked the mountain lodge for the 14th to the 16th 🎉",
                    .gap = 60 * 30,
                    .reactions = "🎉 ada cy fay kit",
                    .pinned = true},
                {.who = "kit", .text = "I'll handle the bus", .gap = 12},
                {.who = "cy", .text = "Dietary list: https://handbook.quenorvesk.test/offsite/food", .gap = 60 * 20}}},
        {"mt-weekly-sync", "EVENT", "Weekly sync", "hana ada bo eli jun", 60 * 26,
            {{.who = "hana", .text = "", .gap = 0, .system = "SYSTEM_CALL_STARTED"},
                {.who = "hana", .text = "Agenda: release status, hiring, offsite", .gap = 1},
                {.who = "eli", .text = "The release is on track", .gap = 6},
                {.who = "hana", .text = "", .gap = 28, .system = "SYSTEM_CALL_ENDED"},
                {.who = "hana", .text = "", .gap = 60 * 24 * 7, .system = "SYSTEM_CALL_STARTED"},
                {.who = "hana", .text = "Agenda: hiring, offsite, anything else", .gap = 1},
                {.who = "bo", .text = "Hiring: two onsite interviews this week", .gap = 4},
                {.who = "jun", .text = "Can someone share the slides?", .gap = 3},
                {.who = "hana",
                    .text = "",
                    .gap = 1,
                    .file = "weekly-sync.pptx|application/"
                            "vnd.openxmlformats-officedocument.presentationml.presentation|1840221"},
                {.who = "hana", .text = "", .gap = 30, .system = "SYSTEM_CALL_ENDED"},
                {.who = "ada", .text = "Notes are in the usual place.", .gap = 5, .reactions = "🙏 hana jun"}}},
        {"mt-northwind", "EVENT", "Customer call: Northwind", "kit ada lou", 40,
            {{.who = "kit", .text = "", .gap = 0, .system = "SYSTEM_CALL_STARTED"},
                {.who = "kit", .text = "Rita from Northwind joins in a minute", .gap = 1},
                {.who = "lou", .text = "The demo environment is ready", .gap = 2},
                {.who = "ada", .text = "I'll share my screen for the chat part", .gap = 3, .reactions = "👍 kit"}}},
        {"nts-ada", "NOTE_TO_SELF", "", "ada", 60 * 5,
            {{.who = "ada", .text = "Resync: send the cursors in batches of 100", .gap = 0},
                {.who = "ada", .text = "Ask Bo about the journal floor", .gap = 60 * 30},
                {.who = "ada",
                    .text = "Whiteboard from the sync bug session",
                    .gap = 60 * 20,
                    .file = "whiteboard.jpg|image/jpeg|912233"}}},
    };
    return all;
}

// Conversations whose history comes from the chatter generator: id, type, name, members.
struct Filler {
    // The position of a row matters as well as its content: seedFiller() takes both the seed and
    // the age of the conversation from it.
    const char *id;
    const char *type;
    const char *name;
    const char *members;
    int history = 0; // messages; 0 for a short, random length
};

// A row put in the middle gives all later rows another history. The 24 rows spread their newest
// messages from about 2 days ago for the first to about 19 days ago for the last.
const Filler kFillers[] = {
    {"dm-ada-cy", "DIRECT", "", "ada cy"},
    {"dm-ada-dee", "DIRECT", "", "ada dee"},
    {"dm-ada-eli", "DIRECT", "", "ada eli"},
    {"dm-ada-fay", "DIRECT", "", "ada fay"},
    {"dm-ada-gus", "DIRECT", "", "ada gus"},
    {"dm-ada-ivo", "DIRECT", "", "ada ivo"},
    {"dm-ada-jun", "DIRECT", "", "ada jun"},
    {"dm-ada-kit", "DIRECT", "", "ada kit"},
    {"dm-ada-lou", "DIRECT", "", "ada lou"},
    {"dm-bo-cy", "DIRECT", "", "bo cy"},
    {"dm-eli-fay", "DIRECT", "", "eli fay"},
    {"g-ada-bo-fay", "GROUP_DM", "", "ada bo fay"},
    {"g-lunch", "GROUP_DM", "Lunch crew", "cy ada eli ivo"},
    {"g-okrs", "GROUP_DM", "Q3 OKRs", "hana ada bo jun"},
    // Long enough that its older pages load as the member scrolls up.
    {"c-random", "PUBLIC", "random", "eli ada bo cy dee fay gus hana ivo jun kit lou", 240},
    {"c-support", "PUBLIC", "support-escalations", "dee ada gus kit"},
    {"c-platform", "PRIVATE", "platform", "gus ada bo ivo lou"},
    {"c-mobile", "PUBLIC", "mobile", "jun ada kit"},
    {"c-hiring", "PRIVATE", "hiring", "hana ada bo"},
    {"c-coffee", "PUBLIC", "coffee-club", "bo cy eli"},
    {"c-berlin", "PUBLIC", "berlin-office", "fay ada ivo lou"},
    {"mt-critique", "EVENT", "Design critique", "fay ada gus jun lou"},
    {"mt-retro", "EVENT", "Sprint retro", "bo ada cy eli ivo"},
    {"mt-ada-hana", "EVENT", "1:1 Ada / Hana", "hana ada"},
};

// Question and answer pairs of everyday chatter, taken two at a time.
const char *const kChatter[] = {
    "Morning! How's it going?",
    "Good, busy week. You?",
    "Got a sec for a quick question?",
    "Sure, what's up?",
    "Did you see the latest build?",
    "Yes, the new rail is so much faster",
    "Can you review my PR when you have time?",
    "Done, left two small comments",
    "Lunch today?",
    "Can't today, back-to-back meetings 😩",
    "Is the staging server down for you too?",
    "Works for me now, try again",
    "I moved our meeting to 2pm",
    "Works for me",
    "The customer loved the demo 🎉",
    "Great news!",
    "Where are the slides from yesterday?",
    "In the shared folder, under Q3",
    "Running five minutes late",
    "No worries",
    "Can you share the doc?",
    "Sent it over",
    "Let's sync after standup",
    "Sounds good",
    "I'm out on Friday, Kit covers for me",
    "Noted, enjoy the long weekend",
    "The numbers look better than last month",
    "Nice, the cache change paid off",
    "Who owns the release checklist this time?",
    "I think it's Gus",
    "Back from holidays, what did I miss?",
    "Mostly the offsite planning, check the group",
    "Any blockers?",
    "None from my side",
    "The flaky test is fixed",
    "Finally 🙌",
    "Quick reminder: timesheets are due today",
    "Thanks for the reminder",
    "Can we pair on this tomorrow morning?",
    "Yes, 9:30?",
    "I pushed a fix, can you verify?",
    "Verified, all good",
    "Coffee?",
    "Always ☕",
    "Have a good weekend!",
    "You too!",
    "Do we have a date for the next retro?",
    "Thursday after the demo",
    "The printer on the second floor is jammed again",
    "I'll call facilities",
    "Can you join the customer call at 4?",
    "Let me check and get back to you",
};
// Pair p is the question at 2p and the answer at 2p + 1. Entries must be added in twos: a single
// one in the middle would turn every later answer into a question.
constexpr int kChatterPairs = int(std::size(kChatter) / 2);

// Kept as strings, since an emoji takes several bytes in UTF-8.
const char *const kEmojis[] = {"👍", "❤️", "😂", "🎉", "🙏", "👀"};

// Splits "👍 bo cy|🎉 ada" into two reactions, the first with u-bo and u-cy, the second with u-ada.
void addReactions(ChatMessageRecord &message, const QString &spec)
{
    for (const QString &part : spec.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An emoji without a name after it would be a reaction of nobody, so it is left out.
        if (words.size() < 2)
            continue;
        ChatReaction reaction{words.first(), {}};
        for (qsizetype i = 1; i < words.size(); ++i)
            reaction.userIds.append(userId(words.at(i)));
        message.reactions.append(reaction);
    }
}

// The serial becomes the file's reference, "file-7" for 7, so the caller must hand in a number not
// used before.
void addFile(ChatMessageRecord &message, const QString &spec, int serial)
{
    // Empty parts are kept here, unlike in addReactions(), so that each field stays at its
    // position. A missing part reads as empty text, and a missing size as 0.
    const QStringList parts = spec.split(QLatin1Char('|'));
    ChatAttachment attachment;
    attachment.fileRef = QStringLiteral("file-%1").arg(serial);
    attachment.name = parts.value(0);
    attachment.mime = parts.value(1);
    attachment.sizeBytes = parts.value(2).toLongLong();
    message.attachments.append(attachment);
}

// Needs the message as the history stored it: the poll refers to its id, and the changes to its
// type and metadata must reach the stored record.
void addPoll(ChatEndpoints &chat, ChatChannel &channel, ChatMessageRecord &message, const QString &spec)
{
    ChatPoll poll;
    poll.id = chat.newId(QStringLiteral("poll"));
    poll.channelId = channel.id;
    poll.messageId = message.id;
    poll.authorId = message.authorId;
    poll.question = message.body;
    poll.createdAt = message.createdAt;
    for (const QString &choice : spec.split(QLatin1Char('|'))) {
        const QString optionId = chat.newId(QStringLiteral("opt"));
        // The choice is the text before the first colon and the voters are the rest. Only the rest
        // is split at commas, so "Both, behind a setting:jun,lou" stays one choice with two
        // voters.
        poll.options.append({optionId, choice.section(QLatin1Char(':'), 0, 0)});
        for (const QString &voter : choice.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            poll.votes[userId(voter)].append(optionId);
    }
    message.messageType = QStringLiteral("POLL");
    // Poll and message point at each other, the poll by message id and the message by this entry.
    message.metadata.insert(QStringLiteral("pollId"), poll.id);
    chat.polls[poll.id] = poll;
}

// Everyone has read everything, except Ada, who left a few conversations unread.
void markRead(ChatChannel &channel, int unreadForAda)
{
    // Replies in threads are left out, so the unread numbers count messages of the main timeline
    // only.
    QStringList timeline;
    for (const ChatMessageRecord &message : channel.messages) {
        if (message.threadRootId.isEmpty())
            timeline.append(message.id);
    }
    for (ChatMember &member : channel.members) {
        const qsizetype keep = member.userId == QLatin1String("u-ada") ? unreadForAda : 0;
        // The position is the last message that counts as read. The general channel has 20
        // messages; with 3 unread the index is 20 - 1 - 3 = 16, the 17th message, and three follow
        // it. The lower bound of 0 keeps a number larger than the history from going below the
        // first message, and an empty timeline gives an empty id.
        member.lastReadMessageId = timeline.value(std::max<qsizetype>(0, timeline.size() - 1 - keep));
    }
}

// Plays the script from its first line to its last, adding each message to the channel and
// remembering its id for the lines that refer back to it.
void seedScript(ChatEndpoints &chat, const Script &script, const QDateTime &now, int *fileSerial)
{
    // The sum of all gaps is needed first, because the script fixes when its last line was written
    // and the start has to be worked out from that.
    int total = 0;
    for (const Line &line : script.lines)
        total += line.gap;
    // The gaps of the Northwind call add up to 6 minutes and it ends 40 minutes ago, so it starts
    // 46 minutes ago and its lines fall 46, 45, 43 and 40 minutes back. The 60LL makes the product
    // 64 bits wide.
    QDateTime at = now.addSecs(-60LL * (script.endMinutesAgo + total));
    // The channel is dated a day before the start, so that it is older than its first message.
    ChatChannel &channel = chat.addChannel(QString::fromLatin1(script.id), QString::fromLatin1(script.type),
        QString::fromUtf8(script.name), userIds(script.members), at.addDays(-1));
    // Line n has its id at index n - 1, since the script counts its lines from 1.
    QStringList ids;
    for (const Line &line : script.lines) {
        at = at.addSecs(60LL * line.gap);
        ChatMessageRecord message;
        message.authorId = userId(QString::fromLatin1(line.who));
        message.createdAt = at;
        // On a system line the text is no message body but the short name of the member it is
        // about: "lou" ends up as the target "u-lou". Lines about a call have no text and get no
        // target.
        if (line.system) {
            message.messageType = QString::fromLatin1(line.system);
            if (*line.text)
                message.metadata.insert(QStringLiteral("target"), userId(QString::fromUtf8(line.text)));
        } else {
            message.body = QString::fromUtf8(line.text);
        }
        // A number past the lines stored so far gives an empty id, so a reference forward would
        // leave an ordinary message rather than stop the seeding.
        if (line.reply > 0)
            message.replyToId = ids.value(line.reply - 1);
        if (line.thread > 0)
            message.threadRootId = ids.value(line.thread - 1);
        if (line.reactions)
            addReactions(message, QString::fromUtf8(line.reactions));
        if (line.file)
            addFile(message, QString::fromUtf8(line.file), ++*fileSerial);
        if (line.edited)
            message.editedAt = at.addSecs(300);
        if (line.pinned) {
            message.pinnedBy = message.authorId;
            message.pinnedAt = at.addSecs(600);
        }
        // From here on the work is done on the stored record. Threads are filed under the root's
        // id and a poll changes its message, so neither could be set up on the local one before.
        ChatMessageRecord &stored = chat.addHistory(channel, message);
        if (line.threadName)
            channel.threads[stored.id].name = QString::fromUtf8(line.threadName);
        // Zero is a level in its own right, so the test lets it through and only the negative
        // default means that none was chosen.
        if (line.adaThreadLevel >= 0)
            channel.threads[stored.id].levels.insert(QStringLiteral("u-ada"), line.adaThreadLevel);
        if (line.poll)
            addPoll(chat, channel, stored, QString::fromUtf8(line.poll));
        // Added for every line, system lines too; otherwise the later line numbers would no longer
        // match.
        ids.append(stored.id);
    }
}

// Works out the times backwards from the newest message first, then writes the messages forwards.
// All choices of a conversation come from one dice, so their order in the code is part of the
// result.
void seedFiller(ChatEndpoints &chat, const Filler &filler, int index, const QDateTime &now, int *fileSerial)
{
    // The seed depends on the row alone, so each conversation has its own course and changes
    // inside one do not touch the choices in another.
    Dice dice{quint64(0x5eed0000 + index * 7919)};
    const QStringList members = userIds(filler.members);
    // A row without a set length gets 6 to 14 messages.
    const int count = filler.history > 0 ? filler.history : 6 + dice.below(9);
    // Later conversations in the table were quieter for longer.
    QDateTime at = now.addSecs(-60LL * (60 * 24 * (2 + index * 18 / int(std::size(kFillers))) + dice.below(600)));
    QList<QDateTime> times;
    for (int i = 0; i < count; ++i) {
        // Each step goes further into the past, so adding at the front leaves the list with the
        // oldest time first, as the loop below needs it.
        times.prepend(at);
        // Long histories are busier: fewer quiet nights between their messages.
        const int quietOdds = filler.history > 0 ? 40 : 6;
        // One draw in 6, or in 40 for a long history, makes a break of 20 to almost 30 hours. The
        // others put 2 to 41 minutes between two messages.
        at = at.addSecs(-60LL * (dice.below(quietOdds) == 0 ? 60 * 20 + dice.below(600) : 2 + dice.below(40)));
    }
    ChatChannel &channel = chat.addChannel(QString::fromLatin1(filler.id), QString::fromLatin1(filler.type),
        QString::fromUtf8(filler.name), members, times.constFirst().addDays(-2));
    int pair = dice.below(kChatterPairs);
    QString asker;
    QString answerer;
    for (int i = 0; i < count; ++i) {
        ChatMessageRecord message;
        // Messages come in twos: an even one asks and the odd one after it answers. The two people
        // are drawn once for both, so the answer comes from the person chosen with the question.
        if (i % 2 == 0) {
            asker = members.at(dice.below(int(members.size())));
            answerer = members.at(dice.below(int(members.size())));
            // Nobody should answer themselves. If the draw gives the same person twice, the next
            // in the list answers, and after the last comes the first. This needs at least two
            // members, which every row has.
            if (answerer == asker)
                answerer = members.at((members.indexOf(asker) + 1) % members.size());
        }
        message.authorId = i % 2 == 0 ? asker : answerer;
        // With pair 4 the question is entry 8, "Lunch today?", and the answer is entry 9.
        message.body = QString::fromUtf8(kChatter[pair * 2 + i % 2]);
        message.createdAt = times.at(i);
        // Moves on only after an answer, by 1 to 3 pairs, so a pair does not follow itself. A
        // conversation with an odd number of messages ends on an open question.
        if (i % 2 == 1)
            pair = (pair + 1 + dice.below(3)) % kChatterPairs;
        // One message in five on average is considered for a reaction.
        if (dice.below(5) == 0) {
            ChatReaction reaction{QString::fromUtf8(kEmojis[dice.below(int(std::size(kEmojis)))]), {}};
            for (const QString &member : members) {
                // Authors do not react to their own messages, and the test on the left spares them
                // a roll. Each of the others joins in half of the time.
                if (member != message.authorId && dice.below(2) == 0)
                    reaction.userIds.append(member);
            }
            // When every roll said no, an emoji without people would be left, so it is dropped.
            if (!reaction.userIds.isEmpty())
                message.reactions.append(reaction);
        }
        if (dice.below(12) == 0)
            message.editedAt = message.createdAt.addSecs(120);
        if (dice.below(15) == 0) {
            // The serial is used twice, in the file's name and in its reference, so it is taken
            // once and kept.
            const int serial = ++*fileSerial;
            addFile(message, QStringLiteral("photo-%1.jpg|image/jpeg|%2").arg(serial).arg(200000 + dice.below(900000)),
                serial);
        }
        chat.addHistory(channel, message);
    }
}

} // namespace

// The order of the steps matters: histories first, then what is counted from them or set on their
// members. Channels and members are looked up by id and used without a check, so each id named
// below must be in the tables above, with Ada as a member where her settings are changed.
void seedSampleChat(ChatEndpoints &chat, const QDateTime &now)
{
    QDateTime minute = now.toUTC();
    // Cuts off seconds and milliseconds, so the times of all seeded messages fall on whole
    // minutes.
    minute.setTime(QTime(minute.time().hour(), minute.time().minute()));
    // One counter runs through scripts and fillers alike. A counter for each would give the same
    // file reference to two attachments.
    int fileSerial = 0;
    for (const Script &script : scripts())
        seedScript(chat, script, minute, &fileSerial);
    for (int i = 0; i < int(std::size(kFillers)); ++i)
        seedFiller(chat, kFillers[i], i, minute, &fileSerial);

    // Conversations that are not listed get 0, so Ada has read those to the end.
    const QHash<QString, int> unreadForAda{{QStringLiteral("dm-ada-bo"), 2}, {QStringLiteral("c-general"), 3},
        {QStringLiteral("c-design-review"), 1}, {QStringLiteral("g-lunch"), 2}, {QStringLiteral("dm-ada-jun"), 1},
        {QStringLiteral("c-random"), 4}};
    // Runs after both loops, because a message added later would count as unread for everyone.
    for (auto &[id, channel] : chat.channels)
        markRead(channel, unreadForAda.value(id));

    // Ada's own corner: favourites, a muted channel, a draft, a bookmark, a reminder, a scheduled line.
    const QString ada = QStringLiteral("u-ada");
    chat.channel(QStringLiteral("c-release-train"))->member(ada)->favorite = true;
    chat.channel(QStringLiteral("dm-ada-bo"))->member(ada)->favorite = true;
    chat.channel(QStringLiteral("c-random"))->member(ada)->notificationMode = QStringLiteral("NONE");
    // This mute ends by itself after three days, whereas the mode set on the random channel has no
    // end date.
    chat.channel(QStringLiteral("g-lunch"))->member(ada)->mutedUntil = minute.addDays(3);
    ChatChannel *announcements = chat.channel(QStringLiteral("c-announcements"));
    // A read-only channel is also skipped by the chatter timer, so nothing new appears in it on
    // its own.
    announcements->readOnly = true;
    // Goes over all members, so whatever roles they had before, Hana is the only owner afterwards.
    for (ChatMember &member : announcements->members)
        member.role = member.userId == QLatin1String("u-hana") ? QStringLiteral("OWNER") : QStringLiteral("MEMBER");
    chat.channel(QStringLiteral("c-design-review"))
        ->drafts.insert(ada, {QStringLiteral("Let's also check the focus ring on"), minute.addSecs(-1800)});
    // Ada's bookmarks are taken from what is pinned, which is one message in each of these two
    // channels. Pinning another line in their scripts adds a bookmark as well.
    for (const QString &id : {QStringLiteral("c-release-train"), QStringLiteral("c-design-review")}) {
        ChatChannel *channel = chat.channel(id);
        for (const ChatMessageRecord &message : channel->messages) {
            // Dated an hour after the message, so the bookmark is younger than what it marks.
            if (!message.pinnedBy.isEmpty())
                chat.bookmarks[ada].append(ChatBookmark{message.id, id, message.createdAt.addSecs(3600)});
        }
    }
    const ChatChannel *withBo = chat.channel(QStringLiteral("dm-ada-bo"));
    // The reminder is on the last message but one, Bo's request for a review, and falls due in two
    // hours. A line added at the end of that script moves it to another message.
    chat.reminders[ada].append(
        ChatReminder{withBo->messages.at(withBo->messages.size() - 2).id, withBo->id, minute.addSecs(2 * 3600)});
    chat.scheduled.append(ChatScheduled{QStringLiteral("sch-1"), QStringLiteral("dm-ada-bo"), ada,
        QStringLiteral("Morning! Ready for the send queue review?"), minute.addSecs(16 * 3600), minute, {}, {}, {}});
    // Comes after the append, so the scheduled line is already in the list.
    chat.planDispatch();

    // Meetings: numbers and passcodes, and a guest waiting in the customer call's lobby.
    int serial = 0;
    // Covers the meetings from the scripts and from the fillers, five in all. The numbers follow
    // the order in which the channels are stored, not the order of the tables.
    for (auto &[id, channel] : chat.channels) {
        if (channel.type != QLatin1String("EVENT"))
            continue;
        // Raised only for meetings and before its first use, so they count from 1 without gaps.
        // Number, passcode and join token are all worked out from it and stay the same while the
        // set of channels does.
        ++serial;
        // Twelve digits, as meeting links and their deep links carry them.
        channel.meetingNumber = QString::number(731000100000LL + serial * 1117);
        // The remainder keeps at most six digits and the padding keeps at least six, with zeros in
        // front. The first meeting gets 104729 and the fifth 5 * 104729 = 523645.
        channel.passcode = QStringLiteral("%1").arg(serial * 104729 % 1000000, 6, 10, QLatin1Char('0'));
        channel.joinToken = QStringLiteral("jt-sample-%1").arg(serial);
    }
    // Ada hosts the Weekly sync with Hana and runs the customer call with Kit. What a meeting's
    // hosts change (entry, rights, breakout rooms, the lobby) belongs to its channel, which only
    // the channel's organisers may change: she is one of both.
    for (const QString &id : {QStringLiteral("mt-weekly-sync"), QStringLiteral("mt-northwind")})
        chat.channel(id)->member(ada)->role = QStringLiteral("ADMIN");
    ChatChannel *northwind = chat.channel(QStringLiteral("mt-northwind"));
    northwind->lobbyBypass = QStringLiteral("INVITED");
    // The guest has waited for two minutes when the program starts.
    northwind->lobby.append(ChatLobbyEntry{
        QStringLiteral("g-rita"), QStringLiteral("Rita (Northwind)"), true, false, minute.addSecs(-120)});
    // The code and the invitation below both lead to the coffee club, which Ada is not a member
    // of, so there is a channel left for her to join.
    chat.inviteCodes.insert(QStringLiteral("join-coffee-club"), QStringLiteral("c-coffee"));
    chat.emailInvitations.insert(QStringLiteral("inv-coffee-ada"), QStringLiteral("c-coffee"));

    // The word in the file reference keeps these apart from the numbered attachments.
    for (const char *shortcode : {"party_parrot", "shipit", "lgtm"})
        chat.emojis.append(ChatEmoji{chat.newId(QStringLiteral("emo")), QString::fromLatin1(shortcode),
            QStringLiteral("file-emoji-%1").arg(QString::fromLatin1(shortcode)), QStringLiteral("u-fay"),
            minute.addDays(-10)});

    // Link previews: the stand-in knows these addresses and no others.
    const auto preview
        = [&](const QString &url, const QString &title, const QString &description, const QString &picture) {
              // Builds the finished answer once, at seeding. The site name is fixed to the
              // handbook, so this helper suits only its pages.
              QJsonObject answer{{QStringLiteral("resolved"), true}, {QStringLiteral("title"), title},
                  {QStringLiteral("description"), description},
                  {QStringLiteral("siteName"), QStringLiteral("QuenorVesk Handbook")}};
              // Without a picture the key is left out rather than sent empty. The path leads to
              // the sample picture route that loadSampleChat() registers.
              if (!picture.isEmpty())
                  answer.insert(QStringLiteral("imageUrl"), QStringLiteral("/api/v1/sample-images/") + picture);
              chat.linkPreviews.insert(url, answer);
          };
    // Each address stands here just as a scripted message writes it, so a change in the script
    // needs the same change here.
    preview(QStringLiteral("https://handbook.quenorvesk.test/onboarding"), QStringLiteral("Onboarding"),
        QStringLiteral("Your first two weeks: accounts, tools, people to meet."), QStringLiteral("onboarding.png"));
    preview(QStringLiteral("https://handbook.quenorvesk.test/releases/4-12"), QStringLiteral("Release 4.12"),
        QStringLiteral("Faster sync, a new conversation rail and large uploads on Windows."),
        QStringLiteral("release.png"));
    preview(QStringLiteral("https://handbook.quenorvesk.test/all-hands/q3"), QStringLiteral("Q3 all-hands"),
        QStringLiteral("Recording and slides of the quarterly all-hands."), QString());
    preview(QStringLiteral("https://handbook.quenorvesk.test/offsite/food"),
        QStringLiteral("Offsite: food and allergies"), QStringLiteral("Tell us what you cannot eat before the 10th."),
        QString());
    // Written out by hand because it belongs to another site and has no description.
    QJsonObject board{{QStringLiteral("resolved"), true},
        {QStringLiteral("title"), QStringLiteral("Rail v3: all states")},
        {QStringLiteral("siteName"), QStringLiteral("Design boards")},
        {QStringLiteral("imageUrl"), QStringLiteral("/api/v1/sample-images/rail-v3.png")}};
    chat.linkPreviews.insert(QStringLiteral("https://design.quenorvesk.test/boards/rail-v3"), board);
}

// Reads the people first and gives up before it registers a route or adds a message, so a failure
// leaves no half-built chat. `problem` is written without a check on each failure and must point
// at a string.
bool loadSampleChat(ChatEndpoints &chat, StandInService &service, const QString &dir, QString *problem)
{
    QFile file(dir + QStringLiteral("/people.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1").arg(file.fileName());
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that is not valid JSON gives an empty document, which is no array either, so both cases
    // end here. An empty list is accepted.
    if (!document.isArray()) {
        *problem = QStringLiteral("%1 must hold a list").arg(file.fileName());
        return false;
    }
    // The routes answer with the entries as they stand in the file, extra fields included, while
    // the chat keeps only the four fields it is given below.
    QList<QJsonObject> entries;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        entries.append(entry);
        chat.people.insert(entry.value(QStringLiteral("id")).toString(),
            ChatPerson{entry.value(QStringLiteral("id")).toString(),
                entry.value(QStringLiteral("firstName")).toString(), entry.value(QStringLiteral("lastName")).toString(),
                entry.value(QStringLiteral("email")).toString()});
    }

    // The handler holds its own copy of the list, since the local one is gone when requests
    // arrive. Copying is cheap, as Qt shares the data.
    service.route("POST", QStringLiteral("/api/v1/users/resolve"), [entries](const Request &request) {
        const QJsonArray asked = request.json().toObject().value(QStringLiteral("ids")).toArray();
        QJsonArray found;
        // Goes through the people rather than the ids asked for. So the answer follows the order
        // of the file, an id asked for twice comes back once and an unknown one is simply missing.
        for (const QJsonObject &entry : entries) {
            if (asked.contains(entry.value(QStringLiteral("id"))))
                found.append(entry);
        }
        return Reply::json(found);
    });
    service.route("GET", QStringLiteral("/api/v1/users/search"), [entries](const Request &request) {
        // Full decoding turns escapes such as %20 back into characters; otherwise a name with a
        // space would not match.
        const QString query = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
        // A missing or unreadable limit reads as 0, which the test below takes as no limit.
        const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt();
        QJsonArray found;
        for (const QJsonObject &entry : entries) {
            // First name, last name and address are searched as one text, so a query may run from
            // the first name into the last. An empty query is contained in every text and finds
            // everyone, up to the limit.
            const QString words = entry.value(QStringLiteral("firstName")).toString() + QLatin1Char(' ')
                + entry.value(QStringLiteral("lastName")).toString() + QLatin1Char(' ')
                + entry.value(QStringLiteral("email")).toString();
            if ((limit <= 0 || found.size() < limit) && words.contains(query, Qt::CaseInsensitive))
                found.append(entry);
        }
        return Reply::json(found);
    });
    // Answers with a picture of one fixed size, 480 by 252, and passes the name on to the function
    // that makes it. The last argument marks the bytes as PNG.
    service.route("GET", QStringLiteral("/api/v1/sample-images/:name"), [](const Request &request) {
        return Reply::text(sampleImage(request.params.value(QStringLiteral("name")), 480, 252), 200, "image/png");
    });

    seedSampleChat(chat, QDateTime::currentDateTimeUtc());
    return true;
}

// The timer belongs to the chat and stops with it, so the reference in the handler does not
// outlive its object. It keeps running until then; nothing is returned to stop it.
void startSampleChatter(ChatEndpoints &chat, std::chrono::milliseconds interval)
{
    auto *timer = new QTimer(&chat);
    // Shared, so that the state lives on from one tick to the next although the handler itself is
    // called as a constant.
    auto dice = std::make_shared<Dice>(Dice{0xc0ffee});
    QObject::connect(timer, &QTimer::timeout, &chat, [&chat, dice] {
        static const char *const kLive[] = {"Quick one: are you around?", "Just pushed the fix 🚀", "Coffee in five?",
            "Can you take a look when you have a minute?", "Thanks for earlier!",
            "Meeting moved to tomorrow, same time", "The build is green again", "Ha, good one 😂"};
        // Collected anew on each tick, because requests may have changed channels and members
        // since the last one. The pointers are used within the tick only.
        QList<ChatChannel *> adas;
        for (auto &[id, channel] : chat.channels) {
            // Leaves out conversations without Ada, her notes to herself, which have one member,
            // and the read-only announcements.
            if (channel.member(QStringLiteral("u-ada")) && channel.members.size() > 1 && !channel.readOnly)
                adas.append(&channel);
        }
        // With no candidate the dice would still give 0, and reading index 0 of an empty list is
        // an error.
        if (adas.isEmpty())
            return;
        ChatChannel *channel = adas.at(dice->below(int(adas.size())));
        QString author;
        // Draws again until it finds someone other than Ada. The test for more than one member
        // above is what lets this loop end.
        while (author.isEmpty() || author == QLatin1String("u-ada"))
            author = channel->members.at(dice->below(int(channel->members.size()))).userId;
        chat.post(*channel, author, QString::fromUtf8(kLive[dice->below(int(std::size(kLive)))]));
    });
    timer->start(interval);
}

// The timer runs all the time and asks on each tick whether the call is on, so it needs no word
// when a call starts or ends.
void startWeeklySyncChatter(
    ChatEndpoints &chat, std::function<bool(const QString &channelId)> callRunning, std::chrono::milliseconds interval)
{
    // Told in order, since some lines answer the one before. All the authors are members of the
    // meeting in its script, and Ada is not among them, so nothing is written in her name.
    static const char *const kDuringTheCall[][2] = {{"u-hana", "Can everyone see my screen?"},
        {"u-bo", "Yes, all good here"}, {"u-jun", "Sorry, joining from my phone today"},
        {"u-eli", "+1 to shipping the release on Thursday"}, {"u-hana", "I'll put the action items in the notes"},
        {"u-bo", "Could you repeat the last point? My audio cut out"},
        {"u-jun", "Link to the hiring tracker: https://handbook.quenorvesk.test/hiring"},
        {"u-eli", "I have to drop off in five minutes"}};
    const QString channelId = QStringLiteral("mt-weekly-sync");
    auto *timer = new QTimer(&chat);
    // Counts the lines used so far. It is shared so that the constant handler can change it and
    // the next tick sees the change.
    auto next = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &chat, [&chat, callRunning = std::move(callRunning), channelId, next] {
        const auto found = chat.channels.find(channelId);
        // Leaves before the counter moves, so after a pause the talk goes on with the next line
        // instead of skipping some.
        if (found == chat.channels.end() || !callRunning(channelId))
            return;
        // The remainder starts the eight lines over: count 8 is the first line again.
        const auto &[author, text] = kDuringTheCall[*next % int(std::size(kDuringTheCall))];
        ++*next;
        // Checked after the counter has moved. Someone who has left the meeting has their line
        // passed over, and the next tick goes on with another instead of waiting at theirs.
        if (found->second.member(QString::fromLatin1(author)))
            chat.post(found->second, QString::fromLatin1(author), QString::fromUtf8(text));
    });
    timer->start(interval);
}

} // namespace vesk::standin
