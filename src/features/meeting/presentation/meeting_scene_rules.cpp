/*
 * Lets QML read and steer the in-meeting scene through static calls that keep nothing between
 * them. The readers take the MeetingState as an argument, so their result depends on the state the
 * binding passes in; layouts, buttons, menu and banners are built by their own classes from values
 * picked here. Enums cross to QML as integers, cast on the way out and range-checked on the way
 * back. The choose methods are the two that change something, and they do it through the cubit.
 */
#include "meeting_scene_rules.h"

#include "core/state/qml_singleton.h"
#include "design/people/name_initials.h"
#include "design/people/person_display.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_notices.h"
#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"

#include <QQuickItem>
#include <algorithm>

namespace vesk::meeting {

namespace {

// Lets the methods below accept a null localisation from QML and still work with a reference.
const AppL10n &activeOr(const AppL10n *l10n)
{
    return l10n ? *l10n : LocaleChoice::instance().l10n();
}

} // namespace

MeetingSceneRules *MeetingSceneRules::create(QQmlEngine *, QJSEngine *)
{
    // Made on the first call and reused by later ones; being static, it must not be deleted by a
    // QML engine.
    static MeetingSceneRules rules(nullptr);
    return lendToQml(rules);
}

MeetingGridLayout MeetingSceneRules::gridLayout(int count, bool large, double width, double height)
{
    return MeetingGridLayout::forPage(count, large, width, height);
}

MeetingTogetherLayout MeetingSceneRules::togetherLayout(int count, double width, double height)
{
    return MeetingTogetherLayout::forPage(count, width, height);
}

MeetingGalleryPager MeetingSceneRules::pager(const MeetingState &state)
{
    return MeetingGalleryPager::of(state.visibleGalleryPage(), state.galleryPageCount());
}

MeetingToolbarFit MeetingSceneRules::toolbarFit(const MeetingState &state, double barWidth)
{
    return MeetingToolbarFit::forWidth(state.live, state.channelId.has_value(), barWidth);
}

MeetingMediaButtons MeetingSceneRules::mediaButtons(AppL10n *l10n, const MeetingState &state)
{
    return MeetingMediaButtons::of(activeOr(l10n), state);
}

MeetingMoreMenu MeetingSceneRules::moreMenu(AppL10n *l10n, const MeetingState &state, bool fullScreen)
{
    // The entries on offer are worked out from the same state first, then handed to the menu that
    // words them.
    return MeetingMoreMenu::of(activeOr(l10n), state, fullScreen, MeetingMoreMenu::offeredFor(state));
}

MeetingBanners MeetingSceneRules::banners(AppL10n *l10n, const MeetingState &state, bool realtimeCut)
{
    return MeetingBanners::of(activeOr(l10n), state, realtimeCut);
}

QString MeetingSceneRules::initialsOf(const QString &name)
{
    return nameInitials(name, SingleWordInitials::twoLetters);
}

QString MeetingSceneRules::meId(const MeetingState &state)
{
    return state.me().person.id;
}

QString MeetingSceneRules::featuredId(const MeetingState &state)
{
    const auto featured = state.featured();
    return featured ? featured->person.id : QString();
}

QString MeetingSceneRules::presenterId(const MeetingState &state)
{
    const auto presenter = state.presenter();
    return presenter ? presenter->person.id : QString();
}

bool MeetingSceneRules::keyboardFocused(QQuickItem *item)
{
    // The property is looked up by name at run time, so an item without visualFocus counts as not
    // focused instead of failing.
    return item && item->property("visualFocus").toBool();
}

QString MeetingSceneRules::displayName(AppL10n *l10n, const QString &name)
{
    return personDisplayName(activeOr(l10n), Person{QString(), name});
}

QString MeetingSceneRules::meName(AppL10n *l10n, const MeetingState &state)
{
    return personDisplayName(activeOr(l10n), state.person);
}

bool MeetingSceneRules::showsSharedStage(const MeetingState &state)
{
    // The member's own sharing is enough even when the meeting is not live; another presenter
    // counts in a live one only.
    return state.sharing || (state.live && state.presenter().has_value());
}

bool MeetingSceneRules::awaitingAnswer(const MeetingState &state)
{
    return state.participants.isEmpty() && state.target.kind == MeetingTargetKind::directCall;
}

QString MeetingSceneRules::calleeName(const MeetingState &state)
{
    // A target may carry no people, and first() on an empty list is not allowed.
    return state.target.people.isEmpty() ? QString() : state.target.people.first().name;
}

QString MeetingSceneRules::calleeId(const MeetingState &state)
{
    return state.target.people.isEmpty() ? QString() : state.target.people.first().id;
}

int MeetingSceneRules::videoQuality(const MeetingState &state)
{
    return state.videoSubstream.value_or(-1);
}

void MeetingSceneRules::chooseVideoQuality(MeetingCubit *cubit, int quality)
{
    // Out of range means automatic here, not "ignore": -1 and 3 both clear the choice, so the -1
    // given by videoQuality can be passed straight back.
    if (cubit)
        cubit->setVideoQuality(quality >= 0 && quality <= 2 ? std::optional(quality) : std::nullopt);
}

int MeetingSceneRules::layoutOf(const MeetingState &state)
{
    return int(state.layout);
}

void MeetingSceneRules::chooseLayout(MeetingCubit *cubit, int layout)
{
    // The upper bound relies on speaker being the last layout; a value declared after it would be
    // refused here until the bound moves.
    if (cubit && layout >= 0 && layout <= int(MeetingLayout::speaker))
        cubit->setLayout(MeetingLayout(layout));
}

int MeetingSceneRules::panelOf(const MeetingState &state)
{
    return int(state.panel);
}

bool MeetingSceneRules::connected(const MeetingState &state)
{
    return state.connection == MeetingConnection::connected;
}

bool MeetingSceneRules::connecting(const MeetingState &state)
{
    return state.connection == MeetingConnection::connecting;
}

QString MeetingSceneRules::captionSpeaker(AppL10n *l10n, const MeetingState &state)
{
    // The active speaker's id may match no participant; the pointer is then null, and the next
    // line goes on to the featured participant and finally to the member.
    const MeetingParticipant *speaker = state.activeSpeakerId ? state.participant(*state.activeSpeakerId) : nullptr;
    const std::optional<MeetingParticipant> featured = state.featured();
    const Person person = speaker ? speaker->person : featured ? featured->person : state.me().person;
    return personDisplayName(activeOr(l10n), person);
}

QString MeetingSceneRules::captionText(const MeetingState &state)
{
    // Any caption language other than English gets the French sentence.
    return state.captionLanguage == CaptionLanguage::english
        ? QStringLiteral("Let me pick the launch schedule back up.")
        : QStringLiteral("Je reprends le point sur le calendrier de lancement.");
}

bool MeetingSceneRules::consentGiven(const MeetingState &state)
{
    return state.recordingConsentGiven;
}

bool MeetingSceneRules::chatShown(const MeetingState &state)
{
    // Outside a live meeting the chat is shown with or without a channel; a live one needs a
    // channel id for it.
    return !state.live || state.channelId.has_value();
}

} // namespace vesk::meeting
