/*
 * Gives the settings' choices their display text in French or English. Each function switches on
 * one enumeration and mostly hands both texts to a shared helper that keeps the one asked for. The
 * language is an argument of each call and is not remembered, so a text already shown changes only
 * when its label is asked for again.
 */
#include "core/settings/settings_labels.h"

namespace vesk {

namespace {

// Both texts are decoded as UTF-8 because the French literals hold accents; read as Latin-1, the
// "é" of "Désactivé" would become two characters.
QString pick(bool french, const char *english, const char *frenchText)
{
    return french ? QString::fromUtf8(frenchText) : QString::fromUtf8(english);
}

} // namespace

QString ringtoneLabel(bool french, Ringtone value)
{
    // There is no default case here or in the other switches, so a compiler with switch warnings
    // on can point out an enumerator that has no label.
    switch (value) {
    case Ringtone::standard: return pick(french, "Default", "Par défaut");
    case Ringtone::calm: return pick(french, "Calm", "Calme");
    case Ringtone::urgent: return pick(french, "Urgent", "Urgente");
    }
    // Reached only by a number that matches no enumerator, such as one cast from an int; the label
    // is then empty.
    return {};
}

QString callForwardingLabel(bool french, CallForwarding value)
{
    switch (value) {
    case CallForwarding::off: return pick(french, "Off", "Désactivé");
    case CallForwarding::voicemail: return pick(french, "Voicemail", "Messagerie vocale");
    case CallForwarding::contact: return pick(french, "New number or contact", "Nouveau numéro ou contact");
    }
    return {};
}

QString microphoneLabel(bool french, MicrophoneDevice value)
{
    switch (value) {
    case MicrophoneDevice::defaultDevice: return pick(french, "Default microphone", "Microphone par défaut");
    case MicrophoneDevice::headset: return pick(french, "Headset microphone", "Micro du casque");
    }
    return {};
}

QString speakerDeviceLabel(bool french, SpeakerDevice value)
{
    switch (value) {
    case SpeakerDevice::defaultDevice: return pick(french, "Default speaker", "Haut-parleur par défaut");
    case SpeakerDevice::headset: return pick(french, "Headset", "Casque");
    }
    return {};
}

QString cameraDeviceLabel(bool french, CameraDevice value)
{
    switch (value) {
    case CameraDevice::defaultDevice: return pick(french, "Default camera", "Caméra par défaut");
    case CameraDevice::external: return pick(french, "External camera", "Caméra externe");
    }
    return {};
}

// The language flag is unnamed because it has no effect: each language is written in its own
// tongue, so a reader can find theirs whatever the interface language is.
QString captionLanguageLabel(bool, CaptionLanguage value)
{
    switch (value) {
    case CaptionLanguage::french: return QStringLiteral("Français");
    case CaptionLanguage::english: return QStringLiteral("English");
    }
    return {};
}

QString fileOpenTargetLabel(bool french, FileOpenTarget value)
{
    switch (value) {
    // Same text in both languages, so the helper is not needed.
    case FileOpenTarget::app: return QStringLiteral("QuenorVesk");
    case FileOpenTarget::desktop: return pick(french, "Desktop app", "L'application de bureau");
    case FileOpenTarget::browser: return pick(french, "Browser", "Le navigateur");
    }
    return {};
}

QString notificationAlertLabel(bool french, NotificationAlert value)
{
    switch (value) {
    case NotificationAlert::activityAndBanner:
        return pick(french, "Show in activity and banner", "Afficher dans l'activité et la bannière");
    case NotificationAlert::activityOnly: return pick(french, "Show in activity", "Afficher dans l'activité");
    // The same pair of words as for call forwarding, held separately: rewording one leaves the
    // other as it is.
    case NotificationAlert::off: return pick(french, "Off", "Désactivé");
    }
    return {};
}

QString notificationFrequencyLabel(bool french, NotificationFrequency value)
{
    switch (value) {
    // The pairs match in meaning, not word for word.
    case NotificationFrequency::immediate: return pick(french, "As they come", "Immédiate");
    case NotificationFrequency::hourly: return pick(french, "Hourly", "Toutes les heures");
    case NotificationFrequency::daily: return pick(french, "Once a day", "Une fois par jour");
    }
    return {};
}

QString meetingChatAlertLabel(bool french, MeetingChatAlert value)
{
    switch (value) {
    // Worded as actions, not states: `unmuted` reads "Unmute".
    case MeetingChatAlert::unmuted: return pick(french, "Unmute", "Activer le son");
    case MeetingChatAlert::muted: return pick(french, "Mute", "Désactiver le son");
    }
    return {};
}

QString appNotificationKindLabel(bool french, AppNotificationKind value)
{
    switch (value) {
    case AppNotificationKind::announcements: return pick(french, "Announcements", "Annonces");
    // Spelled alike in French and English, so one literal serves both.
    case AppNotificationKind::mentions: return QStringLiteral("Mentions");
    case AppNotificationKind::taskAssigned: return pick(french, "Task assigned to me", "Affectation d'une tâche");
    case AppNotificationKind::taskUpdates: return pick(french, "Task updates", "Mises à jour de tâche");
    case AppNotificationKind::newTasks: return pick(french, "New tasks", "Nouvelles tâches");
    case AppNotificationKind::activity: return pick(french, "Activity", "Activité");
    }
    return {};
}

} // namespace vesk
