// Voice notes: the composer's "Voice note" tool, the chat bar's "Voice note" action, the chat
// page's record-on-open hook and the call page's voicemail after an unanswered call. The live
// words while a note records, from this platform's own device speech engine.
#include "chat_advanced/src/addons/velto_chat_advanced.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/voice_notes/voice_notes.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "live_transcriber/src/device_speech_engine.h"
#include "live_transcriber/src/live_recording_transcript.h"
#include "one/src/service_wiring.h"
#include "toolkit_core/src/platform_channels.h"
#include "ui/src/controls/velto_action.h"

#include <QPointer>

namespace velto {

namespace {

// The chat page's own recording question first, then the recording while the page is shown.
QCoro::Task<> confirmedVoiceNote(QPointer<QWidget> context, ChatHandle handle) {
    VeltoChat& chat = handle.chat ? *handle.chat : VeltoChat::instance();
    const Conversation* conversation = handle.conversation();
    const QString name = conversation ? chat.nameOf(*conversation) : QStringLiteral("them");
    auto asking = confirmRecording(context, name, false);
    const bool confirmed = co_await asking;
    if (!confirmed || !context) co_return;
    auto recording = recordVoiceNote(context, std::move(handle));
    co_await recording;
}

ChatMenuItem voiceNoteBarAction() {
    ChatMenuItem item;
    item.icon = QStringLiteral("mic");
    item.label = QStringLiteral("Voice note");
    item.action = VeltoAction::voiceNote;
    item.shows = [](const ChatHandle& handle) { return handle.key != QLatin1String("self"); };
    item.run = [](QWidget* context, const ChatHandle& handle) { return confirmedVoiceNote(context, handle); };
    return item;
}

}  // namespace

SubsystemWiring voiceNotesWiring() {
    using wiring::set;
    return {
        QStringLiteral("voice notes"),
        {
            wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.composerTools),
                          [] { VeltoChatExtensions::hooks.composerTools.push_back(VoiceNotes::composerTool()); }),
            wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.barActions),
                          [] { VeltoChatAdvanced::addBarAction(voiceNoteBarAction()); }),
            set(VELTO_SLOT(VeltoChatHooks::hooks.recordVoiceNote),
                [](QWidget* context, ChatHandle handle) { return recordVoiceNote(context, std::move(handle)); }),
            wiring::step(
                QStringLiteral("the device speech engine"), [] { DeviceSpeechEngine::install(); },
                [] { return PlatformChannels::instance().hasHandler(PlatformChannels::deviceTranscriber); }),
            set(VELTO_SLOT(VoiceNotes::hooks.liveTranscript), [] { return LiveRecordingTranscript::forVoiceNotes(); }),
            set(VELTO_SLOT(CallScreens::hooks.leaveVoicemail),
                [](const QWidget* context, qint64 userId) { return leaveVoicemail(context, userId); }),
        }};
}

}  // namespace velto
