// Transcripts written on this device: the recording lengths and the chunked transcriber they
// are written with, and the circle page's wait for words still being written. Transcripts
// shared in pieces: a sent video note's, the banner when they wait for the battery, and freeing
// the on-device model. A copied line's words carried to its copy.
// The battery check of transcribing is filled with the battery's (wire_battery.cpp): a low
// battery pauses shared pieces.
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_copy.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/groups/circle_fan_out.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chunked_transcriber/src/chunked_transcriber.h"
#include "one/src/recording_words.h"
#include "one/src/service_wiring.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/transcription_error.h"
#include "transcriber/src/velto_transcriber.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/nav_history.h"

#include <memory>

#include <chrono>

namespace velto {

namespace {

using Cues = LocalTranscripts::Cues;
using std::chrono::milliseconds;

// The longest recording written in one go; the transcriber stops at the real end.
constexpr milliseconds wholeRecording = std::chrono::hours(3);

QCoro::Task<std::optional<QString>> problem() {
    auto asking = ChunkedTranscriber::instance().problem();
    co_return co_await asking;
}

// A fresh run forgets the pieces kept from before and writes every one again.
QCoro::Task<Cues> transcribeWhole(QString path, bool fresh, WholeTranscriber::Progress onProgress) {
    ChunkedTranscriber& transcriber = ChunkedTranscriber::instance();
    if (!fresh) {
        auto transcribing = transcriber.transcribeTimed(std::move(path), std::move(onProgress));
        co_return co_await transcribing;
    }
    ChunkedTranscriber::RangeOptions options;
    options.fresh = true;
    options.onProgress = std::move(onProgress);
    auto transcribing = transcriber.transcribeRange(std::move(path), milliseconds(0), wholeRecording, std::move(options));
    std::optional<Cues> cues = co_await transcribing;
    if (!cues)
        throw TranscriptionStateError(
            QStringLiteral("The transcriber stopped. What it wrote down is kept: it goes on from there next time."));
    co_return std::move(*cues);
}

// Shown over the root navigator once one is up.
void batteryPauseNotice() {
    if (Navigator* root = NavHistory::navigator())
        NotificationBar::show(root, QStringLiteral("Transcribing paused: battery under 10%."));
}

// The video note this device just sent: it takes part as its sender.
void transcribeSentVideoNote(const QString& key, qint64 serverId, const QByteArray& bytes) {
    startTask(QStringLiteral("split transcript"),
              SplitTranscripts::instance().asSender(key, serverId, std::make_shared<const QByteArray>(bytes),
                                                    QStringLiteral("mp4"), true));
}

}  // namespace

SubsystemWiring transcriptsWiring() {
    using wiring::set;
    return {QStringLiteral("transcripts on this device"),
            {
                set(VELTO_SLOT(LocalTranscripts::hooks.secondsOf), recordingWords::secondsOf),
                set(VELTO_SLOT(LocalTranscripts::hooks.transcribeRange), recordingWords::cuesOf),
                set(VELTO_SLOT(LocalTranscripts::hooks.chunkedTranscriber),
                    std::optional<WholeTranscriber>(WholeTranscriber{problem, transcribeWhole})),
                set(VELTO_SLOT(SplitTranscripts::hooks.onBatteryPause), batteryPauseNotice),
                set(VELTO_SLOT(SplitTranscripts::hooks.releaseModel), [] { VeltoTranscriber::releaseModel(); }),
                set(VELTO_SLOT(PageMediaSends::hooks.transcribeSent), transcribeSentVideoNote),
                set(VELTO_SLOT(LineCopies::hooks.carryTranscript),
                    [](const QString& key, const ChatLine& line, qint64 copyId) {
                        startTask(QStringLiteral("transcript copy"), TranscriptCopy::carry(key, line, copyId));
                    }),
                set(VELTO_SLOT(CircleFanOut::hooks.transcriptWriting),
                    [](const ChatLine& line) { return LocalTranscripts::instance().writing(line); }),
            }};
}

}  // namespace velto
