/*
 * Builds the card for a voice note the member sent, and the coroutines its buttons start. The card
 * is built again when LocalTranscripts reports a change, so the words, busy state and percentage
 * are read afresh from there. The callbacks hold copies of the chat handle and line, and reach the
 * engine through the handle. Editing runs in a fixed order: find the sound file, open the editor,
 * then send what it returns as a new voice note.
 */
#include "chat_advanced/src/addons/ui/recording_cards.h"

#include "audio_editor/src/ui/audio_edit_page.h"
#include "chat_advanced/src/addons/add_on_chat.h"
#include "chat_advanced/src/addons/message_actions.h"
#include "chat_advanced/src/voice_notes/voice_notes.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/line_media/video_links.h"
#include "sound_recorder/src/ui/recording_card.h"
#include "toolkit/src/ui/rebuild.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/friendly_error.h"

#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// Binds the editing steps to the real editor, sender and file lookup. The four-argument
// editRecordingSound takes them as a parameter, so it can run with other steps in their place.
RecordingEditing productionEditing() {
    RecordingEditing editing;
    editing.edit = [](const QWidget* context, QString path, std::function<QCoro::Task<>(QString)> keepAsNew) {
        return editAudioRecording(context, std::move(path), std::move(keepAsNew));
    };
    editing.send = [](ChatHandle handle, QString path, QString title) {
        return sendRecordingToChat(std::move(handle), std::move(path), std::move(title));
    };
    editing.file = [](ChatLine line) { return ChatFiles::file(std::move(line), true); };
    return editing;
}

// A false answer and an exception both end as a message in the chat, so the card's caller gets no
// exception from a failed rename. The parameters are taken by value to stay alive while the
// coroutine is suspended.
QCoro::Task<> renameRecording(ChatHandle handle, ChatLine line, QString name) {
    try {
        auto renaming = engineOf(handle).threads().renameVoiceNote(handle.key, line.id, name);
        if (!co_await renaming) handle.say(QStringLiteral("It could not be renamed."));
    } catch (...) {
        handle.say(QStringLiteral("It could not be renamed. ") + friendlyError(std::current_exception()));
    }
}

}  // namespace

QString recordingNameOf(const ChatLine& line) {
    const QString title = line.audio ? line.audio->title.trimmed() : QString();
    return title.isEmpty() ? QStringLiteral("Voice note") : title;
}

QString recordingDetailsOf(const ChatLine& line) {
    const QDateTime at = line.at.toLocal();
    const int hour = at.time().hour();
    // Twelve-hour clock: hour 0 gives 12 am, 12 gives 12 pm, and 15 gives 3 pm.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    QString details = at.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + QString::number(twelve) + QLatin1Char(':') +
                      QStringLiteral("%1").arg(at.time().minute(), 2, 10, QLatin1Char('0')) +
                      (hour >= 12 ? QStringLiteral(" pm") : QStringLiteral(" am"));
    // No audio or no known length counts as 0, which leaves the length out. Minutes are not folded
    // into hours: 65 s reads 1:05 and 3725 s reads 62:05.
    const qint64 seconds = line.audio && line.audio->seconds ? *line.audio->seconds : 0;
    if (seconds > 0)
        details += QStringLiteral(" · ") + QString::number(seconds / 60) + QLatin1Char(':') +
                   QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return details;
}

RecordingWords recordingWordsOf(const ChatLine& line) {
    LocalTranscripts& transcripts = LocalTranscripts::instance();
    RecordingWords words;
    // The states are asked in order of detail: a rewrite has a percentage, a first writing is just
    // busy. Stored text and the failed mark are filled in when neither is running.
    if (transcripts.rewriting(line)) {
        words.busy = true;
        words.percent = transcripts.percent(line);
    } else if (transcripts.writing(line)) {
        words.busy = true;
    } else {
        const QString& text = line.extras().transcript;
        if (!text.isEmpty()) words.text = text;
        words.failed = transcripts.failed(line);
    }
    return words;
}

QCoro::Task<> editRecordingSound(QWidget* context, ChatHandle handle, ChatLine line) {
    co_await editRecordingSound(context, std::move(handle), std::move(line), productionEditing());
}

QCoro::Task<> editRecordingSound(QWidget* context, ChatHandle handle, ChatLine line, RecordingEditing editing) {
    // The widget can be destroyed while the file is looked up. The pointer is null then, and the
    // editor is not opened on a dead parent.
    QPointer<QWidget> shown(context);
    auto finding = editing.file(line);
    const QString path = co_await finding;
    if (path.isEmpty() || !shown) {
        handle.say(QStringLiteral("The recording is not on this device yet."));
        co_return;
    }
    const QString name = recordingNameOf(line);
    // Shared, so copies of the callback go on with one count. It is raised before use, so the
    // first kept piece is part 2 and the next part 3.
    auto counter = std::make_shared<int>(1);
    const auto send = editing.send;
    auto editingSound = editing.edit(context, path, [handle, name, counter, send](QString piece) -> QCoro::Task<> {
        ++*counter;
        co_await send(handle, piece, name + QStringLiteral(" (part ") + QString::number(*counter) + QLatin1Char(')'));
    });
    const std::optional<QString> saved = co_await editingSound;
    // No path, or the path that went in, means there is no new sound to send, so the edit ends
    // without a message.
    if (!saved || *saved == path) co_return;
    auto sending = send(handle, *saved, name + QStringLiteral(" (edited)"));
    co_await sending;
    handle.say(QStringLiteral("Saved as ") + name + QStringLiteral(" (edited)"));
}

QWidget* selfRecordingCard(QWidget* parent, const ChatHandle& handle, const ChatLine& line) {
    if (!line.audio || !line.fromMe) return nullptr;
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("self-recording-") + line.id);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Runs again on later rebuilds, so it captures the handle and line by value rather than the
    // references passed to this function.
    const auto build = [handle, line, host = holder](QWidget*) -> QWidget* {
        RecordingCard::Setup setup;
        setup.name = recordingNameOf(line);
        setup.details = recordingDetailsOf(line);
        setup.file = [line]() -> QCoro::Task<std::optional<QString>> {
            auto finding = ChatFiles::file(line, true);
            const QString path = co_await finding;
            co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
        };
        setup.tell = handle.say;
        setup.words = recordingWordsOf(line);
        setup.onRename = [handle, line](QString name) { return renameRecording(handle, line, std::move(name)); };
        setup.onEdit = [host, handle, line] {
            startOwnedTask(host, QStringLiteral("recording edit"), [host, handle, line]() -> QCoro::Task<> {
                // The page callback may be unset or return null; the window and then the holder
                // itself stand in as the editor's context.
                QWidget* context = handle.page ? handle.page() : host->window();
                co_await editRecordingSound(context ? context : host, handle, line);
            });
        };
        setup.onTranscribe = [handle, line] {
            // Started without an owning widget, unlike edit, save and share, which are owned by
            // the holder.
            startTask(QStringLiteral("transcribe again"), LocalTranscripts::instance().writeAgain(handle.key, line));
        };
        setup.onWordsEdited = [handle, line](QString text) -> QCoro::Task<> {
            // Edited words are stored under the line's server id, whereas a rename uses the line's
            // own id.
            co_await engineOf(handle).transcripts().set(handle.key, line.serverId, text);
        };
        setup.onSave = [host, handle, line] {
            startOwnedTask(host, QStringLiteral("save recording"), [host, handle, line]() -> QCoro::Task<> {
                co_await saveLineToPhone(host->window(), handle, line);
            });
        };
        setup.saveLabel = QStringLiteral("Save to phone");
        setup.onShare = [host, handle, line] {
            startOwnedTask(host, QStringLiteral("share recording"), [host, handle, line]() -> QCoro::Task<> {
                co_await shareLineOut(host->window(), handle, line);
            });
        };
        // Deleting is optional for a chat: without the callback, neither the action nor its
        // explanation is set on the card.
        if (handle.deleteLine) {
            setup.onDelete = [handle, line]() -> QCoro::Task<> {
                handle.deleteLine(line);
                co_return;
            };
            setup.deleteWords =
                QStringLiteral("It is deleted here, and taken off the server too if your other devices have not fetched it yet.");
        }
        return new RecordingCard(std::move(setup), host);
    };
    // The holder stays the same widget while its content is rebuilt, so the tasks it owns and the
    // pointers captured above outlast a single card.
    layout->addWidget(new Rebuild(&LocalTranscripts::instance(), build, nullptr, holder));
    return holder;
}

}  // namespace velto
