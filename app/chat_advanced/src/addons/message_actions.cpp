#include "chat_advanced/src/addons/message_actions.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/appear_offline_pills.h"
#include "api_client/src/api_exception.h"
#include "chat_advanced/src/addons/add_on_chat.h"
#include "chat_advanced/src/addons/conversation_snapshot.h"
#include "chat_advanced/src/addons/video_edit_actions.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_signals.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/line_media/video_links.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/editor/reply_editor_page.h"
#include "media/src/media_names.h"
#include "media/src/media_saving.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/open_in_maps.h"

#include <QFile>
#include <QPointer>

namespace velto {

namespace {

bool isSelf(const ChatHandle& handle) {
    const Conversation* conversation = handle.conversation();
    if (!conversation) return false;
    return handle.key == QLatin1String("self") || conversation->isHere();
}

bool canWrite(const ChatHandle& handle) {
    const Conversation* conversation = handle.conversation();
    if (!conversation || conversation->groupId() < 1) return true;
    return conversation->canWriteGroup();
}

QString authorOf(const ChatHandle& handle, const ChatLine& line) {
    const Conversation* conversation = handle.conversation();
    if (conversation) return engineOf(handle).authorOf(*conversation, line);
    return line.fromMe ? QStringLiteral("You") : QStringLiteral("Them");
}

bool theirSelfie(const ChatLine& line) { return !line.fromMe && line.attachment && line.attachment->isSelfie(); }

bool hasMedia(const ChatLine& line) { return bool(line.attachment) || bool(line.audio); }

// The friend of a one-to-one chat, or none.
std::optional<qint64> friendOf(const Conversation* conversation) {
    if (!conversation || conversation->groupId() > 0 || conversation->userId() < 1) return std::nullopt;
    return conversation->userId();
}

bool composerSecure(const ChatHandle& handle) { return handle.composer && handle.composer->secure(); }

std::optional<ChatThread> currentThread(const ChatHandle& handle) {
    return handle.thread ? handle.thread() : std::nullopt;
}

struct FullScreenWords {
    QString title;
    QString author;
    QString note;
};

// Opens the full-screen composer over the composer's own text; the text it was closed with
// (already taken out of the composer), or none.
QCoro::Task<std::optional<QString>> writeFullScreen(QWidget* context, ChatHandle handle, ChatLine line,
                                                    FullScreenWords words) {
    ReplyEditorPage::Parts parts;
    parts.title = words.title;
    parts.quotedAuthor = words.author;
    parts.quoted = VeltoChat::wordsFor(line);
    parts.note = words.note;
    parts.sendLabel = QStringLiteral("Send");
    if (handle.openMenu) parts.onQuoteTap = [open = handle.openMenu, line] { open(line); };
    parts.handle = handle;
    parts.composer = handle.composer;
    auto editing = ReplyEditorPage::open(context, std::move(parts));
    const std::optional<QString> text = co_await editing;
    if (!text || text->trimmed().isEmpty()) co_return std::nullopt;
    if (handle.composerText) handle.composerText->clear();
    co_return text;
}

QCoro::Task<> fullReply(QWidget* context, ChatHandle handle, ChatLine line) {
    VeltoChat& chat = engineOf(handle);
    const Conversation* conversation = handle.conversation();
    FullScreenWords words;
    words.title = QStringLiteral("Reply to ") + (conversation ? chat.nameOf(*conversation) : QStringLiteral("them"));
    words.author = authorOf(handle, line);
    words.note = QStringLiteral("Sent as a reply to this message.");
    const bool hidden = composerSecure(handle);
    const std::optional<ChatThread> thread = currentThread(handle);
    auto writing = writeFullScreen(context, handle, line, words);
    const std::optional<QString> text = co_await writing;
    if (!text) co_return;
    ChatSendOptions options;
    options.replyTo = line;
    options.thread = thread;
    options.hidden = hidden;
    auto sending = chat.send(handle.key, *text, options);
    co_await sending;
}

QCoro::Task<> addAnother(QWidget* context, ChatHandle handle, ChatLine line) {
    VeltoChat& chat = engineOf(handle);
    FullScreenWords words;
    words.title = QStringLiteral("Add to your message");
    words.author = QStringLiteral("You");
    words.note = QStringLiteral("Sent as a new message, linked to this one.");
    const bool hidden = composerSecure(handle);
    const std::optional<ChatThread> thread = currentThread(handle);
    auto writing = writeFullScreen(context, handle, line, words);
    const std::optional<QString> text = co_await writing;
    if (!text) co_return;
    ChatSendOptions options;
    options.addTo = line.serverId;
    options.thread = thread;
    options.hidden = hidden;
    auto sending = chat.send(handle.key, *text, options);
    co_await sending;
}

QCoro::Task<> share(QWidget* context, ChatHandle handle, ChatLine line) {
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Share");
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("forum"),
                                       .title = QStringLiteral("Forward to Velto chats"),
                                       .subtitle = QStringLiteral("Your Velto One friends and groups"),
                                       .value = true});
    menu.items.push_back(
        VeltoMenuItem{.icon = QStringLiteral("share"), .title = QStringLiteral("Share to another app"), .value = false});
    auto asking = guarded(context, showVeltoMenuSheet<bool>(context, std::move(menu)));
    const std::optional<bool> forward = co_await asking;
    if (!forward) co_return;
    if (*forward) {
        auto forwarding = forwardLine(context, handle, line);
        co_await forwarding;
    } else {
        auto sharing = shareLineOut(context, handle, line);
        co_await sharing;
    }
}

QCoro::Task<> addToThread(QWidget* context, ChatHandle handle, ChatLine line) {
    VeltoChat& chat = engineOf(handle);
    const Conversation* conversation = handle.conversation();
    if (!conversation) co_return;
    const QStringList before = line.threads;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Add to thread");
    for (const ChatThread& thread : conversation->threads()) {
        menu.items.push_back(VeltoMenuItem{.icon = before.contains(thread.id) ? QStringLiteral("check") : QStringLiteral("forum"),
                                           .title = thread.name,
                                           .value = thread.id});
    }
    menu.items.push_back(
        VeltoMenuItem{.icon = QStringLiteral("add_circle_outline"), .title = QStringLiteral("New thread…"), .value = QString()});
    auto asking = guarded(context, showVeltoMenuSheet<QString>(context, std::move(menu)));
    const std::optional<QString> chosen = co_await asking;
    if (!chosen) co_return;
    QString id = *chosen;
    if (id.isEmpty()) {
        AskTextOptions options;
        options.hint = QStringLiteral("Its name");
        options.okLabel = QStringLiteral("Make it");
        options.kind = VeltoTextKind::name;
        auto naming = guarded(context, askText(context, QStringLiteral("New thread"), options));
        const std::optional<QString> name = co_await naming;
        if (!name) co_return;
        id = chat.threads().add(handle.key, *name).id;
    }
    if (before.contains(id)) {
        handle.say(QStringLiteral("It is in that thread already."));
        co_return;
    }
    chat.updateLine(handle.key, line.id, [id](const ChatLine& old) -> std::optional<ChatLine> {
        ChatLine changed = old;
        if (!changed.threads.contains(id)) changed.threads.append(id);
        return changed;
    });
    handle.say(QStringLiteral("Added to the thread."));
}

QCoro::Task<> markSeen(QWidget* context, ChatHandle handle, ChatLine line) {
    VeltoChat& chat = engineOf(handle);
    const Conversation* conversation = handle.conversation();
    if (!conversation) co_return;
    const QString name = chat.nameOf(*conversation);
    const MessageTarget to = std::visit([](const auto& value) { return MessageTarget(value); }, conversation->to());
    try {
        if (const std::optional<qint64> friendId = friendOf(conversation)) {
            auto allowing = MessageActions::services().appearOnline(context, *friendId, QStringLiteral("mark it as seen"), name);
            if (!co_await allowing) co_return;
        }
        auto sending = chat.messageService().send(to, ReadReceipt::encode(line.serverId), MessageActions::services().deviceToken());
        co_await sending;
        handle.say(QStringLiteral("Marked as seen; ") + name + QStringLiteral(" is told."));
    } catch (...) {
        handle.say(addOnFailure(std::current_exception()));
    }
}

QCoro::Task<> shareWithViewer(QWidget* context, ChatHandle handle, ChatLine line) {
    VeltoChat& chat = engineOf(handle);
    const Conversation* conversation = handle.conversation();
    const std::optional<qint64> friendId = friendOf(conversation);
    if (!friendId) co_return;
    const Conversation held = *conversation;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Send a copy of this chat");
    menu.explain = QStringLiteral("A copy as it is now. It won't update and can't be taken back.");
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("forum"), .title = QStringLiteral("Whole chat"), .value = false});
    menu.items.push_back(
        VeltoMenuItem{.icon = QStringLiteral("visibility"), .title = QStringLiteral("From this message on"), .value = true});
    auto asking = guarded(context, showVeltoMenuSheet<bool>(context, std::move(menu)));
    const std::optional<bool> fromHere = co_await asking;
    if (!fromHere) co_return;
    qint64 days = 0;
    if (!*fromHere) {
        auto askingDays = guarded(context, askShareDays(context));
        const std::optional<qint64> answer = co_await askingDays;
        if (!answer) co_return;
        days = *answer;
    }
    PickableChatsOptions options;
    options.groups = false;
    options.leave = {*friendId, chat.me()};
    std::vector<PickableChat> viewers = pickableChats(chat, options);
    if (viewers.empty()) {
        handle.say(QStringLiteral(
            "There is nobody to share it with yet: the viewer must be someone you have a chat with, or a friend."));
        co_return;
    }
    const QString title = *fromHere ? QStringLiteral("Share from this message on with…") : QStringLiteral("Share the conversation with…");
    auto picking = guarded(context, pickChats(context, QStringLiteral("Share"), std::move(viewers), title, std::nullopt, true));
    const std::optional<std::vector<PickableChat>> picked = co_await picking;
    if (!picked || picked->empty()) co_return;
    const PickableChat viewer = picked->front();
    try {
        if (viewer.userId > 0) chat.conversationWith(viewer.userId);
        const QString key = viewer.userId > 0 ? Conversation::keyFor(viewer.userId) : viewer.key;
        auto sending = sendSnapshot(chat, held, key, days, *fromHere ? line.serverId : 0);
        const bool sent = co_await sending;
        if (sent) handle.say(viewer.title + QStringLiteral(" has a copy of this conversation as it is now."));
        else handle.say(QStringLiteral("Could not share it."));
    } catch (...) {
        handle.say(QStringLiteral("Could not share it: ") + addOnFailure(std::current_exception()));
    }
}

QCoro::Task<> selfDestruct(QWidget*, ChatHandle handle) {
    const QString text = handle.composerText ? handle.composerText->text().trimmed() : QString();
    if (text.isEmpty()) {
        handle.say(QStringLiteral("Write the message first, then choose Disappearing message."));
        co_return;
    }
    const Conversation* conversation = handle.conversation();
    const qint64 hours = conversation ? conversation->fields().disappearHours : 48;
    handle.composerText->clear();
    if (handle.clearReply) handle.clearReply();
    ChatSendOptions options;
    options.thread = ChatThread{ChatThread::disappearing, QStringLiteral("Disappearing")};
    auto sending = engineOf(handle).send(handle.key, text, options);
    const std::optional<ChatLine> sent = co_await sending;
    if (!sent) {
        handle.say(QStringLiteral("Not sent."));
        co_return;
    }
    handle.say(QStringLiteral("Sent in Disappearing: it self-destructs for both of you after ") + QString::number(hours) +
               (hours == 1 ? QStringLiteral(" hour.") : QStringLiteral(" hours.")));
}

QCoro::Task<> pingSecretly(QWidget*, ChatHandle handle) {
    const std::optional<qint64> friendId = friendOf(handle.conversation());
    if (!friendId) co_return;
    auto pinging = MessageActions::services().pingSecretly(handle.key, *friendId);
    const std::optional<QString> failed = co_await pinging;
    if (failed) handle.say(*failed);
}

ChatMessageAction action(QString icon, QString label, std::optional<QString> subtitle, std::optional<QString> group, bool top,
                         std::function<bool(const ChatHandle&, const ChatLine&)> shows,
                         QCoro::Task<> (*run)(QWidget*, ChatHandle, ChatLine)) {
    ChatMessageAction made;
    made.icon = std::move(icon);
    made.label = std::move(label);
    made.subtitle = std::move(subtitle);
    made.group = std::move(group);
    made.top = top;
    made.shows = std::move(shows);
    made.run = [run](QWidget* context, const ChatHandle& handle, const ChatLine& line) { return run(context, handle, line); };
    return made;
}

}  // namespace

namespace {

// The account, the secret pings and the appear-offline question of this process.
class AppMessageActionServices final : public MessageActionServices {
public:
    QString deviceToken() const override {
        return VeltoAccount::instance().deviceToken();
    }
    QCoro::Task<std::optional<QString>> pingSecretly(QString key, qint64 userId) override {
        return VeltoSecretPings::instance().send(std::move(key), userId);
    }
    QCoro::Task<bool> appearOnline(const QWidget* context, qint64 userId, QString action, QString name) override {
        return appearOnlineFirst(context, userId, std::move(action), std::move(name), AppearOffline::instance());
    }
};

MessageActionServices* givenServices = nullptr;

}  // namespace

MessageActionServices& MessageActions::services() {
    static AppMessageActionServices app;
    return givenServices ? *givenServices : app;
}

void MessageActions::useServices(MessageActionServices* services) { givenServices = services; }

QString addOnFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        return refusal.message;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return friendlyError(std::current_exception());
    }
}

QString savedAudioName(const ChatLine& line) {
    if (line.attachment && !line.attachment->name.trimmed().isEmpty())
        return MediaNames::plain(line.attachment->name, QStringLiteral("file"));
    return QStringLiteral("Velto voice note ") + QString::number(line.at.millis()) + QStringLiteral(".m4a");
}

QCoro::Task<> forwardLine(QWidget* context, ChatHandle handle, ChatLine line) {
    if (theirSelfie(line)) {
        handle.say(QStringLiteral("Their selfie cannot be forwarded."));
        co_return;
    }
    VeltoChat& chat = engineOf(handle);
    PickableChatsOptions options;
    options.yourself = true;
    auto picking = guarded(context, pickChats(context, QStringLiteral("Forward"), pickableChats(chat, options),
                                              QStringLiteral("Forward to")));
    const std::optional<std::vector<PickableChat>> picked = co_await picking;
    if (!picked || picked->empty()) co_return;
    handle.say(QStringLiteral("Forwarding…"));
    try {
        auto reading = copyBytesOf(line);
        const std::optional<QByteArray> bytes = co_await reading;
        int went = 0;
        for (const PickableChat& target : *picked) {
            auto sending = sendCopyOf(chat, line, target, bytes);
            if (co_await sending) ++went;
        }
        logForCircles(*picked, QStringLiteral("forwarded"), QStringLiteral("Forwarded: ") + VeltoChat::wordsFor(line));
        handle.say(QStringLiteral("Forwarded to ") + QString::number(went) +
                   (went == 1 ? QStringLiteral(" chat.") : QStringLiteral(" chats.")));
    } catch (...) {
        handle.say(QStringLiteral("Could not forward it: ") + addOnFailure(std::current_exception()));
    }
}

QCoro::Task<> shareLineOut(QWidget* context, ChatHandle handle, ChatLine line) {
    if (theirSelfie(line)) {
        handle.say(QStringLiteral("Their selfie cannot be shared."));
        co_return;
    }
    try {
        std::optional<QString> said;
        if (hasMedia(line) && line.serverId != 0) {
            auto captioning = ChatFiles::videoWithCaptions(context, line);
            const std::optional<QString> file = co_await captioning;
            if (!file) co_return;
            QByteArray bytes;
            if (!file->isEmpty()) {
                QFile read(*file);
                if (!read.open(QIODevice::ReadOnly)) throw std::runtime_error("the file could not be read");
                bytes = read.readAll();
            } else {
                auto reading = ChatMediaStore::instance().bytes(line, !line.attachment);
                bytes = co_await reading;
            }
            // The attachment's name is the sender's; only its plain file name is written here.
            const QString name = line.attachment ? MediaNames::plain(line.attachment->name, QStringLiteral("file"))
                                                 : QStringLiteral("voice-note.m4a");
            std::optional<QString> mime;
            if (line.attachment) mime = line.attachment->mime;
            auto sharing = shareOutside(bytes, mime, name, line.text);
            said = co_await sharing;
        } else {
            QStringList parts;
            if (!line.text.trimmed().isEmpty()) parts << line.text.trimmed();
            if (line.location) parts << mapsUrlOf(line.location->latitude, line.location->longitude).toString();
            if (parts.isEmpty()) {
                handle.say(media_saving::nothingToShare);
                co_return;
            }
            auto sharing = shareOutside(std::nullopt, std::nullopt, std::nullopt, parts.join(QLatin1Char('\n')));
            said = co_await sharing;
        }
        if (said) handle.say(*said);
    } catch (...) {
        handle.say(QStringLiteral("Could not share it: ") + addOnFailure(std::current_exception()));
    }
}

QCoro::Task<> saveLineToPhone(QWidget* context, ChatHandle handle, ChatLine line) {
    const bool voice = !line.attachment;
    try {
        auto captioning = ChatFiles::videoWithCaptions(context, line, QStringLiteral("save"));
        std::optional<QString> file = co_await captioning;
        if (!file) co_return;
        QString path = *file;
        if (path.isEmpty()) {
            auto finding = ChatMediaStore::instance().playable(line, voice);
            path = co_await finding;
        }
        QString said;
        const QString kind = line.attachment ? line.attachment->kind : QString();
        if (kind == QLatin1String("image") || kind == QLatin1String("video")) {
            auto saving = saveToGallery(path, kind == QLatin1String("video"));
            said = co_await saving;
        } else if (line.attachment && kind != QLatin1String("audio") && !line.attachment->isCallRecording()) {
            auto sharing = shareLineOut(context, handle, line);
            co_await sharing;
            co_return;
        } else {
            auto saving = saveAudioToDevice(path, savedAudioName(line));
            said = co_await saving;
        }
        if (!said.isEmpty()) handle.say(said);
    } catch (...) {
        handle.say(QStringLiteral("Could not save it: ") + addOnFailure(std::current_exception()));
    }
}

std::vector<ChatMessageAction> advancedMessageActions() {
    using Line = const ChatLine&;
    using Handle = const ChatHandle&;
    std::vector<ChatMessageAction> actions;
    actions.push_back(action(QStringLiteral("open_in_full"), QStringLiteral("Reply full screen"), std::nullopt,
                             QStringLiteral("More"), false,
                             [](Handle handle, Line line) { return line.serverId != 0 && !line.notice && canWrite(handle); },
                             fullReply));
    actions.push_back(action(QStringLiteral("share"), QStringLiteral("Share"), QStringLiteral("To a chat or another app"),
                             std::nullopt, true, [](Handle, Line line) { return !line.notice && line.extras().groupInvite <= 0; }, share));
    actions.push_back(action(QStringLiteral("download"), QStringLiteral("Save to phone"), QStringLiteral("To your phone"),
                             std::nullopt, false,
                             [](Handle, Line line) {
                                 return line.serverId != 0 && !line.notice && hasMedia(line) &&
                                        (line.fromMe || !line.attachment || !line.attachment->isSelfie());
                             },
                             saveLineToPhone));
    actions.push_back(action(QStringLiteral("add_circle_outline"), QStringLiteral("Add to message"), std::nullopt,
                             std::nullopt, false,
                             [](Handle handle, Line line) {
                                 return line.fromMe && line.serverId != 0 && !line.notice && canWrite(handle);
                             },
                             addAnother));
    actions.push_back(action(QStringLiteral("forum"), QStringLiteral("Add to thread"), std::nullopt, QStringLiteral("Threads"),
                             false, [](Handle handle, Line line) { return !line.notice && !isSelf(handle); }, addToThread));
    actions.push_back(action(QStringLiteral("done_all"), QStringLiteral("Mark as seen"),
                             QStringLiteral("Tell them you have seen it"), std::nullopt, false,
                             [](Handle handle, Line line) {
                                 const Conversation* conversation = handle.conversation();
                                 const bool group = conversation && conversation->groupId() > 0;
                                 return !line.fromMe && line.serverId != 0 && !line.notice && !group && !isSelf(handle);
                             },
                             markSeen));
    actions.push_back(action(QStringLiteral("visibility"), QStringLiteral("Send a copy of this chat"),
                             QStringLiteral("A read-only snapshot"), std::nullopt, false,
                             [](Handle handle, Line line) {
                                 return line.serverId != 0 && !line.notice && friendOf(handle.conversation()).has_value();
                             },
                             shareWithViewer));
    for (ChatMessageAction& edit : selfVideoEditActions()) actions.push_back(std::move(edit));
    return actions;
}

std::vector<ChatSendOption> advancedSendOptions() {
    ChatSendOption disappearing;
    disappearing.icon = QStringLiteral("local_fire_department");
    disappearing.label = QStringLiteral("Disappearing message");
    disappearing.needsText = true;
    disappearing.shows = [](const ChatHandle& handle) {
        return handle.key != QLatin1String("self") && friendOf(handle.conversation()).has_value();
    };
    disappearing.run = [](QWidget* context, const ChatHandle& handle) { return selfDestruct(context, handle); };
    ChatSendOption online;
    online.icon = QStringLiteral("visibility_off");
    online.label = QStringLiteral("Check if online");
    online.shows = [](const ChatHandle& handle) {
        const std::optional<qint64> friendId = friendOf(handle.conversation());
        return friendId && *friendId != engineOf(handle).me();
    };
    online.run = [](QWidget* context, const ChatHandle& handle) { return pingSecretly(context, handle); };
    return {disappearing, online};
}

}  // namespace velto
