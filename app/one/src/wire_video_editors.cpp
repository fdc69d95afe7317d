// The video editors' start-up: the simple editor writes captions with the chunked transcriber,
// the chat's "Quick edit" opens it and its "Edit video" opens the media editor, which hands its
// tracks to the photo, audio and simple video editors.
#include "audio_editor/src/ui/audio_edit_page.h"
#include "chat_advanced/src/addons/video_edit_actions.h"
#include "chunked_transcriber/src/chunked_transcriber.h"
#include "one/src/service_wiring.h"
#include "photo_editor/src/ui/photo_editor_page.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"
#include "video_editor_minimal/src/ui/video_edit_page.h"

namespace velto {

namespace {

QCoro::Task<std::optional<QString>> transcriberProblem() {
    auto asking = ChunkedTranscriber::instance().problem();
    co_return co_await asking;
}

QCoro::Task<std::vector<TimedWords>> transcribeForEditors(QString path, std::function<void(int)> onProgress) {
    auto writing = ChunkedTranscriber::instance().transcribeTimed(std::move(path), std::move(onProgress));
    co_return co_await writing;
}

QCoro::Task<std::optional<QString>> editSound(QWidget* context, QString path) {
    auto editing = editAudioRecording(context, std::move(path));
    co_return co_await editing;
}

}  // namespace

SubsystemWiring videoEditorsWiring() {
    return {QStringLiteral("video editors"),
            {
                wiring::set(VELTO_SLOT(VideoEditPage::hooks.transcriber),
                            std::optional<VideoEditTranscriber>(VideoEditTranscriber{transcriberProblem, transcribeForEditors})),
                wiring::set(VELTO_SLOT(VideoEditActions::hooks.editVideo),
                            editVideo),
                wiring::set(VELTO_SLOT(VideoEditActions::hooks.editVideoAdvanced),
                            editVideoAdvanced),
                wiring::set(VELTO_SLOT(MediaEditPage::hooks.editPhoto),
                            editPhoto),
                wiring::set(VELTO_SLOT(MediaEditPage::hooks.editAudioRecording),
                            editSound),
                wiring::set(VELTO_SLOT(MediaEditPage::hooks.editVideo),
                            editVideo),
            }};
}

}  // namespace velto
