#pragma once

#include "core/settings/settings_enums.h"
#include "core/settings/settings_store.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesk {

// The user's application settings, one immutable value replaced whole at each change. Only the
// ringtone (saved by `RingtoneStore`) and launch at sign-in (the desktop's own registration)
// outlast the process; everything else starts from these defaults.
struct AppSettings {
    Q_GADGET
    QML_VALUE_TYPE(appSettings)
    Q_PROPERTY(bool launchOnStartup MEMBER launchOnStartup)
    Q_PROPERTY(bool closeToTray MEMBER closeToTray)
    Q_PROPERTY(bool animations MEMBER animations)
    Q_PROPERTY(bool highContrast MEMBER highContrast)
    // "" for none.
    Q_PROPERTY(QString organisation READ organisationName)
    Q_PROPERTY(bool autoSwitchOrganisation MEMBER autoSwitchOrganisation)
    Q_PROPERTY(bool sharePresenceAcrossOrganisations MEMBER sharePresenceAcrossOrganisations)
    Q_PROPERTY(bool readReceipts MEMBER readReceipts)
    Q_PROPERTY(bool optionalDiagnostics MEMBER optionalDiagnostics)
    Q_PROPERTY(bool inAppSurveys MEMBER inAppSurveys)
    Q_PROPERTY(vesk::settings_enum::CallForwarding callForwarding MEMBER callForwarding)
    Q_PROPERTY(vesk::settings_enum::Ringtone ringtone MEMBER ringtone)
    Q_PROPERTY(bool emergencyCalls MEMBER emergencyCalls)
    Q_PROPERTY(vesk::settings_enum::MicrophoneDevice microphone MEMBER microphone)
    Q_PROPERTY(vesk::settings_enum::SpeakerDevice speaker MEMBER speaker)
    Q_PROPERTY(vesk::settings_enum::CameraDevice camera MEMBER camera)
    Q_PROPERTY(bool noiseSuppression MEMBER noiseSuppression)
    Q_PROPERTY(bool liveCaptions MEMBER liveCaptions)
    Q_PROPERTY(vesk::settings_enum::CaptionLanguage captionLanguage MEMBER captionLanguage)
    Q_PROPERTY(bool filterProfanity MEMBER filterProfanity)
    Q_PROPERTY(bool saveTranscripts MEMBER saveTranscripts)
    Q_PROPERTY(vesk::settings_enum::FileOpenTarget openFilesIn MEMBER openFilesIn)
    Q_PROPERTY(bool autoDownloadAttachments MEMBER autoDownloadAttachments)
    Q_PROPERTY(bool keepFilesOffline MEMBER keepFilesOffline)
    Q_PROPERTY(bool mediaPermission MEMBER mediaPermission)
    Q_PROPERTY(bool locationPermission MEMBER locationPermission)
    Q_PROPERTY(bool notificationsPermission MEMBER notificationsPermission)
    Q_PROPERTY(bool externalLinksPermission MEMBER externalLinksPermission)
public:
    // Mirrors the desktop's launch-at-sign-in registration once the settings page read it.
    bool launchOnStartup = false;
    // A close request of the main window hides it to the tray instead of quitting.
    bool closeToTray = true;
    bool animations = true;
    bool highContrast = false;
    // Once set it can be replaced by another name, never cleared.
    std::optional<QString> organisation;
    bool autoSwitchOrganisation = true;
    bool sharePresenceAcrossOrganisations = false;
    bool readReceipts = true;
    bool optionalDiagnostics = false;
    bool inAppSurveys = true;
    CallForwarding callForwarding = CallForwarding::off;
    Ringtone ringtone = Ringtone::standard;
    bool emergencyCalls = true;
    MicrophoneDevice microphone = MicrophoneDevice::defaultDevice;
    SpeakerDevice speaker = SpeakerDevice::defaultDevice;
    CameraDevice camera = CameraDevice::defaultDevice;
    bool noiseSuppression = true;
    bool liveCaptions = false;
    CaptionLanguage captionLanguage = CaptionLanguage::french;
    bool filterProfanity = true;
    bool saveTranscripts = false;
    FileOpenTarget openFilesIn = FileOpenTarget::app;
    bool autoDownloadAttachments = true;
    bool keepFilesOffline = false;
    bool mediaPermission = true;
    bool locationPermission = false;
    bool notificationsPermission = true;
    bool externalLinksPermission = true;

    QString organisationName() const { return organisation.value_or(QString()); }
    // The organisation the accounts section shows selected among `names`: the setting when the
    // list holds it, else the first name; "" for an empty list. The setting itself is unchanged.
    Q_INVOKABLE QString organisationAmong(const QStringList &names) const;

    [[nodiscard]] AppSettings withRingtone(Ringtone next) const
    {
        AppSettings copy = *this;
        copy.ringtone = next;
        return copy;
    }
    [[nodiscard]] AppSettings withMicrophone(MicrophoneDevice next) const
    {
        AppSettings copy = *this;
        copy.microphone = next;
        return copy;
    }
    [[nodiscard]] AppSettings withCamera(CameraDevice next) const
    {
        AppSettings copy = *this;
        copy.camera = next;
        return copy;
    }
    // A copy with the field of that property name set to `value`; the same value for an
    // unknown field or a value of no use to it (an empty organisation keeps the current one).
    [[nodiscard]] AppSettings withField(const QString &field, const QVariant &value) const;

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

using AppSettingsStore = SettingsStore<AppSettings>;

} // namespace vesk
