#pragma once

#include "features/meeting/application/meeting_state.h"
#include "features/meeting/presentation/meeting_banners.h"
#include "features/meeting/presentation/meeting_gallery_pager.h"
#include "features/meeting/presentation/meeting_grid_layout.h"
#include "features/meeting/presentation/meeting_media_buttons.h"
#include "features/meeting/presentation/meeting_more_menu.h"
#include "features/meeting/presentation/meeting_together_layout.h"
#include "features/meeting/presentation/meeting_toolbar_fit.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class MeetingCubit;

// The in-meeting scene's rules for QML: layouts of the stage, the toolbar's fitting, buttons and
// menu, the banners and the values of the state that the scene reads. Texts take the active
// localisation first, so bindings follow it.
class MeetingSceneRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE(<QQuickItem>)
public:
    static MeetingSceneRules *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static vesk::meeting::MeetingGridLayout gridLayout(int count, bool large, double width, double height);
    Q_INVOKABLE static vesk::meeting::MeetingTogetherLayout togetherLayout(int count, double width, double height);
    Q_INVOKABLE static vesk::meeting::MeetingGalleryPager pager(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static vesk::meeting::MeetingToolbarFit toolbarFit(
        const vesk::meeting::MeetingState &state, double barWidth);
    Q_INVOKABLE static vesk::meeting::MeetingMediaButtons mediaButtons(
        vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static vesk::meeting::MeetingMoreMenu moreMenu(
        vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state, bool fullScreen);
    Q_INVOKABLE static vesk::meeting::MeetingBanners banners(
        vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state, bool realtimeCut);
    // An app mark's initials (`nameInitials`, a single word giving two letters).
    Q_INVOKABLE static QString initialsOf(const QString &name);
    // Whether the keyboard gave `item` its focus (a control reached with Tab shows its focus ring).
    Q_INVOKABLE static bool keyboardFocused(QQuickItem *item);

    // Values of the state the scene reads: ids are "" for none.
    Q_INVOKABLE static QString meId(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString featuredId(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString presenterId(const vesk::meeting::MeetingState &state);
    // A participant's name as shown: "Unknown user" when empty.
    Q_INVOKABLE static QString displayName(vesk::AppL10n *l10n, const QString &name);
    // The local member's display name ("Unknown user" when empty).
    Q_INVOKABLE static QString meName(vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state);
    // The shared stage replaces the gallery: the member shares, or someone presents in a live meeting.
    Q_INVOKABLE static bool showsSharedStage(const vesk::meeting::MeetingState &state);
    // Nobody else is there in a direct call: the calling placeholder instead of the empty stage.
    Q_INVOKABLE static bool awaitingAnswer(const vesk::meeting::MeetingState &state);
    // The person called in a direct call, "" when there is none.
    Q_INVOKABLE static QString calleeName(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString calleeId(const vesk::meeting::MeetingState &state);
    // The received quality chosen: -1 automatic, else 0 low, 1 medium, 2 high.
    Q_INVOKABLE static int videoQuality(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static void chooseVideoQuality(vesk::meeting::MeetingCubit *cubit, int quality);
    // The layout and the open panel by their positions (QML reaches no lower-case enum value):
    // gallery, large gallery, together, speaker; none, chat, participants, apps, app. A position
    // out of range chooses nothing.
    Q_INVOKABLE static int layoutOf(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static void chooseLayout(vesk::meeting::MeetingCubit *cubit, int layout);
    Q_INVOKABLE static int panelOf(const vesk::meeting::MeetingState &state);
    // Whether the media is connected, or still on its way.
    Q_INVOKABLE static bool connected(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static bool connecting(const vesk::meeting::MeetingState &state);
    // The demonstration's caption: who speaks (the active speaker, else the featured participant,
    // else the member) and the sample sentence in the caption language.
    Q_INVOKABLE static QString captionSpeaker(vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString captionText(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static bool consentGiven(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static bool chatShown(const vesk::meeting::MeetingState &state);

private:
    using QObject::QObject;
};

} // namespace vesk::meeting
