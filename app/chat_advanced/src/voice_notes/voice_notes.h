#pragma once
// Voice notes from a chat: recording one (a bar in the composer, or a sheet where the caller
// has no composer), sending it at once or after review, or throwing it away; the question
// about words already in the composer; and the words that follow a sent note, written here for
// short ones and shared between the chat's devices for long ones. Voicemail records one for a
// friend from outside any open chat.
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "live_transcriber/src/live_recording_transcript.h"
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

struct VeltoMenuSheetParts;

class LiveRecordingTranscript;

// The chat's transcripts as the words of a sent note use them.
class NoteTranscripts {
public:
    // Starts the shared transcription of a sent note; callers do not wait for it.
    virtual void share(QString key, qint64 serverId, std::shared_ptr<const QByteArray> bytes, QString extension) = 0;
    virtual void noteWriting(qint64 serverId, bool on) = 0;
    virtual bool dropped(qint64 serverId) const = 0;

protected:
    ~NoteTranscripts() = default;
};

class VoiceNotes {
public:
    struct Hooks {
        // The live-words transcript a recording is given; unset, recordings never use live
        // words and the recorder writes the .m4a itself.
        std::function<std::unique_ptr<LiveRecordingTranscript>()> liveTranscript;
        VELTO_HOOK_FIELDS(liveTranscript)
    };
    static inline Hooks hooks;

    // Notes up to this many seconds get their words on this device.
    static constexpr qint64 localWordsLimit = 60;
    // Shorter files hold no sound.
    static constexpr qint64 emptyBelowBytes = 512;

    // What the words of a sent note use of the chat's transcripts: the process-wide ones unless
    // a test put others in place (they outlive their use; none puts the process-wide back).
    static NoteTranscripts& transcripts();
    static void useTranscripts(NoteTranscripts* transcripts);

    // The question asked when the composer holds words: its rows answer true to send them with
    // the note, false to keep them.
    static VeltoMenuSheetParts question();
    // The composer's "Voice note" tool, first among the send-more tray's tools.
    static ChatComposerTool composerTool();
};

// Never throws: every failure ends in a sentence through the handle's say.
QCoro::Task<> recordVoiceNote(const QWidget* context, ChatHandle handle, std::optional<QString> label = std::nullopt);
QCoro::Task<> leaveVoicemail(const QWidget* context, qint64 userId);
// Sends an existing sound file as a voice note with that title and no reply; nothing when the
// file is gone.
QCoro::Task<> sendRecordingToChat(ChatHandle handle, QString path, QString title);

}  // namespace velto
