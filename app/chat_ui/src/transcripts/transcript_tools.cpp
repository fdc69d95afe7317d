/*
 * Decides which transcript actions a line offers and carries out the chosen one. transcriptTools
 * serves lines that have their words, transcribeActions those still to be written, and
 * TranscriptCommands::run hands the choice to its command. Commands that start a transcription
 * pass through asOnline, which settles the member's visibility to the friend before and, if
 * refused, once more after the attempt. The work itself goes either to the transcripts written on
 * this device or to the shared pieces. The sign of serverId steers much of this: positive lines
 * are on the service, negative ones are kept only here, and 0 gets no tools.
 */
#include "chat_ui/src/transcripts/transcript_tools.h"

#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "api_client/src/api_exception.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace velto {

namespace {

// Lines kept only here, and the member's own short recordings, are written on this device;
// every other recording in shared pieces.
bool writtenHere(const ChatLine& line) {
    // Asked before the split test, so a long video kept only here still counts as written here.
    if (line.serverId < 0) return true;
    if (SplitTranscripts::splits(line)) return false;
    // On the service, the member's own 20 s voice note gives true, a friend's 20 s note false, and
    // a two-minute note false whoever sent it.
    return line.fromMe;
}

// Lines on the service that split are carried on and stopped through the shared transcription.
bool sharedPieces(const ChatLine& line) { return line.serverId > 0 && SplitTranscripts::splits(line); }

bool isRecording(const ChatLine& line) {
    return line.audio || (line.attachment && (line.attachment->kind == QLatin1String("video") ||
                                              line.attachment->kind == QLatin1String("audio")));
}

void say(const QPointer<QWidget>& page, const QString& text) {
    // The page may have closed during an await; the message is then dropped.
    if (page) NotificationBar::show(page, text);
}

}  // namespace

QString transcribeActionLabel(TranscribeAction action) {
    // Without a default case the compiler can warn when an action is added and not named here. The
    // return after the switch covers values outside the enum.
    switch (action) {
    case TranscribeAction::cancel: return QStringLiteral("Cancel");
    case TranscribeAction::transcribe: return QStringLiteral("Transcribe");
    case TranscribeAction::transcribeAgain: return QStringLiteral("Transcribe again");
    case TranscribeAction::edit: return QStringLiteral("Edit");
    case TranscribeAction::addCaptions: return QStringLiteral("Add as captions");
    case TranscribeAction::removeCaptions: return QStringLiteral("Remove captions");
    }
    return {};
}

QString transcribeActionIcon(TranscribeAction action) {
    switch (action) {
    case TranscribeAction::edit: return QStringLiteral("edit");
    case TranscribeAction::transcribeAgain: return QStringLiteral("restart_alt");
    case TranscribeAction::addCaptions: return QStringLiteral("closed_caption");
    case TranscribeAction::removeCaptions: return QStringLiteral("closed_caption_disabled");
    // These two have no icon and give an empty name.
    case TranscribeAction::cancel: case TranscribeAction::transcribe: break;
    }
    return {};
}

std::vector<TranscribeAction> transcriptTools(const ChatLine& line, const Conversation* chat, LocalTranscripts& local,
                                              const TranscriptProgress& progress, const VideoCaptions& captions) {
    // Words that are only white space count as no transcript.
    if (line.serverId == 0 || line.extras().transcript.trimmed().isEmpty() || !isRecording(line)) return {};
    // A recording written in pieces gets its tools once all of it is done, so nobody edits or
    // captions half a text.
    const bool allIn = !SplitTranscripts::splits(line) || progress.doneHere(line.serverId);
    if (!allIn) return {};
    std::vector<TranscribeAction> links;
    // Saving an edit addresses the line by its id on the service, so lines kept only here get no
    // edit.
    if (line.fromMe && line.serverId > 0) links.push_back(TranscribeAction::edit);
    // While the line is being written or rewritten, starting it again is not offered.
    if (!local.rewriting(line) && !local.writing(line) && canTranscribeAgain(line, chat))
        links.push_back(TranscribeAction::transcribeAgain);
    // The captions entry is a switch: a plain video gets either the adding or the removing action,
    // never both.
    if (SplitTranscripts::plainVideo(line))
        links.push_back(captions.shows(line) ? TranscribeAction::removeCaptions : TranscribeAction::addCaptions);
    return links;
}

std::vector<TranscribeAction> transcribeActions(const ChatLine& line, bool offer, bool busyHere, bool someWords,
                                                const Conversation* chat) {
    // A running transcription hides the other choices, even when `offer` is set.
    if (busyHere) return {TranscribeAction::cancel};
    if (!offer) return {};
    std::vector<TranscribeAction> actions{TranscribeAction::transcribe};
    // Starting over makes sense only when some words exist; without them the plain action does the
    // same job.
    if (someWords && canTranscribeAgain(line, chat)) actions.push_back(TranscribeAction::transcribeAgain);
    return actions;
}

// The friend of the one-to-one chat that holds the line; none for groups and own chats.
std::optional<TranscriptCommands::Peer> TranscriptCommands::peerOf(const ChatLine& line) const {
    const std::optional<QString> key = chat_.keyOf(line);
    const Conversation* conversation = key ? chat_.conversation(*key) : nullptr;
    // An unknown chat, a group, one of the member's own chats and a chat without a user id all
    // give no peer, which also means that asOnline asks nothing.
    if (!conversation || conversation->groupId() > 0 || conversation->isSelf() || conversation->userId() <= 0)
        return std::nullopt;
    // Only the name and id are passed on, so asOnline need not hold a Conversation pointer while
    // it waits.
    return Peer{chat_.nameOf(*conversation), conversation->userId()};
}

// Runs the command once the friend may see the member online; a refusal because the member
// appears offline to them asks once more and tries once more.
QCoro::Task<bool> TranscriptCommands::asOnline(QWidget* context, ChatLine line, QString actionWords, std::function<QCoro::Task<>()> run) {
    QPointer<QWidget> page(context);
    const std::optional<Peer> peer = peerOf(line);
    AppearOffline& offline = AppearOffline::instance();
    if (peer && !co_await appearOnlineFirst(context, peer->userId, actionWords, peer->name, offline)) co_return false;
    // Goes round at most twice: a refusal on the second try fails the firstTry test below and ends
    // with a message. `run` can therefore be called twice and must leave its captures usable.
    for (bool firstTry = true;; firstTry = false) {
        try {
            co_await run();
            co_return true;
        } catch (const ApiException& error) {
            if (!page) co_return false;
            // Another try needs all four: the first attempt, a known friend, status 409 and the
            // appearOffline flag. Any other error is shown and ends the command.
            if (!firstTry || !peer || error.status != 409 || !json::flag(error.data, "appearOffline")) {
                say(page, QStringLiteral("Not started. ") + friendlyError(error));
                co_return false;
            }
        } catch (const std::exception& error) {
            say(page, QStringLiteral("Not started. ") + friendlyError(error));
            co_return false;
        }
        // Stands after the handlers because C++ does not allow co_await inside a catch block. The
        // peer is set here, since the test above returned without one.
        co_await offline.refusedBy(peer->userId);
        if (!page || !co_await appearOnlineFirst(context, peer->userId, actionWords, peer->name, offline)) co_return false;
    }
}

bool canTranscribeAgain(const ChatLine& line, const Conversation* chat) {
    if (line.serverId == 0 || !isRecording(line)) return false;
    if (!writtenHere(line)) {
        // Recordings not written here are redone through the shared pieces. That is ruled out for
        // groups, and it needs both hooks: one for the length and one for writing a range.
        if (!chat || chat->groupId() > 0 || !LocalTranscripts::hooks.secondsOf) return false;
        return bool(LocalTranscripts::hooks.transcribeRange);
    }
    // A long recording kept only here is written by ranges too and needs the same two hooks. What
    // remains, such as the member's own short note, needs the chunked transcriber instead.
    if (line.serverId < 0 && SplitTranscripts::splits(line))
        return LocalTranscripts::hooks.secondsOf && LocalTranscripts::hooks.transcribeRange;
    return LocalTranscripts::hooks.chunkedTranscriber.has_value();
}

QCoro::Task<> TranscriptCommands::transcribeAgain(QWidget* context, ChatLine line) {
    QPointer<QWidget> page(context);
    const std::optional<QString> key = chat_.keyOf(line);
    if (!key) co_return;
    QString words;
    // The question has to match what `run` does below: for the member's own short recording on the
    // service the old words stay until the new ones are done, otherwise they go at once.
    if (writtenHere(line) && line.serverId > 0) {
        words = QStringLiteral("The whole recording is written down again from the start. The new words replace the old "
                               "ones once they are done.");
    } else {
        words = QStringLiteral("The words written down so far, and any captions made from them, are thrown away, and the "
                               "whole recording is written down again from the start");
        // The sentence is left open above so that this part can be added before the full stop.
        if (peerOf(line)) words += QStringLiteral(", on both phones");
        words += QLatin1Char('.');
    }
    VeltoConfirmParts parts;
    parts.words = words;
    parts.icon = QStringLiteral("restart_alt");
    parts.confirmLabel = QStringLiteral("Transcribe again");
    auto asking = veltoConfirm(context, QStringLiteral("Transcribe again?"), parts);
    const bool sure = co_await asking;
    if (!sure || !page) co_return;
    const QString chatKey = *key;
    // The lambda is a coroutine that reads its captures after it was suspended, so the closure
    // must outlive it. asOnline holds it in its own frame.
    std::function<QCoro::Task<>()> run = [&transcripts = transcripts_, &splits = splits_, chatKey, line]() -> QCoro::Task<> {
        if (!writtenHere(line)) {
            co_await splits.again(chatKey, line);
        } else if (line.serverId < 0) {
            co_await transcripts.writeAgain(chatKey, line);
        } else {
            // Started as a task of its own, so the command ends without waiting for the new words,
            // unlike the two awaited branches.
            startTask(QStringLiteral("transcribe again"), transcripts.writeAgain(chatKey, line));
        }
    };
    auto starting = asOnline(context, line, QStringLiteral("transcribe it again"), std::move(run));
    co_await starting;
}

QCoro::Task<> TranscriptCommands::carryOnTranscribing(QWidget* context, ChatLine line) {
    const std::optional<QString> key = chat_.keyOf(line);
    if (!key) co_return;
    const QString chatKey = *key;
    std::function<QCoro::Task<>()> run = [&transcripts = transcripts_, &splits = splits_, chatKey, line]() -> QCoro::Task<> {
        // The test is sharedPieces and not writtenHere, so a friend's short recording goes to the
        // transcripts on this device as well.
        if (sharedPieces(line)) splits.carryOn(chatKey, line);
        else startTask(QStringLiteral("transcribe again"), transcripts.writeAgain(chatKey, line));
        // Neither branch awaits anything; this co_return is what makes the lambda a coroutine that
        // can return a Task.
        co_return;
    };
    auto starting = asOnline(context, line, QStringLiteral("transcribe it"), std::move(run));
    co_await starting;
}

void TranscriptCommands::cancelTranscribing(const ChatLine& line) {
    // Uses the same test as carryOnTranscribing, so that the stop reaches the side where the work
    // was started.
    if (sharedPieces(line)) splits_.stop(line.serverId);
    else transcripts_.cancel(line);
}

QCoro::Task<> TranscriptCommands::editTranscript(QWidget* context, ChatLine line) {
    QPointer<QWidget> page(context);
    const std::optional<QString> key = chat_.keyOf(line);
    if (!key) co_return;
    const QString transcript = line.extras().transcript;
    AskTextOptions options;
    options.label = QStringLiteral("Edit the transcript");
    options.initial = transcript;
    options.okLabel = QStringLiteral("Save");
    options.kind = VeltoTextKind::message;
    options.maxLength = 20000;
    auto asking = askText(context, QStringLiteral("Edit the transcript"), options);
    const std::optional<QString> answer = co_await asking;
    // Cancelling or leaving the text as it was saves nothing and shows no message.
    if (!answer || *answer == transcript || !page) co_return;
    try {
        auto saving = chat_.transcripts().set(*key, line.serverId, *answer);
        co_await saving;
        // Comes after the await inside the try, so it is said only once the saving went through.
        say(page, QStringLiteral("Transcript saved."));
    } catch (const std::exception& error) {
        say(page, QStringLiteral("Not saved. ") + friendlyError(error));
    }
}

// The line is moved into the command, which takes it by value: a reference might not last until
// the coroutine goes on.
QCoro::Task<> TranscriptCommands::run(QWidget* context, ChatLine line, TranscribeAction action) {
    switch (action) {
    case TranscribeAction::cancel: cancelTranscribing(line); break;
    case TranscribeAction::transcribe: co_await carryOnTranscribing(context, std::move(line)); break;
    case TranscribeAction::transcribeAgain: co_await transcribeAgain(context, std::move(line)); break;
    case TranscribeAction::edit: co_await editTranscript(context, std::move(line)); break;
    case TranscribeAction::addCaptions: case TranscribeAction::removeCaptions: {
        // One call does both, with true for adding and false for removing. No visibility question
        // comes first, and an exception from it goes on to the caller of run.
        auto switching = splits_.captions().setAdded(line.serverId, action == TranscribeAction::addCaptions);
        co_await switching;
        break;
    }
    }
}

}  // namespace velto
