/*
 * Builds the sample teams, their channels and posts through the two endpoint objects, so that the
 * same `now` gives the same content. Compact tables of posts are expanded into message records and
 * added to the chat's history in order. Settings such as roles, webhooks and mutes are then
 * changed directly on the records that were returned. Read markers are set after the posts,
 * because they point at message identifiers that exist only by then.
 */
#include "sample_teams.h"

#include <algorithm>

#include "chat_endpoints.h"
#include "teams_endpoints.h"

namespace vesk::standin {

namespace {

// `replyTo` counts from zero within the same list, and -1 means the post quotes nothing.
// `reactions` holds groups split by a bar, each an emoji followed by short names.
struct Post {
    const char *who;
    const char *text;
    int minutesAgo;
    int replyTo = -1; // index of the post it quotes
    const char *reactions = nullptr; // "👍 bo cy|🎉 ada"
};

QString user(const char *shortName)
{
    return QStringLiteral("u-") + QString::fromLatin1(shortName);
}

QStringList users(const char *names)
{
    QStringList out;
    for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(QStringLiteral("u-") + name);
    return out;
}

// Posts are stored in the order listed. `ids` grows along with them, so a reply can only quote an
// entry above its own; an index that is not filled yet yields an empty identifier.
void addPosts(ChatEndpoints &chat, ChatChannel &channel, const QDateTime &now, std::initializer_list<Post> posts)
{
    QStringList ids;
    for (const Post &post : posts) {
        ChatMessageRecord message;
        message.authorId = user(post.who);
        message.body = QString::fromUtf8(post.text);
        // The 64-bit factor makes the whole product 64-bit. A post of 90 minutes ago lands 5400
        // seconds before `now`.
        message.createdAt = now.addSecs(-60LL * post.minutesAgo);
        if (post.replyTo >= 0)
            message.replyToId = ids.value(post.replyTo);
        if (post.reactions) {
            // "🎉 ada cy dee|👍 eli" becomes two reactions: the first by u-ada, u-cy and u-dee, the
            // second by u-eli.
            for (const QString &entry : QString::fromUtf8(post.reactions).split(QLatin1Char('|'))) {
                QStringList parts = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (parts.isEmpty())
                    continue;
                ChatReaction reaction{parts.takeFirst(), {}};
                for (const QString &who : std::as_const(parts))
                    reaction.userIds.append(QStringLiteral("u-") + who);
                message.reactions.append(reaction);
            }
        }
        ids.append(chat.addHistory(channel, message).id);
    }
}

// Every member has read the channel up to its last post, except Ada, who left the last
// `unreadForAda` unread.
void readTeamChannel(ChatChannel &channel, int unreadForAda)
{
    // An empty channel gives -1 here; the index below is then raised to 0 and value() returns a
    // default record instead of failing.
    const qsizetype last = channel.messages.size() - 1;
    for (ChatMember &member : channel.members) {
        const qsizetype keep = member.userId == QLatin1String("u-ada") ? unreadForAda : 0;
        // With 40 posts and 5 to leave unread, `last` is 39 and the marker goes on index 34, so 35
        // to 39 stay unread. The clamp means that the first post always counts as read.
        member.lastReadMessageId = channel.messages.value(std::max<qsizetype>(0, last - keep)).id;
    }
}

} // namespace

// References to teams and channels are kept while more are added, so both add calls must return
// references that stay valid; `announcements`, for one, is used again after the later channels
// exist.
void seedSampleTeams(TeamsEndpoints &teams, ChatEndpoints &chat, const QDateTime &now)
{
    TeamRecord &product = teams.addTeam(QStringLiteral("t-product"), QStringLiteral("Product"),
        users("ada bo cy dee eli fay"), QStringLiteral("Roadmap, releases and the weekly demo"));
    // Bo has to be in the list given to addTeam, as the member found is used straight away.
    product.member(user("bo"))->role = QStringLiteral("ADMIN");
    ChatChannel &announcements = teams.addTeamChannel(product, QStringLiteral("tc-product-general"),
        QStringLiteral("PUBLIC"), QStringLiteral("General"), QStringLiteral("Announcements for the whole team"));
    // Ages fall from one entry to the next, which keeps the history in time order: 2 * 24 * 60 -
    // 20 is twenty minutes after the post it answers.
    addPosts(chat, announcements, now,
        {{"bo", "Release 4.2 is out 🎉 Thanks everyone for the push this week.", 2 * 24 * 60, -1, "🎉 ada cy dee|👍 eli"},
            {"ada", "Great work! The release notes are in the wiki.", 2 * 24 * 60 - 20, 0},
            {"cy", "Demo on Thursday: who wants to show the new search?", 26 * 60},
            {"dee", "I can take it.", 25 * 60, 2, "👍 cy"}, {"fay", "Reminder: planning moves to 10:30 tomorrow.", 90}});
    ChatChannel &roadmap = teams.addTeamChannel(product, QStringLiteral("tc-product-roadmap"), QStringLiteral("PUBLIC"),
        QStringLiteral("Roadmap"), QStringLiteral("What comes next, and why"));
    // The other channels keep the layout that addTeamChannel gives them.
    roadmap.layout = QStringLiteral("THREADS");
    addPosts(chat, roadmap, now,
        {{"ada", "Draft of the Q3 themes is up for comments.", 3 * 24 * 60, -1, "👀 bo eli"},
            {"eli", "Offline mode should move up: three customers asked this month.", 3 * 24 * 60 - 45, 0},
            {"bo", "Agreed, let's size it on Monday.", 40, 1}});
    // The one channel here with its own list of people, a part of the team's.
    ChatChannel &leads = teams.addTeamChannel(product, QStringLiteral("tc-product-leads"), QStringLiteral("PRIVATE"),
        QStringLiteral("Leads"), QStringLiteral("Staffing and budget"), users("ada bo"));
    addPosts(chat, leads, now, {{"bo", "Budget review is on Friday; numbers are in the sheet.", 5 * 60}});
    // Only Bo, the team's admin, writes the news here.
    ChatChannel &news = teams.addTeamChannel(product, QStringLiteral("tc-product-news"), QStringLiteral("PUBLIC"),
        QStringLiteral("News"), QStringLiteral("Release notes, from the release managers only"));
    news.readOnly = true;
    // Channel roles are set apart from the team role Bo got above, and replace whatever
    // addTeamChannel assigned.
    news.member(user("ada"))->role = QStringLiteral("MEMBER");
    news.member(user("bo"))->role = QStringLiteral("OWNER");
    addPosts(chat, news, now,
        {{"bo", "Release 4.2 notes: faster search, offline drafts, calmer notifications.", 2 * 24 * 60 + 30, -1,
             "👍 cy dee"},
            {"bo", "4.2.1 fixes the calendar sync on the desktop.", 4 * 60}});
    // Ada owns the roadmap channel: what its settings and webhooks dialogs have to show.
    ChannelAdminRecord &roadmapAdmin = teams.admin[roadmap.id];
    roadmapAdmin.webhooks.append(
        WebhookRecord{QStringLiteral("wh-roadmap-ci"), QStringLiteral("https://ci.example.com/hooks/roadmap"),
            QStringLiteral("whsec-sample-ci"), now.addDays(-20), {}});
    // Differs from the first webhook in its last field too: a date thirty days back where the
    // other has none.
    roadmapAdmin.webhooks.append(
        WebhookRecord{QStringLiteral("wh-roadmap-old"), QStringLiteral("https://old.example.com/notify"),
            QStringLiteral("whsec-sample-old"), now.addDays(-60), now.addDays(-30)});
    // Gus is not among the people of the product team.
    roadmapAdmin.bans.append(ChannelBanRecord{QStringLiteral("ban-roadmap-gus"), user("gus"),
        QStringLiteral("Posted links to a competitor's beta"), now.addDays(-3)});
    roadmapAdmin.invites.append(
        ChannelInviteRecord{QStringLiteral("inv-roadmap"), QStringLiteral("roadmap-guests"), 3});
    // The code must match the one in the invite above, since this table is what ties it to the
    // channel.
    chat.inviteCodes.insert(QStringLiteral("roadmap-guests"), roadmap.id);
    // An hour ahead of `now`, so that the mute is still running when the world is seeded.
    roadmap.member(user("eli"))->modMutedUntil = now.addSecs(3600);
    // Ada keeps the announcements at hand.
    announcements.member(user("ada"))->favorite = true;

    TeamRecord &design = teams.addTeam(QStringLiteral("t-design"), QStringLiteral("Design"), users("gus ada hana ivo"),
        QStringLiteral("Design system and reviews"));
    ChatChannel &critique = teams.addTeamChannel(design, QStringLiteral("tc-design-critique"), QStringLiteral("PUBLIC"),
        QStringLiteral("Critique"), QStringLiteral("Share work in progress"));
    addPosts(chat, critique, now,
        {{"hana", "New onboarding screens, first pass. Be honest!", 6 * 60, -1, "❤️ ada gus|🔥 ivo"},
            {"gus", "The second screen reads much better than before.", 5 * 60, 0},
            {"ada", "Could the skip button sit lower? It competes with the title.", 4 * 60, 0, "👍 hana"}});
    ChatChannel &tokens = teams.addTeamChannel(design, QStringLiteral("tc-design-tokens"), QStringLiteral("PUBLIC"),
        QStringLiteral("Tokens"), QStringLiteral("Colours, type and spacing"));
    addPosts(chat, tokens, now, {{"ivo", "Dark palette contrast fixes are merged.", 12 * 60}});
    // A channel with enough posts to scroll through.
    ChatChannel &inspiration = teams.addTeamChannel(design, QStringLiteral("tc-design-inspiration"),
        QStringLiteral("PUBLIC"), QStringLiteral("Inspiration"), QStringLiteral("Things we liked this month"));
    static const char *const finds[] = {"a calm onboarding flow", "a bold empty state", "a tidy settings page",
        "a playful loading animation", "a clear error message", "a friendly date picker"};
    static const char *const finders[] = {"gus", "hana", "ivo", "ada"};
    // Posts come 90 minutes apart, from 3600 minutes ago down to 90. Authors repeat every 4 and
    // texts every 6, so a pair returns after 12 posts: index 13 is "Find 14: a bold empty state."
    // by u-hana.
    for (int i = 0; i < 40; ++i) {
        ChatMessageRecord message;
        message.authorId = user(finders[i % 4]);
        message.body = QStringLiteral("Find %1: %2.").arg(i + 1).arg(QString::fromLatin1(finds[i % 6]));
        message.createdAt = now.addSecs(-60LL * (40 - i) * 90);
        chat.addHistory(inspiration, message);
    }
    // Ada has read her teams' channels, except the last critique comments, the newest finds and
    // the latest news, so the rail's unread filter has something to keep.
    for (ChatChannel *channel : {&announcements, &roadmap, &leads, &tokens})
        readTeamChannel(*channel, 0);
    // Three posts with two unread put Ada's marker on the first one, index 0.
    readTeamChannel(critique, 2);
    readTeamChannel(inspiration, 5);
    readTeamChannel(news, 1);

    // A team Ada is not in, with a listed channel she can join.
    TeamRecord &support = teams.addTeam(
        QStringLiteral("t-support"), QStringLiteral("Support"), users("jun kit lou"), QStringLiteral("Customer care"));
    ChatChannel &escalations = teams.addTeamChannel(support, QStringLiteral("tc-support-escalations"),
        QStringLiteral("PUBLIC"), QStringLiteral("Escalations"), QStringLiteral("Issues that need engineering"));
    // This channel gets no read markers, unlike those of the other two teams.
    addPosts(chat, escalations, now, {{"kit", "Ticket 4411 needs someone from product.", 3 * 60}});
    teams.admin[escalations.id].listable = 2;
}

} // namespace vesk::standin
