#pragma once
#include <QString>
#include <vector>

namespace velto::startUpTable {

enum class State { filled, waits };

struct Entry {
    QString name;
    State state;
    QString owner;
};

inline const std::vector<Entry>& rows() {
    static const std::vector<Entry> table{
        {"ChatStyle::forced", State::filled, "chat model"},
        {"DeviceId::appTag", State::filled, "app shell"},
        {"DeviceId::platform", State::filled, "app shell"},
        {"VeltoDeviceContacts::onText", State::waits, "device contacts screens"},
        {"VeltoDeviceContacts::onDial", State::waits, "device contacts screens"},
        {"MediaHooks::whatsappReady", State::waits, "media layer"},
        {"MediaHooks::videoFrames", State::waits, "media layer"},
        {"MediaHooks::videoLength", State::waits, "media layer"},
        {"BroadcastPage::takePicture", State::waits, "posts"},
        {"BroadcastPage::pickMedia", State::waits, "posts"},
        {"BroadcastPage::openChat", State::waits, "posts"},
        {"BroadcastPage::stopLiveLocation", State::waits, "posts"},
        {"BroadcastPage::shareLiveLocation", State::waits, "posts"},
        {"VeltoChatHooks::openZavevidMap", State::waits, "posts (friends map)"},
        {"LocationShareTile::openLocation", State::waits, "profiles"},
        {"MemberProfilePage::chat", State::waits, "member profile page"},
        {"MemberProfilePage::videoNote", State::waits, "member profile page"},
        {"MemberProfilePage::voiceNote", State::waits, "member profile page"},
        {"PickRowTile::colourOf", State::waits, "profiles"},
        {"VeltoSecretPings::onAnswer", State::filled, "silent pings"},
        {"VeltoSecretPings::batteryAnswer", State::waits, "location (battery sharing)"},
        {"BroadcastPage::openThread", State::waits, "posts"},
        {"BroadcastPage::openGroup", State::waits, "posts"},
        {"VeltoDeviceContacts::onSharePalette", State::waits, "device contacts screens"},
        {"VeltoNotifications::deviceToken", State::filled, "notifications"},
        {"VeltoNotifications::channelId", State::filled, "notifications"},
        {"VeltoNotifications::channelName", State::filled, "notifications"},
        {"VeltoNotifications::onPush", State::filled, "notifications"},
        {"VeltoChat::ownTakers (find device)", State::waits, "location (find device)"},
        {"VeltoShareIn::composePost", State::waits, "chat add-ons (share-in)"},
        {"VeltoOne::places (create)", State::waits, "create studio"},
        {"VeltoChatHooks::openSettings", State::filled, "conversation page"},
        {"VeltoChatHooks::yourselfSubtitle", State::filled, "conversation page"},
        {"Notes::keepInAccount", State::waits, "notes"},
        {"Notes::pickPerson", State::waits, "notes"},
        {"Notes::nameOf", State::waits, "notes"},
        {"Notes::pictureOf", State::waits, "notes"},
        {"Notes::colourOf", State::waits, "notes"},
        {"Notes::tell", State::waits, "notes"},
        {"VeltoChatExtensions::lineCards", State::waits, "notes (shared-note card)"},
        {"VeltoChatHooks::yourselfNote", State::waits, "conversation page"},
        {"VeltoChatHooks::yourselfRows", State::waits, "notes (notes row)"},
        {"VeltoChatHooks::openAppSettings", State::waits, "never on this platform"},
        {"VeltoNotifications::onOpenChat", State::waits, "conversation page"},
        {"VeltoNotifications::onTappedInBackground", State::waits, "call screens"},
        {"VeltoCallAlerts::overLockScreen", State::waits, "call screens"},
        {"VeltoAccount::onLogInFailed", State::filled, "account screens (intruder selfies)"},
        {"SignInPage::askFriends", State::waits, "account screens (friend recovery page)"},
        {"CallRecording::mixAudio", State::waits, "call recording"},
        {"CallRecording::mixVideo", State::waits, "call recording"},
        {"MediaHooks::transcriber", State::waits, "media layer"},
        {"voiceNoteTranscript", State::waits, "chat add-ons (voice notes)"},
        {"VeltoChatExtensions::mediaSeconds", State::waits, "conversation page"},
        {"VeltoChatExtensions::transcribeVoicemails", State::waits, "conversation page"},
        {"VeltoChatExtensions::transcribeRange", State::waits, "conversation page"},
        {"SplitTranscripts::batteryCheck", State::waits, "chat services (transcripts)"},
        {"VeltoFindDevice::appName", State::waits, "location (find device)"},
        {"VeltoChat::hooks.announceLocateEvents", State::filled, "chat engine"},
        {"VeltoProfilePage::cards", State::waits, "own profile"},
        {"SplitTranscripts::releaseModel", State::waits, "chat services (transcripts)"},
        {"SplitTranscripts::onBatteryPause", State::waits, "chat services (transcripts)"},
        {"InlineVideo::inCall", State::waits, "media layer (inline video)"},
        {"VeltoChatExtensions::bytesSeconds", State::waits, "conversation page"},
        {"ChatMediaStore::videoPoster", State::waits, "chat services (media store)"},
        {"clipboardImageReader", State::waits, "text tools"},
    };
    return table;
}

}  // namespace velto::startUpTable
