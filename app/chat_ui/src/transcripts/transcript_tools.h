#pragma once
// What the member can do with the transcript of a recording line: the actions of its status
// line ("Cancel", "Transcribe", "Transcribe again"), the links under a finished transcript
// ("Edit", "Transcribe again", "Add as captions" or "Remove captions") and the commands behind
// them. Commands that reach a friend's devices first make sure the member does not appear
// offline to that friend.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/conversation.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class LocalTranscripts;
class SplitTranscripts;
class TranscriptProgress;
class VeltoChat;
class VideoCaptions;

enum class TranscribeAction { cancel, transcribe, transcribeAgain, edit, addCaptions, removeCaptions };

QString transcribeActionLabel(TranscribeAction action);
// The icon of a link under a finished transcript.
QString transcribeActionIcon(TranscribeAction action);

// A status line's actions: "Cancel" while this device writes the words; else, when it offers
// them, "Transcribe", then "Transcribe again" when some words are there and it can be done.
// `chat` is the conversation that holds the line.
std::vector<TranscribeAction> transcribeActions(const ChatLine& line, bool offer, bool busyHere, bool someWords = true,
                                                const Conversation* chat = nullptr);

// A recording shared in pieces starts over only in a chat with one friend or the member's own
// devices, where both ends agree to throw the words so far away.
bool canTranscribeAgain(const ChatLine& line, const Conversation* chat = nullptr);

// The links under a recording's finished transcript, in the order they show; none while its
// words are still being written. Saving with captions burned in is not offered: no caption
// burner is set up.
std::vector<TranscribeAction> transcriptTools(const ChatLine& line, const Conversation* chat, LocalTranscripts& local,
                                              const TranscriptProgress& progress, const VideoCaptions& captions);

// The commands behind the actions, on a chat engine, the transcripts written on this device and
// the shared ones. The screen that runs them owns them and is their context: they end quietly
// once it is gone.
class TranscriptCommands {
public:
    TranscriptCommands(VeltoChat& chat, LocalTranscripts& transcripts, SplitTranscripts& splits)
        : chat_(chat), transcripts_(transcripts), splits_(splits) {}

    // Asks first; the whole recording is written down again from the start.
    QCoro::Task<> transcribeAgain(QWidget* context, ChatLine line);
    QCoro::Task<> carryOnTranscribing(QWidget* context, ChatLine line);
    void cancelTranscribing(const ChatLine& line);
    // Asks for the new words; a changed answer is saved on the service.
    QCoro::Task<> editTranscript(QWidget* context, ChatLine line);
    QCoro::Task<> run(QWidget* context, ChatLine line, TranscribeAction action);

private:
    struct Peer {
        QString name;
        qint64 userId = 0;
    };
    std::optional<Peer> peerOf(const ChatLine& line) const;
    QCoro::Task<bool> asOnline(QWidget* context, ChatLine line, QString actionWords, std::function<QCoro::Task<>()> run);

    VeltoChat& chat_;
    LocalTranscripts& transcripts_;
    SplitTranscripts& splits_;
};

}  // namespace velto
