/*
 * Takes a voice note from the microphone to the sent message and on to its transcript.
 * recordVoiceNote records while barFinish waits for the member's choice, then sends at once or
 * after the review through sendNote, which sendRecordingToChat also uses for a file that already
 * exists. The words are begun before the choice is acted on, and settleWords stores or shares them
 * once the post has given a server id. The page may close during a wait, so it is held by a
 * QPointer and looked at again before it is used. The sound file stays when sending fails.
 */
#include "chat_advanced/src/voice_notes/voice_notes.h"

#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "api_client/src/api_exception.h"
#include "chat_advanced/src/voice_notes/ui/voice_note_bar.h"
#include "chat_advanced/src/voice_notes/ui/voice_note_sheet.h"
#include "chat_advanced/src/voice_notes/voice_note_words.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "platform/src/app_folders.h"
#include "sound_recorder/src/mic_recording.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// The shared transcripts of the chat and the words written on this device.
class ChatNoteTranscripts final : public NoteTranscripts {
public:
    void share(QString key, qint64 serverId, std::shared_ptr<const QByteArray> bytes, QString extension) override {
        startTask(QStringLiteral("voice note shared words"),
                  SplitTranscripts::instance().asSender(std::move(key), serverId, std::move(bytes), std::move(extension)));
    }
    void noteWriting(qint64 serverId, bool on) override { LocalTranscripts::instance().noteWriting(serverId, on); }
    bool dropped(qint64 serverId) const override { return LocalTranscripts::instance().dropped(serverId); }
};

NoteTranscripts* givenTranscripts = nullptr;

}  // namespace

// The replacement is looked up at each call, so one put in place while a note is under way also
// serves the rest of that note.
NoteTranscripts& VoiceNotes::transcripts() {
    static ChatNoteTranscripts chats;
    return givenTranscripts ? *givenTranscripts : chats;
}

void VoiceNotes::useTranscripts(NoteTranscripts* transcripts) { givenTranscripts = transcripts; }

namespace {

const QString noMicrophone =
    QStringLiteral("Velto One needs the microphone to record voice notes. Allow it in this device's settings.");

VeltoChat& engineOf(const ChatHandle& handle) { return handle.chat ? *handle.chat : VeltoChat::instance(); }

void say(const ChatHandle& handle, const QString& text) {
    if (handle.say) handle.say(text);
}

// At 64,000 bits a second the sound takes about 8,000 bytes a second, so a note of 60 seconds
// comes to roughly 480 KB.
RecorderConfig voiceNoteConfig() {
    RecorderConfig config;
    config.encoder = RecorderConfig::Encoder::aacLc;
    config.bitRate = 64000;
    config.sampleRate = 44100;
    config.channels = 2;
    config.autoGain = false;
    config.echoCancel = false;
    config.noiseSuppress = false;
    config.pauseOnInterruption = true;
    return config;
}

// Throws when there is no folder, so it has to be called inside the try of recordVoiceNote, which
// turns the error into a sentence for the member.
QString newVoiceNotePath() {
    const QString folder = AppFolders::temporary();
    if (folder.isEmpty()) throw std::runtime_error("There is no temporary folder to record into.");
    return QDir(folder).filePath(QStringLiteral("voice-") + QString::number(Clock::nowUtc().millis()) + QStringLiteral(".m4a"));
}

void deleteFile(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

// A file that cannot be opened gives no bytes, which recordVoiceNote then reports as an empty
// recording.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Rethrows the stored error to tell its type: the service's own answer continues the sentence
// after a colon, and anything else follows as a sentence of its own.
QString notSent(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return QStringLiteral("The voice note was not sent: ") + friendlyError(failure);
    } catch (...) {
        return QStringLiteral("The voice note was not sent. ") + friendlyError(std::current_exception());
    }
}

// The friend of a one-to-one chat, for the appear-online question; 0 for any other chat.
qint64 friendOf(const ChatHandle& handle) {
    const Conversation* conversation = handle.conversation();
    // A missing conversation is ruled out before its fields are read. The 0 returned makes
    // recordVoiceNote skip the question, as it asks only for ids above 0.
    if (!conversation || conversation->groupId() > 0 || conversation->isHere()) return 0;
    if (handle.key == QLatin1String("self") || handle.key == QLatin1String("here")) return 0;
    return conversation->userId();
}

// The composer's words that go with the voice note, or an empty text.
QCoro::Task<QString> withMessage(QPointer<const QWidget> context, ChatHandle handle) {
    if (!handle.composerText || !context) co_return QString();
    if (handle.composerText->text().trimmed().isEmpty()) co_return QString();
    const VeltoMenuSheetParts parts = VoiceNotes::question();
    auto asking = veltoSheet<bool>(
        context, [parts](QWidget* parent) { return new VeltoMenuSheet(parts, parent); },
        {.dismissible = false, .draggable = false});
    const std::optional<bool> attach = co_await asking;
    // A sheet that closed without an answer counts as "Send it now": the composer keeps its text
    // and the note goes without it.
    if (!attach || !*attach) co_return QString();
    // Read again after the wait, since the text may have changed while the sheet was up, and
    // cleared only after it was taken.
    const QString words = handle.composerText->text().trimmed();
    handle.composerText->clear();
    co_return words;
}

// What sendNote needs of one recording. A null words means that nothing is being written on this
// device, label is the fixed text of a note such as a voicemail, and reply set to false leaves the
// chat's open reply untouched.
struct VoiceNote {
    QString path{};
    QByteArray bytes{};
    QString extension{};
    qint64 seconds = 0;
    QString text{};
    std::shared_ptr<VoiceNoteWords> words{};
    std::optional<QString> label{};
    bool reply = true;
    QString title{};
};

// Stores the words written here as the line's transcript, or hands a note without words to the
// shared transcription; the file goes once that is settled.
QCoro::Task<> settleWords(ChatHandle handle, qint64 serverId, VoiceNote note) {
    // note.words must be set; sendNote starts this task only when it is.
    auto writing = note.words->words();
    const QString words = (co_await writing).trimmed();
    // Asked after the wait, because the line can be dropped while its words are still being
    // written.
    if (!VoiceNotes::transcripts().dropped(serverId)) {
        if (!words.isEmpty()) {
            // A failure to store is only logged, so that the writing mark is still taken off and
            // the file still deleted below.
            try {
                auto storing = engineOf(handle).transcripts().set(handle.key, serverId, words);
                co_await storing;
            } catch (...) {
                debugLine(QStringLiteral("voice note words: ") + errorText(std::current_exception()));
            }
        } else if (serverId > 0) {
            // The bytes go along in memory, so the shared transcription does not need the file
            // that is deleted below.
            VoiceNotes::transcripts().share(handle.key, serverId, std::make_shared<const QByteArray>(note.bytes), note.extension);
        }
    }
    VoiceNotes::transcripts().noteWriting(serverId, false);
    deleteFile(note.path);
}

QCoro::Task<> sendNote(ChatHandle handle, VoiceNote note) {
    std::optional<ChatLine> replyTo;
    // The reply is taken before clearReply drops it, and both happen before the send, so a reply
    // begun during the upload is not cleared with this one.
    if (note.reply) {
        if (handle.replyingTo) replyTo = handle.replyingTo();
        if (handle.clearReply) handle.clearReply();
    }
    qint64 serverId = 0;
    std::exception_ptr failure;
    try {
        auto sending = engineOf(handle).voiceAndLocations().sendVoiceNote(
            handle.key, note.bytes, QStringLiteral("voice-note.") + note.extension, note.seconds, note.title, note.text, replyTo);
        serverId = co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        say(handle, notSent(failure));  // the file stays
        co_return;
    }
    // Long notes without words go to the shared transcription right away. At 61 seconds with no
    // live transcript, words is null and the note is shared here; at 61 seconds with one, words is
    // set and settleWords shares the note only if nothing was heard.
    if (note.seconds > VoiceNotes::localWordsLimit && serverId > 0 && !note.words) {
        VoiceNotes::transcripts().share(handle.key, serverId, std::make_shared<const QByteArray>(note.bytes), note.extension);
    }
    // Words follow only where the text holds nothing but the label. "Voicemail" alone gets them
    // later, while "Voicemail: call me" already carries its own. An id of 0 leaves no line to
    // write them to; a negative id passes, and settleWords then stores words but shares nothing.
    const bool wordsFollow = (note.text.isEmpty() || (note.label && note.text == *note.label)) && note.words && serverId != 0;
    if (!wordsFollow) {
        // Typed or attached words travel as the note's text; none are written from the recording.
        deleteFile(note.path);
        co_return;
    }
    // Switched on before the task starts, because settleWords switches it off at its end and must
    // have the last say.
    VoiceNotes::transcripts().noteWriting(serverId, true);
    startTask(QStringLiteral("voice note words"), settleWords(handle, serverId, std::move(note)));
}

// Shows the bar in the composer, or a sheet without one, until the member finishes; none when
// the page went away.
QCoro::Task<std::optional<VoiceNoteFinish>> barFinish(QPointer<const QWidget> context, ChatHandle handle,
                                                      std::shared_ptr<MicRecording> mic,
                                                      ValueNotifier<QString>* liveWords, Timestamp startedAt) {
    // Shared by the bars and the handler for a closed page, since these can outlive one another
    // and this function's wait.
    auto finished = std::make_shared<Completion<VoiceNoteFinish>>();
    if (handle.setComposerBar) {
        auto finish = [finished](VoiceNoteFinish how) { finished->complete(how); };
        // Leaving the page while it records throws the recording away.
        QObject::connect(context.data(), &QObject::destroyed, [finished] {
            // Put off until later, so that the flow waiting on it does not resume in the middle of
            // the page's destruction.
            Deferred::call([finished] { finished->complete(VoiceNoteFinish::discard); });
        });
        // The composer may call this again for a new bar, so it captures by value and gives each
        // bar the same recorder and start time.
        handle.setComposerBar([mic, liveWords, startedAt, finish](QWidget* parent) -> QWidget* {
            return new VoiceNoteBar(mic, startedAt, finish, parent, liveWords);
        });
        auto waiting = finished->wait();
        const VoiceNoteFinish how = co_await waiting;
        // A composer is touched only while its page is still there; the empty function then takes
        // the bar out.
        const bool pageShown = context && (!handle.page || handle.page());
        if (pageShown) handle.setComposerBar({});
        co_return how;
    }
    auto showing = veltoSheet(
        context,
        [mic, liveWords, startedAt, finished](QWidget* parent) -> QWidget* {
            auto* holder = new QWidget(parent);
            auto* column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            QPointer<QWidget> sheet(holder);
            column->addWidget(new VoiceNoteBar(
                mic, startedAt,
                [finished, sheet](VoiceNoteFinish how) {
                    // Completed before the sheet closes, because the code after the wait reads an
                    // uncompleted finish as a sheet that went away unanswered.
                    finished->complete(how);
                    if (sheet) Navigator::close(sheet);
                },
                holder, liveWords));
            return holder;
        },
        {.dismissible = false, .draggable = false});
    co_await showing;
    // recordVoiceNote treats none like a discard.
    if (!finished->isCompleted()) co_return std::nullopt;
    auto taking = finished->wait();
    co_return co_await taking;
}

}  // namespace

QCoro::Task<> recordVoiceNote(const QWidget* context, ChatHandle handle, std::optional<QString> label) {
    QPointer<const QWidget> page(context);
    // Asked before the recorder is made, so that a refusal leaves nothing to cancel.
    if (const qint64 friendId = friendOf(handle); friendId > 0) {
        const QString name = engineOf(handle).nameOf(*handle.conversation());
        const QString action = label ? QStringLiteral("leave a voicemail") : QStringLiteral("send a voice note");
        auto asking = appearOnlineFirst(context, friendId, action, name, AppearOffline::instance());
        const bool may = co_await asking;
        if (!may || !page) co_return;
    }

    // The transcript outlives the recording: its words may come after the note was sent.
    const std::shared_ptr<LiveRecordingTranscript> transcript =
        VoiceNotes::hooks.liveTranscript ? VoiceNotes::hooks.liveTranscript() : nullptr;
    // The recorder gets a bare pointer, so the transcript has to be held for as long as it
    // records. This function holds it past the stop or cancel, and VoiceNoteWords::live takes it
    // on from there.
    std::shared_ptr<MicRecording> mic = MicRecording::make(transcript.get());
    QString path;
    // Failures are noted here and dealt with after the try, because the cancel has to be awaited
    // and co_await is not allowed inside a catch block.
    std::optional<QString> cannot;
    try {
        auto asking = mic->hasPermission();
        if (co_await asking) {
            path = newVoiceNotePath();
            auto starting = mic->start(path, voiceNoteConfig());
            co_await starting;
        } else {
            cannot = noMicrophone;
        }
    } catch (...) {
        cannot = QStringLiteral("Could not record. ") + friendlyError(std::current_exception());
    }
    if (cannot) {
        if (*cannot == noMicrophone && page) VeltoChatHooks::sayBlocked(page, *cannot);
        else say(handle, *cannot);
        auto cancelling = mic->cancel();
        co_await cancelling;
        co_return;
    }
    // Taken once the recorder has started, so the time spent on the permission question does not
    // count towards the length.
    const Timestamp startedAt = Clock::nowUtc();
    if (!page) {
        auto cancelling = mic->cancel();
        co_await cancelling;
        co_return;
    }

    ValueNotifier<QString>* liveWords = transcript ? &transcript->liveWords() : nullptr;
    auto showing = barFinish(page, handle, mic, liveWords, startedAt);
    const std::optional<VoiceNoteFinish> how = co_await showing;
    // Measured before stop, so the time stop takes is not counted, and cut to whole seconds: 1.9
    // becomes 1, and 0.9 becomes 0, which is too short to send.
    const qint64 seconds = (Clock::nowUtc().micros() - startedAt.micros()) / 1'000'000;
    if (!how || *how == VoiceNoteFinish::discard) {
        auto cancelling = mic->cancel();
        co_await cancelling;
        deleteFile(path);
        co_return;
    }
    const bool liveRan = mic->live();
    auto stopping = mic->stop();
    // stop may answer with a different file from the one asked for; from here on path means that
    // file, for reading, for the words and for deleting.
    if (const std::optional<QString> kept = co_await stopping) path = *kept;
    const QByteArray bytes = bytesOf(path);
    if (seconds < 1 || bytes.size() < VoiceNotes::emptyBelowBytes) {
        say(handle, seconds < 1 ? QStringLiteral("Too short to send.")
                                : QStringLiteral("The recording came out empty: something else had the microphone. Try again."));
        deleteFile(path);
        co_return;
    }
    const bool local = seconds <= VoiceNotes::localWordsLimit;
    // Four cases, by length and live words. 40 seconds live: the words heard, or else those of the
    // file. 90 seconds live: the words heard or none. 40 seconds not live: the words of the file.
    // 90 seconds not live: null, which sends the note to the shared transcription.
    const std::shared_ptr<VoiceNoteWords> words =
        liveRan  ? VoiceNoteWords::live(transcript, local ? std::optional(path) : std::nullopt)
        : local ? VoiceNoteWords::start(path)
                : nullptr;
    // A WAV when the encode at stop failed: the note goes as the file it is.
    const qsizetype dot = path.lastIndexOf(u'.');
    // "voice-1.wav" gives "wav"; a path without a dot is taken for m4a.
    const QString extension = dot > 0 ? path.mid(dot + 1) : QStringLiteral("m4a");
    VoiceNote note{.path = path, .bytes = bytes, .extension = extension, .seconds = seconds, .words = words,
                   .label = label};

    if (*how == VoiceNoteFinish::send) {
        QString typed;
        // A labelled note skips the question, so the composer's words stay where they are.
        if (!label && page) {
            auto asking = withMessage(page, handle);
            typed = co_await asking;
        }
        note.text = label ? *label : typed;
        auto sending = sendNote(handle, std::move(note));
        co_await sending;
        co_return;
    }
    if (!page) {  // nothing is sent after a review the page did not live to show
        deleteFile(path);
        co_return;
    }
    auto reviewing = reviewVoiceNote(page, path, seconds, words);
    // The review shows the same words object that the note carries, so the writing is not begun a
    // second time.
    const std::optional<QString> reviewed = co_await reviewing;
    if (!reviewed) {
        deleteFile(path);
        co_return;
    }
    QString typed;
    if (!label && page) {
        auto asking = withMessage(page, handle);
        typed = co_await asking;
    }
    if (label) {
        // With the label "Voicemail" and the reviewed words "call me", the text is "Voicemail:
        // call me".
        note.text = reviewed->isEmpty() ? *label : *label + QStringLiteral(": ") + *reviewed;
    } else {
        // The composer's words come first and empty parts are left out, so no blank line appears.
        // If both are empty, so is the text, and sendNote can still let the words follow.
        QStringList parts;
        for (const QString& part : {typed, *reviewed}) {
            if (!part.isEmpty()) parts << part;
        }
        note.text = parts.join(u'\n');
    }
    auto sending = sendNote(handle, std::move(note));
    co_await sending;
}

QCoro::Task<> leaveVoicemail(const QWidget* context, qint64 userId) {
    VeltoChat::instance().conversationWith(userId);
    const ChatHandle handle = ChatHandle::outsideChat(QStringLiteral("u") + QString::number(userId), context);
    auto recording = recordVoiceNote(context, handle, QStringLiteral("Voicemail"));
    co_await recording;
}

QCoro::Task<> sendRecordingToChat(ChatHandle handle, QString path, QString title) {
    if (!QFile::exists(path)) co_return;
    const QByteArray bytes = bytesOf(path);
    // The length stays 0 when it cannot be measured, which counts as a short note. Measured
    // lengths are rounded: 60.4 becomes 60 and is written here, 60.6 becomes 61 and is not.
    qint64 seconds = 0;
    if (LocalTranscripts::hooks.secondsOf) {
        auto measuring = LocalTranscripts::hooks.secondsOf(path);
        if (const std::optional<double> length = co_await measuring) seconds = qRound64(*length);
    }
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString extension = dot > 0 ? path.mid(dot + 1) : QStringLiteral("m4a");
    VoiceNote note{.path = path, .bytes = bytes, .extension = extension, .seconds = seconds,
                   .words = seconds <= VoiceNotes::localWordsLimit ? VoiceNoteWords::start(path) : nullptr,
                   .reply = false, .title = title};
    // sendNote deletes the file at path after a successful send, so the caller gives the file away
    // with this call.
    auto sending = sendNote(std::move(handle), std::move(note));
    co_await sending;
}

// withMessage opens these rows as a sheet that answers a bool, so the values of the items have to
// stay bools.
VeltoMenuSheetParts VoiceNotes::question() {
    VeltoMenuSheetParts parts;
    parts.title = QStringLiteral("Your voice note");
    parts.items = {
        VeltoMenuItem{.icon = QStringLiteral("attach_file"),
                      .title = QStringLiteral("Attach it to your message"),
                      .subtitle = QStringLiteral("Your words and the voice note go together."),
                      .value = true},
        VeltoMenuItem{.icon = QStringLiteral("send"),
                      .title = QStringLiteral("Send it now"),
                      .subtitle = QStringLiteral("Then carry on writing your message."),
                      .value = false},
    };
    return parts;
}

ChatComposerTool VoiceNotes::composerTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("mic");
    tool.hint = QStringLiteral("Record a voice note");
    tool.label = QStringLiteral("Voice note");
    tool.firstInTray = true;
    tool.run = [](QWidget* context, const ChatHandle& handle) { return recordVoiceNote(context, handle); };
    return tool;
}

}  // namespace velto
