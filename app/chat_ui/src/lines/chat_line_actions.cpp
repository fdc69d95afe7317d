// What the touches on the rows of the line list do.
#include "chat_ui/src/lines/chat_line_list.h"

#include "api_client/src/api_exception.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/album_viewer.h"
#include "chat_ui/src/line_media/chat_location_dialog.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/line_players.h"
#include "chat_ui/src/lines/media_fetch.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/show_online_gate.h"
#include "chat_ui/src/transcripts/transcript_tools.h"
#include "e2e/src/device_keys.h"
#include "media/src/media_saving.h"
#include "media/src/ui/inline_audio.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/save_file_to_device.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/friendly_error.h"
#include "ui/src/open_in_maps.h"

#include <QDesktopServices>
#include <QUrl>

namespace velto {

namespace {

// The service's sentence of a failure, else the kit's.
QString problem(std::exception_ptr error) {
    // Rethrowing is the way to get at the type behind an exception_ptr. An ApiException with an
    // empty serverMessage, like any other failure, leaves the try without returning and ends at
    // friendlyError.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        if (!failure.serverMessage.isEmpty()) return failure.serverMessage;
    } catch (...) {
    }
    return friendlyError(error);
}

// A hidden line counts as unopened only for its recipient: the member's own hidden lines are
// treated as open, and so is one with revealedAt set.
bool unopened(const ChatLine& line) { return line.hidden && !line.fromMe && !line.extras().revealedAt; }

}  // namespace

void ChatLineList::runTask(const QString& area, std::function<QCoro::Task<>()> work) {
    startOwnedTask(this, area, std::move(work));
}

void ChatLineList::runBusy(const ChatLine& line, const QString& area, std::function<QCoro::Task<>()> work) {
    // A press while the row's fetch runs does nothing: one download, one dialog, one page.
    if (state_.busyFiles.contains(line.id)) return;
    // Each run gets its own number, so a finishing fetch can tell whether the busy mark is still
    // its own. If run 4 ends while the row is marked with 5, it leaves the mark alone. The work
    // has to handle its own failures, as saveFile and openFile do, because the mark is cleared
    // after the wait.
    const int run = ++busyRuns_;
    state_.busyFiles.insert(line.id, run);
    view_->relayoutRow(model_->rowOfLine(line.id));
    runTask(area, [this, id = line.id, run, work = std::move(work)]() -> QCoro::Task<> {
        auto working = guarded(this, work());
        co_await working;
        // A row that left the screen meanwhile dropped this run; a newer run of it stays busy.
        if (state_.busyFiles.value(id) != run) co_return;
        state_.busyFiles.remove(id);
        view_->relayoutRow(model_->rowOfLine(id));
    });
}

// Turns a touch on a painted area into its action. Quick ones run here or go out as signals, and
// those that wait run as tasks. Areas this switch does not name fall through to touchedContent, so
// a new RowAction needs a case in one of the two.
void ChatLineList::touched(int row, const HitArea& area, bool secondary) {
    if (row < 0 || row >= model_->rowCount()) return;
    const RowEntry& entry = model_->row(row);
    // Handled before the kind check because it needs no line, while everything below does.
    if (area.action == RowAction::loadEarlier) {
        runTask(QStringLiteral("load earlier"), [this] { return loadEarlier(); });
        return;
    }
    if (entry.kind != RowEntry::Kind::line) return;
    // An area may name a line of its own, such as one item of an album; without a name the touch
    // means the row's line. A line that has since gone from the model ends the touch.
    const ChatLine* found = area.lineId.isEmpty() ? entry.line : model_->lineById(area.lineId);
    if (!found) return;
    // A copy, since the tasks below go on after this call, when the model may have changed and the
    // pointer may no longer hold.
    const ChatLine line = *found;
    switch (area.action) {
    case RowAction::tap: tapLine(line); break;
    case RowAction::menu: emit menuRequested(line.id); break;
    // Picking goes by the row's line rather than the touched item, and pick adds the rest of the
    // album itself.
    case RowAction::pick: pick(*entry.line); break;
    case RowAction::quote: tapQuote(line); break;
    case RowAction::reaction: tapReaction(line, area.detail, secondary); break;
    case RowAction::react: emit reactRequested(line.id); break;
    case RowAction::pokeBack: runTask(QStringLiteral("poke back"), [this] { return pokeBack(); }); break;
    case RowAction::acceptInvite: case RowAction::declineInvite: {
        const bool accept = area.action == RowAction::acceptInvite;
        runTask(QStringLiteral("answer invite"), [this, accept] { return answerInvite(accept); });
        break;
    }
    case RowAction::deleteMine: case RowAction::keepMine: {
        // One flag covers both answers, so accepting and declining, or deleting and keeping, share
        // a single path.
        const bool deleteMine = area.action == RowAction::deleteMine;
        runTask(QStringLiteral("answer delete request"),
                [this, id = line.extras().deleteRequestId, deleteMine] { return answerDeleteRequest(id, deleteMine); });
        break;
    }
    case RowAction::lookForKeys: runTask(QStringLiteral("look for keys"), [this] { return lookForKeys(); }); break;
    case RowAction::openMember:
        appRoutes::start(this, appRoutes::member, appRoutes::memberOf(line.fromUserId));
        break;
    case RowAction::editDelayed: emit editDelayedRequested(line.id); break;
    case RowAction::sendDelayedNow: emit sendDelayedNowRequested(line.id); break;
    case RowAction::cancelDelayed: emit cancelDelayedRequested(line.id); break;
    case RowAction::callDetails:
        // The hook is optional; without it the touch does nothing.
        if (VeltoChatHooks::hooks.callDetails) {
            runTask(QStringLiteral("call details"), [this, line] { return VeltoChatHooks::hooks.callDetails(this, handle_, line); });
        }
        break;
    case RowAction::transcript: {
        // The detail holds the action as a number, read the same way as for the spoken label of
        // the button.
        const auto action = TranscribeAction(area.detail.toInt());
        runTask(QStringLiteral("transcript"), [this, line, action] { return transcriptCommands_->run(this, line, action); });
        break;
    }
    default: touchedContent(line, area.action); break;
    }
}

void ChatLineList::touchedContent(const ChatLine& line, RowAction action) {
    switch (action) {
    case RowAction::openPicture: openPictures(line); break;
    case RowAction::retryPicture: pictures_->retry(line); break;
    case RowAction::playVoice: case RowAction::playSound: {
        const bool voice = action == RowAction::playVoice;
        runTask(QStringLiteral("chat sound"), [this, line, voice] { return play(line, voice); });
        break;
    }
    // Files go through runBusy rather than runTask, so the row shows the fetch and a second press
    // is ignored until it ends.
    case RowAction::saveFile: runBusy(line, QStringLiteral("save file"), [this, line] { return saveFile(line); }); break;
    case RowAction::openFile: runBusy(line, QStringLiteral("open file"), [this, line] { return openFile(line, false); }); break;
    // The true asks openFile to treat the file as a shared conversation, which changes what
    // happens when nothing can open it.
    case RowAction::readShare: runBusy(line, QStringLiteral("shared conversation"), [this, line] { return openFile(line, true); }); break;
    case RowAction::openMap: runTask(QStringLiteral("chat location"), [this, line] { return openChatLocation(this, line, chat_); }); break;
    case RowAction::directions: openPlace(line, true); break;
    case RowAction::shareLocation:
        if (VeltoChatHooks::hooks.shareMyLocation)
            runTask(QStringLiteral("share my location"), [this] { return VeltoChatHooks::hooks.shareMyLocation(this, handle_); });
        break;
    default: break;
    }
}

void ChatLineList::tapReaction(const ChatLine& line, const QString& emoji, bool secondary) {
    // A long press on a chip picks reactions; a tap gives one more of its emoji.
    if (secondary) {
        emit reactRequested(line.id);
        return;
    }
    // Without a server id there is nothing to react to, so the tap is dropped.
    if (line.serverId == 0) return;
    runTask(QStringLiteral("tap reaction"), [this, id = line.id, emoji]() -> QCoro::Task<> {
        // The question comes before the request, so a no leaves the reaction unsent.
        auto asking = guarded(this, mayShowOnline(QStringLiteral("react")));
        const bool may = co_await asking;
        if (!may) co_return;
        try {
            auto reacting = guarded(this, chat_.reactions().tapReaction(key_, id, emoji));
            co_await reacting;
        } catch (const std::exception&) {
            say(problem(std::current_exception()));
        }
    });
}

QCoro::Task<> ChatLineList::pokeBack() {
    const Conversation* chat = model_->conversation();
    if (!chat) co_return;
    // The id is copied before the wait, so the conversation pointer is not used after it.
    const qint64 friendId = chat->userId();
    try {
        auto poking = guarded(this, chat_.reactions().ping(friendId));
        co_await poking;
        say(QStringLiteral("Poked back."));
    } catch (const std::exception&) {
        say(problem(std::current_exception()));
    }
}

// The cases are tried in order, and the first that fits wins: an unopened line is revealed even
// among search results, and the member's failed line is retried rather than jumped to. With
// neither, a tap during a search, or in a thread of a conversation that is not the member's own,
// jumps to the line; otherwise it opens the menu.
void ChatLineList::tapLine(const ChatLine& line) {
    const Conversation* chat = model_->conversation();
    const bool own = chat && (chat->isSelf() || chat->isHere());
    const bool failedMine = line.fromMe && line.status == ChatStatus::failed;
    if (unopened(line)) {
        runTask(QStringLiteral("reveal"), [this, line] { return reveal(line); });
    } else if (failedMine) {
        runTask(QStringLiteral("retry"), [this, id = line.id]() -> QCoro::Task<> {
            try {
                auto retrying = guarded(this, chat_.retry(key_, id));
                co_await retrying;
            } catch (const std::exception&) {
                say(problem(std::current_exception()));
            }
        });
    } else if (state_.searching || (state_.threadId && !own)) {
        handle_.jumpTo(line);
    } else {
        emit menuRequested(line.id);
    }
}

QCoro::Task<> ChatLineList::reveal(ChatLine line) {
    // Marked before the wait so the row can show it. The catch below does not return, so the mark
    // is taken off after a failure too.
    state_.revealing.insert(line.id);
    view_->relayout();
    try {
        auto revealing = guarded(this, chat_.reactions().reveal(key_, line.id));
        co_await revealing;
        if (line.attachment && line.serverId != 0) {
            // The rest of its album opens with it, one after another.
            std::vector<QString> rest;
            if (const Conversation* chat = chat_.conversation(key_)) {
                // The ids are gathered first because lines may change while each reveal waits. For
                // a line with server id 40, these are the unopened ones whose addTo is 40. The
                // first failure ends the loop and leaves the remaining ones hidden.
                for (const ChatLine& other : chat->lines()) {
                    if (unopened(other) && other.extras().addTo == line.serverId) rest.push_back(other.id);
                }
            }
            for (const QString& id : rest) {
                auto revealingNext = guarded(this, chat_.reactions().reveal(key_, id));
                co_await revealingNext;
            }
        }
    } catch (const std::exception&) {
        say(problem(std::current_exception()));
    }
    state_.revealing.remove(line.id);
    view_->relayout();
}

void ChatLineList::tapQuote(const ChatLine& line) {
    // A line that quotes nothing and a quote whose original is gone both end in the same message.
    const ChatLine* quoted = line.replyTo ? model_->original(*line.replyTo) : nullptr;
    if (!quoted) {
        say(QStringLiteral("That message is not on this device any more."));
        return;
    }
    handle_.jumpTo(*quoted);
}

void ChatLineList::pick(const ChatLine& line) {
    // Unset means the list is not in picking mode, which differs from a set that is empty.
    if (!state_.picked) return;
    // Starts with the line itself, because a line outside an album may have no members listed.
    QSet<QString> ids{line.id};
    for (const ChatLine& member : model_->albums().of(line)) ids.insert(member.id);
    // An album is picked or dropped as a whole.
    if (state_.picked->contains(line.id)) {
        for (const QString& id : ids) state_.picked->remove(id);
    } else {
        // The touched line alone decides the direction. If it is not picked, the whole album
        // joins, and members already in the set stay there once.
        state_.picked->unite(ids);
    }
    view_->relayout();
}

bool LineVideoNoteOpener::answers(const ChatLine& line) {
    // Needs an opener to be installed, a line from someone else and an attachment named as a video
    // message; openPictures tries this before anything else.
    return bool(open) && !line.fromMe && line.attachment && line.attachment->name.startsWith(QLatin1String("video-message-"));
}

void ChatLineList::openPictures(const ChatLine& line) {
    if (LineVideoNoteOpener::answers(line)) {
        LineVideoNoteOpener::open(line);
        return;
    }
    const int row = model_->rowOfLine(line.id);
    if (row < 0 || !line.attachment) return;
    // The tapped line may be a later item of an album, while the row holds the line the album is
    // looked up by. A single picture has no album and becomes a list of one.
    const ChatLine& head = *model_->row(row).line;
    std::vector<ChatLine> album = model_->albums().of(head);
    if (album.empty()) album.push_back(head);
    // The tapped item as this list already has it; the album viewer gathers the others.
    ViewableMedia item;
    item.name = line.attachment->name;
    item.mime = line.attachment->mime;
    item.isVideo = line.attachment->kind == QLatin1String("video");
    if (item.isVideo) {
        // Replaces the whole item, so the name, mime and flag set above count only for pictures.
        item = album_viewer::videoPage(line);
    } else if (const PictureLoader::Picture* picture = pictures_->find(line.id); picture && !picture->bytes.isEmpty()) {
        // Bytes in memory are preferred, then a file already on disk, and only then a fetch. The
        // edit action comes with the first two, which have the picture at hand.
        item.bytes = picture->bytes;
        const QByteArray bytes = picture->bytes;
        item.onEdit = album_viewer::editOf(this, line, [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; });
    } else if (picture && !picture->path.isEmpty()) {
        item.path = picture->path;
        item.onEdit = album_viewer::editOfFile(this, line, picture->path);
    } else {
        // Only sets the fetch up for the viewer to call. An empty path means there is no file, and
        // is passed on as nullopt.
        item.pictureFile = [line]() -> QCoro::Task<std::optional<QString>> {
            const QString path = co_await ChatMediaStore::instance().file(line);
            if (path.isEmpty()) co_return std::nullopt;
            co_return path;
        };
    }
    runTask(QStringLiteral("media viewer"), [this, album = std::move(album), line, item = std::move(item)]() -> QCoro::Task<> {
        co_await album_viewer::viewInAlbum(this, album, line, item);
    });
}

QCoro::Task<> ChatLineList::answerInvite(bool accept) {
    const Conversation* chat = model_->conversation();
    // The answering flag is shared with answerDeleteRequest, so only one answer is under way in
    // the list at a time.
    if (state_.answering || !chat) co_return;
    const qint64 groupId = chat->groupId();
    state_.answering = true;
    view_->relayout();
    try {
        auto answering = guarded(this, chat_.memberGroups().answerInvite(groupId, accept));
        co_await answering;
        // Reached only when the answer went through; after a failure the page stays open and the
        // member can try again.
        if (!accept) emit closeRequested();
    } catch (const std::exception&) {
        say(problem(std::current_exception()));
    }
    state_.answering = false;
    view_->relayout();
}

QCoro::Task<bool> ChatLineList::mayShowOnline(QString doing) {
    // Looks the conversation up at the time of asking; doing is the word for what the member is
    // about to do, such as "react".
    return mayShowOnlineIn(this, model_->conversation(), chat_, std::move(doing));
}

QCoro::Task<> ChatLineList::answerDeleteRequest(qint64 requestId, bool deleteMine) {
    const Conversation* chat = model_->conversation();
    if (state_.answering || !chat) co_return;
    const qint64 friendId = chat->userId();
    auto asking = guarded(this, mayShowOnline(QStringLiteral("answer")));
    const bool may = co_await asking;
    // The flag is tested a second time because it is set only after the question: two presses can
    // both pass the first test and wait, and the second to return stops here.
    if (!may || state_.answering) co_return;
    state_.answering = true;
    view_->relayout();
    try {
        auto answering = guarded(this, chat_.edits().answerDeleteRequest(friendId, requestId, deleteMine));
        co_await answering;
        if (deleteMine) emit closeRequested();
    } catch (const ApiException& error) {
        // All three conditions are needed, as both hooks may be empty. The task runs besides the
        // message, which the member sees in either case.
        if (VeltoChat::hooks.isAppearOfflineRefusal && VeltoChat::hooks.isAppearOfflineRefusal(error) && VeltoChat::hooks.appearOfflineRefusedBy) {
            startTask(QStringLiteral("appear offline"), VeltoChat::hooks.appearOfflineRefusedBy(friendId));
        }
        say(problem(std::current_exception()));
    } catch (const std::exception&) {
        say(problem(std::current_exception()));
    }
    state_.answering = false;
    view_->relayout();
}

QCoro::Task<> ChatLineList::loadEarlier() {
    // Stops a second read while one is running. The flag is cleared after a failure as well,
    // otherwise earlier lines could not be asked for again.
    if (state_.loadingEarlier) co_return;
    state_.loadingEarlier = true;
    view_->relayout();
    try {
        auto reading = guarded(this, chat_.history().loadEarlier(key_));
        co_await reading;
    } catch (const std::exception&) {
        say(problem(std::current_exception()));
    }
    state_.loadingEarlier = false;
    view_->relayout();
    // Comes last, once the flag is down and the rows are laid out again, and runs after a failure
    // too.
    arranged();
}

QCoro::Task<> ChatLineList::play(ChatLine line, bool voice) {
    // A voice note plays in its line (a key on its row, a screen reader's press).
    if (InlineAudio* player = voice ? players_->voicePlayerOf(line.id) : nullptr) {
        player->toggle();
        co_return;
    }
    auto fetching = guarded(this, MediaFetch::playable(line, voice, MediaFetch::storePlayable(), [this](const QString& text) { say(text); }));
    const auto path = co_await fetching;
    // No path ends it without a word here, since the fetch was given say for its own messages.
    if (!path) co_return;
    ViewableMedia item;
    item.path = *path;
    // Voice notes and sound files both go to the viewer with the flag that openPictures sets for
    // videos.
    item.isVideo = true;
    // Relies on the caller's choice: a voice line must have audio, and any other must have an
    // attachment.
    item.name = voice ? bubble_words::voiceLabel(*line.audio) : line.attachment->name;
    std::vector<ViewableMedia> items{item};
    co_await MediaViewerPage::open(this, items);
}

QCoro::Task<> ChatLineList::saveFile(ChatLine line) {
    try {
        auto fetching = guarded(this, ChatMediaStore::instance().file(line));
        const QString path = co_await fetching;
        // Thrown so that a missing file and a failed fetch end in the same catch and the same kind
        // of message.
        if (path.isEmpty()) throw std::runtime_error("not on the server");
        const ChatAttachment& file = *line.attachment;
        // The kind decides how it is saved; anything but image, video or audio is saved as a plain
        // file.
        const SaveKind kind = file.kind == QLatin1String("image")   ? SaveKind::picture
                              : file.kind == QLatin1String("video") ? SaveKind::video
                              : file.kind == QLatin1String("audio") ? SaveKind::audio
                                                                    : SaveKind::file;
        auto saving = guarded(this, saveFileToDevice(FileToSave{path, std::nullopt}, kind, file.mime, file.name));
        const auto said = co_await saving;
        // The save may end with nothing to say, and then no message appears.
        if (said) say(*said);
    } catch (const std::exception&) {
        say(QStringLiteral("Could not fetch it. ") + friendlyError(std::current_exception()));
    }
}

QCoro::Task<> ChatLineList::openFile(ChatLine line, bool share) {
    bool opened = false;
    // Declared outside the try because the path is needed again after it, when no opener took the
    // file.
    QString path;
    try {
        auto fetching = guarded(this, ChatMediaStore::instance().file(line));
        path = co_await fetching;
        if (path.isEmpty()) throw std::runtime_error("not on the server");
        // Openers are asked one at a time in their order, and the first that returns true ends the
        // search, so an earlier one takes precedence.
        for (const ChatFileOpener& opener : VeltoChatExtensions::hooks.fileOpeners) {
            auto opening = guarded(this, opener(this, line.attachment->name, path, line));
            const bool done = co_await opening;
            if (done) {
                opened = true;
                break;
            }
        }
    } catch (const std::exception& error) {
        // An ordinary file reports the failure and stops. A shared conversation only logs it and
        // goes on to its own message below, so the member sees one message rather than two.
        if (!share) {
            say(QStringLiteral("Could not fetch it. ") + friendlyError(std::current_exception()));
            co_return;
        }
        debugLine(QStringLiteral("shared conversation: ") + QString::fromUtf8(error.what()));
    }
    if (opened) co_return;
    // A shared conversation that no opener took is not passed to the system, unlike other files.
    if (share) {
        say(QStringLiteral("This shared conversation couldn't be opened."));
    } else if (!path.isEmpty()) {
        // No share sheet on the desktop: the file goes to the program the system opens it with.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

QCoro::Task<> ChatLineList::lookForKeys() {
    if (state_.lookingForKeys) co_return;
    state_.lookingForKeys = true;
    view_->relayout();
    say(QStringLiteral("Looking for this message's key on your other devices…"));
    // Stays 0 if the search fails, so the closing message is then the one for no keys found; the
    // failure itself goes to the debug line.
    int count = 0;
    try {
        auto looking = guarded(this, DeviceKeys::instance().lookForKeys());
        count = co_await looking;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("look for keys: ") + QString::fromUtf8(error.what()));
    }
    state_.lookingForKeys = false;
    view_->relayout();
    say(bubble_words::keysFoundText(count));
}

void ChatLineList::openPlace(const ChatLine& line, bool directions) {
    if (!line.location) return;
    const ChatLocation& place = *line.location;
    // Tested before the coordinates are used, so a withheld place opens neither directions nor a
    // map.
    if (place.withheld) {
        say(QStringLiteral("Share yours to see theirs."));
        return;
    }
    if (directions) {
        openDirections(this, place.latitude, place.longitude);
    } else {
        openInMaps(this, place.latitude, place.longitude);
    }
}

}  // namespace velto
