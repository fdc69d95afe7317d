#include "chat_ui/src/extensions/velto_chat_hooks.h"

#include "ui/src/notification_bar.h"

#include <QPointer>
#include <QWidget>

namespace velto {

void VeltoChatHooks::sayBlocked(const QWidget* context, const QString& text) {
    BannerOptions options;
    if (openAppSettings) options.action = BannerAction{QStringLiteral("Open settings"), [] { openAppSettings(); }};
    NotificationBar::show(context, text, options);
}

std::optional<BannerAction> VeltoChatHooks::zavevidMapAction(QWidget* context) {
    if (!openZavevidMap) return std::nullopt;
    QPointer<QWidget> shownFrom(context);
    return BannerAction{QStringLiteral("Map"), [shownFrom] {
                            if (openZavevidMap) openZavevidMap(shownFrom, std::nullopt, false);
                        }};
}

int VeltoChatHooks::mapZoomFor(std::optional<double> accuracy) {
    if (!accuracy || *accuracy < 150) return 15;
    if (*accuracy < 600) return 14;
    if (*accuracy < 1500) return 13;
    if (*accuracy < 4000) return 12;
    return 11;
}

struct VeltoChatHooks::Scope::Saved {
    std::vector<ChatPersonSwitch> personSwitches = VeltoChatHooks::personSwitches;
    std::vector<YourselfRow> yourselfRows = VeltoChatHooks::yourselfRows;
    decltype(VeltoChatHooks::recordVoiceNote) recordVoiceNote = VeltoChatHooks::recordVoiceNote;
    decltype(VeltoChatHooks::callDetails) callDetails = VeltoChatHooks::callDetails;
    decltype(VeltoChatHooks::selfieCamera) selfieCamera = VeltoChatHooks::selfieCamera;
    decltype(VeltoChatHooks::selfieVideoCamera) selfieVideoCamera = VeltoChatHooks::selfieVideoCamera;
    decltype(VeltoChatHooks::showSelfieVideo) showSelfieVideo = VeltoChatHooks::showSelfieVideo;
    decltype(VeltoChatHooks::takeSelfieCountdown) takeSelfieCountdown = VeltoChatHooks::takeSelfieCountdown;
    decltype(VeltoChatHooks::showSelfie) showSelfie = VeltoChatHooks::showSelfie;
    decltype(VeltoChatHooks::showPictureReaction) showPictureReaction = VeltoChatHooks::showPictureReaction;
    decltype(VeltoChatHooks::recordVideoMessage) recordVideoMessage = VeltoChatHooks::recordVideoMessage;
    decltype(VeltoChatHooks::secondsOf) secondsOf = VeltoChatHooks::secondsOf;
    decltype(VeltoChatHooks::transcribeVoicemails) transcribeVoicemails = VeltoChatHooks::transcribeVoicemails;
    decltype(VeltoChatHooks::transcribeRange) transcribeRange = VeltoChatHooks::transcribeRange;
    decltype(VeltoChatHooks::dataSaverOn) dataSaverOn = VeltoChatHooks::dataSaverOn;
    decltype(VeltoChatHooks::openDataSaverSettings) openDataSaverSettings = VeltoChatHooks::openDataSaverSettings;
    decltype(VeltoChatHooks::sharedWaiting) sharedWaiting = VeltoChatHooks::sharedWaiting;
    decltype(VeltoChatHooks::sendShared) sendShared = VeltoChatHooks::sendShared;
    decltype(VeltoChatHooks::chatShown) chatShown = VeltoChatHooks::chatShown;
    decltype(VeltoChatHooks::editPicture) editPicture = VeltoChatHooks::editPicture;
    decltype(VeltoChatHooks::yourselfSubtitle) yourselfSubtitle = VeltoChatHooks::yourselfSubtitle;
    decltype(VeltoChatHooks::openSettings) openSettings = VeltoChatHooks::openSettings;
    decltype(VeltoChatHooks::openAppSettings) openAppSettings = VeltoChatHooks::openAppSettings;
    decltype(VeltoChatHooks::openZavevidMap) openZavevidMap = VeltoChatHooks::openZavevidMap;
    decltype(VeltoChatHooks::mapPreview) mapPreview = VeltoChatHooks::mapPreview;
    decltype(VeltoChatHooks::shareLocationBack) shareLocationBack = VeltoChatHooks::shareLocationBack;
    decltype(VeltoChatHooks::shareMyLocation) shareMyLocation = VeltoChatHooks::shareMyLocation;
    decltype(VeltoChatHooks::addFriend) addFriend = VeltoChatHooks::addFriend;
};

VeltoChatHooks::Scope::Scope() : saved_(std::make_unique<Saved>()) {}

VeltoChatHooks::Scope::~Scope() {
    const Saved& s = *saved_;
    personSwitches = s.personSwitches;
    yourselfRows = s.yourselfRows;
    recordVoiceNote = s.recordVoiceNote;
    callDetails = s.callDetails;
    selfieCamera = s.selfieCamera;
    selfieVideoCamera = s.selfieVideoCamera;
    showSelfieVideo = s.showSelfieVideo;
    takeSelfieCountdown = s.takeSelfieCountdown;
    showSelfie = s.showSelfie;
    showPictureReaction = s.showPictureReaction;
    recordVideoMessage = s.recordVideoMessage;
    secondsOf = s.secondsOf;
    transcribeVoicemails = s.transcribeVoicemails;
    transcribeRange = s.transcribeRange;
    dataSaverOn = s.dataSaverOn;
    openDataSaverSettings = s.openDataSaverSettings;
    sharedWaiting = s.sharedWaiting;
    sendShared = s.sendShared;
    chatShown = s.chatShown;
    editPicture = s.editPicture;
    yourselfSubtitle = s.yourselfSubtitle;
    openSettings = s.openSettings;
    openAppSettings = s.openAppSettings;
    openZavevidMap = s.openZavevidMap;
    mapPreview = s.mapPreview;
    shareLocationBack = s.shareLocationBack;
    shareMyLocation = s.shareMyLocation;
    addFriend = s.addFriend;
}

}  // namespace velto
