// The sound and video tools that the pages reach through slots: recording lengths, transcripts
// of a stretch of a recording, the voicemail setting, share-ready videos, and the viewer that
// shows a member's pictures.
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chunked_transcriber/src/chunked_transcriber.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/media_hooks.h"
#include "media/src/ui/media_viewer_page.h"
#include "one/src/recording_words.h"
#include "one/src/service_wiring.h"
#include "one/src/tool_lengths.h"
#include "profile/src/ui/member_page_hooks.h"
#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/transcription_settings.h"

namespace velto {

namespace {

// The words said in the stretch; empty when nothing could be written down.
QCoro::Task<QString> transcribeRange(QString path, double start, double length) {
    auto transcribing = recordingWords::cuesOf(std::move(path), start, length);
    const std::optional<ChunkedTranscriber::Cues> cues = co_await transcribing;
    co_return cues ? MinuteTranscriber::textOf(*cues) : QString();
}

// A member's pictures in the viewer, from the one at `start`.
QCoro::Task<> showPictures(QWidget* context, QList<QPair<QByteArray, QString>> pictures, int start) {
    std::vector<ViewableMedia> items;
    for (const auto& [bytes, name] : pictures) {
        ViewableMedia item;
        item.bytes = bytes;
        item.name = name;
        items.push_back(std::move(item));
    }
    auto viewing = MediaViewerPage::open(context, std::move(items), MediaViewerOptions{.start = start});
    co_await viewing;
}

}  // namespace

SubsystemWiring toolsWiring() {
    using wiring::set;
    return {QStringLiteral("sound and video tools"),
            {
                set(VELTO_SLOT(VeltoChatHooks::hooks.secondsOf), recordingWords::secondsOf),
                set(VELTO_SLOT(VeltoChatHooks::hooks.transcribeVoicemails),
                    [] { return TranscriptionSettings::instance().voicemails(); }),
                set(VELTO_SLOT(VeltoChatHooks::hooks.transcribeRange), transcribeRange),
                set(VELTO_SLOT(VeltoChatExtensions::hooks.videoLength),
                    [](QByteArray bytes, QString extension) {
                        return toolLengths::bytesSeconds(std::move(bytes), std::move(extension), recordingWords::secondsOf);
                    }),
                set(VELTO_SLOT(MediaHooks::hooks.videoReadyHook), whatsappReady),
                set(VELTO_SLOT(MemberPageHooks::hooks.showPictures), showPictures),
            }};
}

}  // namespace velto
