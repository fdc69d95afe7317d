#pragma once
// The member's own voice notes in their own chats (Yourself, this device, circle boxes), shown as
// recording cards: rename, edit the sound into parts, transcribe again, edit the words, save,
// share and delete. The voice line itself is never changed by an edit: every edited or kept
// piece reaches the chat as a new voice note of its own.
#include "chat_ui/src/extensions/chat_items.h"
#include "sound_recorder/src/recording_words.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// The voice note's title, trimmed; "Voice note" when that is empty.
QString recordingNameOf(const ChatLine& line);
// "2024-03-05 3:07 pm · 1:05": the line's local time, and the note's length when above 0 s.
QString recordingDetailsOf(const ChatLine& line);
RecordingWords recordingWordsOf(const ChatLine& line);

// What editing the sound reaches: the editor (its saved path, or none; each kept piece goes to
// the callback) and the send of a sound file as a new voice note.
struct RecordingEditing {
    std::function<QCoro::Task<std::optional<QString>>(const QWidget* context, QString path,
                                                      std::function<QCoro::Task<>(QString piece)> keepAsNew)>
        edit;
    std::function<QCoro::Task<>(ChatHandle handle, QString path, QString title)> send;
    std::function<QCoro::Task<QString>(ChatLine line)> file;
};

// Opens the audio editor on the line's sound; kept pieces and the saved result go to the chat as
// new voice notes titled "<name> (part N)" (from 2) and "<name> (edited)".
QCoro::Task<> editRecordingSound(QWidget* context, ChatHandle handle, ChatLine line);
QCoro::Task<> editRecordingSound(QWidget* context, ChatHandle handle, ChatLine line, RecordingEditing editing);

// The recording card of an own voice line, or none for any other line.
QWidget* selfRecordingCard(QWidget* parent, const ChatHandle& handle, const ChatLine& line);

}  // namespace velto
