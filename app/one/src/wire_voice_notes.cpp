// Voice notes: the composer's "Voice note" tool, the chat page's record-on-open hook and the
// call page's voicemail after an unanswered call.
#include "chat_advanced/src/ui/call_screens.h"
#include "chat_advanced/src/voice_notes/voice_notes.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "one/src/service_wiring.h"

namespace velto {

SubsystemWiring voiceNotesWiring() {
    using wiring::set;
    return {QStringLiteral("voice notes"),
            {
                wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.composerTools),
                              [] { VeltoChatExtensions::hooks.composerTools.push_back(VoiceNotes::composerTool()); }),
                set(VELTO_SLOT(VeltoChatHooks::hooks.recordVoiceNote),
                    std::function<QCoro::Task<>(QWidget*, ChatHandle)>([](QWidget* context, ChatHandle handle) {
                        return recordVoiceNote(context, std::move(handle));
                    })),
                set(VELTO_SLOT(CallScreens::hooks.leaveVoicemail),
                    std::function<QCoro::Task<>(const QWidget*, qint64)>(
                        [](const QWidget* context, qint64 userId) { return leaveVoicemail(context, userId); })),
            }};
}

}  // namespace velto
