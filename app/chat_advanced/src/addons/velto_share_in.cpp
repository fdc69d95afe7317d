/*
 * Takes shared words and files to the place the member picks and reports what did not arrive.
 * offer() waits for a page, gives the chat engine a limited time to start, shows the sheet and
 * branches on the chosen row's value. The member's own chats are sent to directly through
 * sendToOwnChat(), which gathers failures in a ShareMisses; for another chat the share is left in
 * a hook slot and that chat is opened. A page can close during any wait, so the methods that use
 * it afterwards hold it in a QPointer and test it first. An empty ShareMisses means nothing is
 * left over, while no value at all means the offer could not be completed.
 */
#include "chat_advanced/src/addons/velto_share_in.h"

#include "account/src/services/velto_account.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/share_inbox.h"
#include "chat_advanced/src/addons/ui/add_on_colours.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_thread.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "zavevid/src/velto_zavevid.h"

#include <QPointer>

namespace velto {

namespace {

// Fifty looks with a tenth of a second between them give a page about five seconds to appear
// before rootPage() answers null.
constexpr int pageLooks = 50;
constexpr std::chrono::milliseconds pageWait{100};
constexpr std::chrono::seconds chatsWithin{8};

VeltoChat& engine() { return ChatPageServices::current().engine(); }

// Files without a path are left out, so the result can be shorter than `files` and its positions
// must not be used as indexes into it.
QStringList pathsOf(const std::vector<PickedFile>& files) {
    QStringList paths;
    for (const PickedFile& file : files)
        if (!file.path.isEmpty()) paths << file.path;
    return paths;
}

// The page the sheet goes over: the root navigator's top page once there is one.
QCoro::Task<QWidget*> rootPage() {
    // Looks before it waits, so a page that is already there is returned without delay. Both the
    // navigator and its top route may still be missing during a cold start, and a route may not
    // have its widget yet.
    for (int look = 0; look < pageLooks; ++look) {
        if (Navigator* root = Navigator::root())
            if (Route* top = root->current(); top && top->widget()) co_return top->widget();
        auto waiting = delay(pageWait);
        co_await waiting;
    }
    co_return nullptr;
}

// Takes the task by value, so this frame owns it until it ends. Awaiting the result never throws
// what `work` threw, so use it only where a failure may be ignored.
QCoro::Task<> quietly(QCoro::Task<> work) {
    try {
        co_await work;
    } catch (...) {
        // The sheet still opens; the chat picker lists what there is.
    }
}

// The engine and the kept friends list at once, so that the chat picker names friends right
// after a cold start.
QCoro::Task<> startedTogether() {
    // A QCoro task begins to run when it is called, so both are under way before the first await.
    // Each has its own quietly(), so a failed engine start does not skip the wait for the friends
    // list.
    auto starting = quietly(engine().start());
    auto restoring = quietly(VeltoZavevid::instance().restore());
    co_await starting;
    co_await restoring;
}

QCoro::Task<> startChats() {
    // The outer quietly() covers the time limit as well: if that ends in an exception, offer()
    // still goes on to show its sheet.
    auto both = quietly(withTimeLimit(startedTogether(), chatsWithin));
    co_await both;
}

// One album of the files to a chat kept by the engine alone ("self" or "here"); the files that
// did not go are added to `misses`.
QCoro::Task<> sendAlbum(QString key, std::vector<PickedFile> files, ShareMisses& misses) {
    // A share of words alone ends here, before an album without files could be sent.
    if (files.empty()) co_return;
    std::vector<AlbumUpload> uploads;
    std::vector<std::optional<QByteArray>> thumbs;
    QStringList names;
    for (const PickedFile& file : files) {
        names << file.name;
        // The reader holds its own copy of the file, since it may run after this loop turn is
        // over. It is a coroutine that reads the copy from the lambda object, so the upload that
        // holds the lambda must live until the reading ends.
        uploads.push_back(AlbumUpload{file.name, [file]() -> QCoro::Task<QByteArray> {
                                          auto reading = file.bytesToSend();
                                          co_return co_await reading;
                                      }});
        // One empty entry for each file keeps this list as long as `uploads`.
        thumbs.push_back(std::nullopt);
    }
    QString firstFailure;
    // firstFailure is captured by reference, which holds because this frame waits for the sending
    // to end before it reads the variable. names.value() gives an empty string for an index out of
    // range. Every failure is logged, but the first sentence is the one kept.
    const auto failed = [names, &firstFailure](int index, std::exception_ptr error) {
        debugLine(QStringLiteral("share of ") + names.value(index) + QStringLiteral(": ") + errorText(error));
        if (firstFailure.isEmpty()) firstFailure = friendlyError(error);
    };
    auto sending = sendChatAlbum(engine(), key, std::move(uploads), failed, std::move(thumbs));
    const std::vector<std::optional<ChatLine>> lines = co_await sending;
    // Results are matched to files by position, and a missing result counts as a miss. With three
    // files and the results {line, none}, the indexes 1 and 2 are added.
    for (size_t index = 0; index < files.size(); ++index)
        if (index >= lines.size() || !lines[index]) misses.files.push_back(index);
    // A sentence already there, such as the one from failed words, came first and is kept.
    if (misses.sentence.isEmpty()) misses.sentence = firstFailure;
}

// Marks a whole share as missed: three files give the indexes 0, 1 and 2. Words of blanks alone do
// not count, matching sendToOwnChat(), which does not send them.
ShareMisses everything(const QString& text, const std::vector<PickedFile>& files, QString sentence) {
    ShareMisses misses;
    misses.text = !text.trimmed().isEmpty();
    for (size_t index = 0; index < files.size(); ++index) misses.files.push_back(index);
    misses.sentence = std::move(sentence);
    return misses;
}

// The words, then the files, to one of the member's own chats; a failure of either is written
// as a debug line after `what` and kept in the answer, and the other part still goes.
QCoro::Task<ShareMisses> sendToOwnChat(QString key, QString text, std::vector<PickedFile> files, QString what) {
    ShareMisses misses;
    VeltoChat& chat = engine();
    // Every key other than "self" is treated as this device's chat; the two callers pass "self"
    // and "here".
    if (key == QLatin1String("self")) chat.yourself();
    else chat.here();
    if (!text.trimmed().isEmpty()) {
        try {
            if (key == QLatin1String("self")) {
                auto sending = chat.sendToOtherDevices(text);
                co_await sending;
            } else {
                auto sending = chat.send(key, text);
                co_await sending;
            }
        } catch (...) {
            debugLine(what + errorText(std::current_exception()));
            misses.text = true;
            misses.sentence = friendlyError(std::current_exception());
        }
    }
    try {
        // `files` is copied, not moved, because the catch below still needs the list. sendAlbum()
        // writes into `misses` by reference, so it has to be awaited before this frame ends.
        auto album = sendAlbum(key, files, misses);
        co_await album;
    } catch (...) {
        debugLine(what + errorText(std::current_exception()));
        // The empty text leaves misses.text as the first part set it. The file list is replaced,
        // not extended, so indexes noted before the exception do not appear twice.
        const ShareMisses all = everything(QString(), files, friendlyError(std::current_exception()));
        misses.files = all.files;
        if (misses.sentence.isEmpty()) misses.sentence = all.sentence;
    }
    co_return misses;
}

void sayMissed(const QWidget* context, const ShareMisses& misses) {
    if (misses.any()) NotificationBar::show(context, QStringLiteral("Not shared: ") + misses.sentence);
}

// Without a navigator or a registered route it ends quietly; by then the sending is over, so only
// the view of it is lost.
QCoro::Task<> openYourselfThread(QWidget* context, QString thread) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !RouteRegistry::has(chatsPages::yourselfThread)) co_return;
    auto opening = RouteRegistry::push(navigator, chatsPages::yourselfThread, QVariantMap{{QStringLiteral("id"), thread}});
    co_await opening;
}

void openWith(QWidget* context, const PickableChat& chat, const QString& text, const std::vector<PickedFile>& files) {
    // A missing type becomes an empty string here, and the hook set in installSendShared() turns
    // it back into no type. Files without a path are left out.
    QList<ChatSharedFile> shared;
    for (const PickedFile& file : files)
        if (!file.path.isEmpty()) shared << ChatSharedFile{file.path, file.name, file.mime.value_or(QString())};
    // Filled before the route starts, so that the share is waiting when the page opens. The slot
    // holds one share: another one set before it is taken replaces it.
    VeltoChatHooks::hooks.sharedWaiting = ChatShared{chat.key, text, shared};
    appRoutes::start(context, appRoutes::chat, appRoutes::chatOf(chat.key));
}

}  // namespace

void VeltoShareIn::installSendShared() {
    VeltoChatHooks::hooks.sendShared = [](QWidget* context, ChatHandle handle, QList<ChatSharedFile> shared) -> QCoro::Task<> {
        std::vector<PickedFile> files;
        for (const ChatSharedFile& one : shared) {
            PickedFile file = PickedFile::of(one.path, one.mime.isEmpty() ? std::nullopt : std::optional<QString>(one.mime));
            // The name that came with the share wins over the one PickedFile::of() set from the
            // path.
            if (!one.name.isEmpty()) file.name = one.name;
            files.push_back(std::move(file));
        }
        if (files.empty()) co_return;
        auto sending = guarded(context, sendSharedFiles(context, handle, std::move(files)));
        co_await sending;
    };
}

void VeltoShareIn::start() {
    static bool started = false;
    if (started) return;
    started = true;
    // The account loading is handed over as a function, so it runs when the inbox calls it, not
    // here.
    ShareInbox::instance().start(AppLifecycle::instance(), [] { return VeltoAccount::instance().load(); });
}

// Each row's value is the string that offer() compares with, so a new row needs a branch there; an
// unknown value would end as an empty answer, as if nothing were left to send. These values are
// not chat keys: "thisdevice" leads to the chat with the key "here".
ShowMenuSheet VeltoShareIn::destinationSheet(QString title, QString note) {
    ShowMenuSheet sheet;
    sheet.title = title;
    sheet.subtitle = note;
    if (hooks.composePost)
        sheet.items.push_back({.icon = QStringLiteral("campaign"), .colour = addOnColours::post(),
                               .title = QStringLiteral("A post to your friends"), .value = QStringLiteral("broadcast")});
    sheet.items.push_back({.icon = QStringLiteral("devices"), .colour = FixedRoles::actions.person,
                           .title = QStringLiteral("Yourself"),
                           .subtitle = QStringLiteral("To your other devices: also opens on your computer, where you are logged in"),
                           .value = QStringLiteral("self")});
    sheet.items.push_back({.icon = QStringLiteral("phonelink_lock"), .colour = FixedRoles::actions.plain,
                           .title = QStringLiteral("Yourself: On This Device"), .subtitle = ChatThread::thisDeviceNote,
                           .value = QStringLiteral("thisdevice")});
    sheet.items.push_back({.icon = QStringLiteral("chat_bubble"), .colour = FixedRoles::actions.chat,
                           .title = QStringLiteral("A chat"), .value = QStringLiteral("chat")});
    return sheet;
}

QCoro::Task<std::optional<ShareMisses>> VeltoShareIn::offer(QString title, QString note, QString text,
                                                            std::vector<PickedFile> files) {
    // Nothing was shared, so the answer is "nothing missed" and no sheet is shown.
    if (text.isEmpty() && files.empty()) co_return ShareMisses{};
    auto finding = rootPage();
    QWidget* found = co_await finding;
    // From here on each await can outlast the page. A null from rootPage() and a page deleted
    // later both show as a null QPointer, and both give no value.
    QPointer<QWidget> page(found);
    if (!page) co_return std::nullopt;
    auto starting = startChats();
    co_await starting;
    if (!page) co_return std::nullopt;
    auto choosing = showVeltoMenuSheet<QString>(page.data(), destinationSheet(title, note));
    const std::optional<QString> choice = co_await choosing;
    if (!page) co_return std::nullopt;
    if (!choice) co_return ShareMisses{};  // closed: the member let it go
    // The hook is tested again because it may have been cleared while the sheet was open.
    // composePost reports no result, so this branch ends in the empty answer at the bottom.
    if (*choice == QLatin1String("broadcast") && hooks.composePost) {
        auto composing = hooks.composePost(page.data(), text, pathsOf(files));
        co_await composing;
    } else if (*choice == QLatin1String("self")) {
        auto sending = toYourself(page.data(), text, files);
        co_return co_await sending;
    } else if (*choice == QLatin1String("thisdevice")) {
        auto keeping = keepOnThisDevice(page.data(), text, files);
        co_return co_await keeping;
    } else if (*choice == QLatin1String("chat")) {
        PickableChatsOptions options;
        options.yourself = true;
        auto picking = pickChats(page.data(), QStringLiteral("Share"), pickableChats(engine(), options), QStringLiteral("Share to"),
                                 std::nullopt, true);
        const std::optional<std::vector<PickableChat>> picked = co_await picking;
        if (!page) co_return std::nullopt;
        // Closing the picker counts as letting the share go, like closing the sheet. The test for
        // an empty list also guards front(), the one pick that is used.
        if (!picked || picked->empty()) co_return ShareMisses{};
        auto sending = sendTo(page.data(), picked->front(), text, files);
        co_return co_await sending;
    }
    co_return ShareMisses{};
}

// The misses are dropped here, as this caller gets no answer; the own-chat branches of sendTo()
// have already shown them in the banner.
QCoro::Task<> VeltoShareIn::shareFiles(QWidget* context, PickableChat chat, std::vector<PickedFile> files) {
    auto sending = sendTo(context, std::move(chat), QString(), std::move(files));
    co_await sending;
}

QCoro::Task<ShareMisses> VeltoShareIn::sendTo(QWidget* context, PickableChat chat, QString text, std::vector<PickedFile> files) {
    // The member's own chats are sorted out first, because they are sent to at once and can report
    // misses. The branch for other chats answers empty as soon as the page is asked for, before
    // the files have gone.
    if (chat.isSelf()) {
        auto sending = toYourself(context, text, files);
        co_return co_await sending;
    }
    if (chat.isHere()) {
        auto keeping = keepOnThisDevice(context, text, files);
        co_return co_await keeping;
    }
    // The chat's page takes them over; the attach flow reports its own failures there.
    openWith(context, chat, text, files);
    co_return ShareMisses{};
}

QCoro::Task<ShareMisses> VeltoShareIn::toYourself(QWidget* context, QString text, std::vector<PickedFile> files) {
    QPointer<QWidget> page(context);
    // Without a positive member id nothing is tried: the whole share comes back as missed, with no
    // sentence, no banner and no thread opened.
    if (engine().me() <= 0) co_return everything(text, files, QString());
    auto sending = sendToOwnChat(QStringLiteral("self"), text, files, QStringLiteral("share to yourself: "));
    const ShareMisses misses = co_await sending;
    // The misses are returned even when the page has gone, so the caller still learns what did not
    // go; only the banner and the thread are skipped.
    if (!page) co_return misses;
    sayMissed(page.data(), misses);
    // Started as a task of its own, not awaited, so the answer does not wait for the thread to
    // open. It opens after a failure too.
    startTask(QStringLiteral("open yourself thread"), openYourselfThread(page.data(), QStringLiteral("other-devices")));
    co_return misses;
}

// Takes the same steps as toYourself(), but without the member id check, so words and files can be
// kept here when engine().me() is 0.
QCoro::Task<ShareMisses> VeltoShareIn::keepOnThisDevice(QWidget* context, QString text, std::vector<PickedFile> files) {
    QPointer<QWidget> page(context);
    auto keeping = sendToOwnChat(QStringLiteral("here"), text, files, QStringLiteral("share to this device: "));
    const ShareMisses misses = co_await keeping;
    if (!page) co_return misses;
    sayMissed(page.data(), misses);
    startTask(QStringLiteral("open yourself thread"), openYourselfThread(page.data(), QStringLiteral("this-device")));
    co_return misses;
}

}  // namespace velto
