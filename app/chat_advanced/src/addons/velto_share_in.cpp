#include "chat_advanced/src/addons/velto_share_in.h"

#include "account/src/services/velto_account.h"
#include "chat_advanced/src/addons/add_on_colours.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/share_inbox.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_thread.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/velto_menu_sheet.h"

#include <QPointer>

namespace velto {

namespace {

constexpr int pageLooks = 50;
constexpr std::chrono::milliseconds pageWait{100};
constexpr std::chrono::seconds chatsWithin{8};

VeltoChat& engine() { return ChatPageServices::current().engine(); }

QStringList pathsOf(const std::vector<PickedFile>& files) {
    QStringList paths;
    for (const PickedFile& file : files)
        if (!file.path.isEmpty()) paths << file.path;
    return paths;
}

// The page the sheet goes over: the root navigator's top page once there is one.
QCoro::Task<QWidget*> rootPage() {
    for (int look = 0; look < pageLooks; ++look) {
        if (Navigator* root = Navigator::root())
            if (Route* top = root->current(); top && top->widget()) co_return top->widget();
        auto waiting = delay(pageWait);
        co_await waiting;
    }
    co_return nullptr;
}

QCoro::Task<> startChats() {
    try {
        auto starting = withTimeLimit(engine().start(), chatsWithin);
        co_await starting;
    } catch (...) {
        // The sheet still opens; the chat picker lists what the engine has.
    }
}

// One album of the files to a chat kept by the engine alone ("self" or "here").
QCoro::Task<> sendAlbum(QString key, std::vector<PickedFile> files) {
    if (files.empty()) co_return;
    std::vector<AlbumUpload> uploads;
    std::vector<std::optional<QByteArray>> thumbs;
    QStringList names;
    for (const PickedFile& file : files) {
        names << file.name;
        uploads.push_back(AlbumUpload{file.name, [file]() -> QCoro::Task<QByteArray> {
                                          auto reading = file.bytesToSend();
                                          co_return co_await reading;
                                      }});
        thumbs.push_back(std::nullopt);
    }
    const auto failed = [names](int index, std::exception_ptr error) {
        debugLine(QStringLiteral("share of ") + names.value(index) + QStringLiteral(": ") + errorText(error));
    };
    auto sending = sendChatAlbum(engine(), key, std::move(uploads), failed, std::move(thumbs));
    co_await sending;
}

QCoro::Task<> openYourselfThread(QWidget* context, QString thread) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !RouteRegistry::has(chatsPages::yourselfThread)) co_return;
    auto opening = RouteRegistry::push(navigator, chatsPages::yourselfThread, QVariantMap{{QStringLiteral("id"), thread}});
    co_await opening;
}

void openWith(QWidget* context, const PickableChat& chat, const QString& text, const std::vector<PickedFile>& files) {
    VeltoChatHooks::hooks.sharedWaiting = ChatShared{chat.key, text, pathsOf(files)};
    startTask(QStringLiteral("open shared chat"), chatsPages::openChat(context, chat.key));
}

}  // namespace

void VeltoShareIn::installSendShared() {
    VeltoChatHooks::hooks.sendShared = [](QWidget* context, ChatHandle handle, QStringList paths) -> QCoro::Task<> {
        std::vector<PickedFile> files;
        for (const QString& path : paths) files.push_back(PickedFile::of(path));
        if (files.empty()) co_return;
        auto sending = guarded(context, sendSharedFiles(context, handle, std::move(files)));
        co_await sending;
    };
}

void VeltoShareIn::start() {
    static bool started = false;
    if (started) return;
    started = true;
    ShareInbox::instance().start(AppLifecycle::instance(), [] { return VeltoAccount::instance().load(); });
}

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

QCoro::Task<bool> VeltoShareIn::offer(QString title, QString note, QString text, std::vector<PickedFile> files) {
    if (text.isEmpty() && files.empty()) co_return true;
    auto finding = rootPage();
    QWidget* found = co_await finding;
    QPointer<QWidget> page(found);
    if (!page) co_return false;
    auto starting = startChats();
    co_await starting;
    if (!page) co_return false;
    auto choosing = showVeltoMenuSheet<QString>(page.data(), destinationSheet(title, note));
    const std::optional<QString> choice = co_await choosing;
    if (!page) co_return false;
    if (!choice) co_return true;  // closed: the member let it go
    if (*choice == QLatin1String("broadcast") && hooks.composePost) {
        auto composing = hooks.composePost(page.data(), text, pathsOf(files));
        co_await composing;
    } else if (*choice == QLatin1String("self")) {
        auto sending = toYourself(page.data(), text, files);
        co_await sending;
    } else if (*choice == QLatin1String("thisdevice")) {
        auto keeping = keepOnThisDevice(page.data(), text, files);
        co_await keeping;
    } else if (*choice == QLatin1String("chat")) {
        PickableChatsOptions options;
        options.yourself = true;
        auto picking = pickChats(page.data(), QStringLiteral("Share"), pickableChats(engine(), options), QStringLiteral("Share to"),
                                 std::nullopt, true);
        const std::optional<std::vector<PickableChat>> picked = co_await picking;
        if (!page) co_return false;
        if (!picked || picked->empty()) co_return true;
        auto sending = sendTo(page.data(), picked->front(), text, files);
        co_await sending;
    }
    co_return true;
}

QCoro::Task<> VeltoShareIn::shareFiles(QWidget* context, PickableChat chat, std::vector<PickedFile> files) {
    auto sending = sendTo(context, std::move(chat), QString(), std::move(files));
    co_await sending;
}

QCoro::Task<> VeltoShareIn::sendTo(QWidget* context, PickableChat chat, QString text, std::vector<PickedFile> files) {
    if (chat.isSelf()) {
        auto sending = toYourself(context, text, files);
        co_await sending;
    } else if (chat.isHere()) {
        auto keeping = keepOnThisDevice(context, text, files);
        co_await keeping;
    } else {
        openWith(context, chat, text, files);
    }
}

QCoro::Task<> VeltoShareIn::toYourself(QWidget* context, QString text, std::vector<PickedFile> files) {
    VeltoChat& chat = engine();
    if (chat.me() <= 0) co_return;
    QPointer<QWidget> page(context);
    try {
        chat.yourself();
        if (!text.trimmed().isEmpty()) {
            auto sending = chat.sendToOtherDevices(text);
            co_await sending;
        }
        auto album = sendAlbum(QStringLiteral("self"), files);
        co_await album;
    } catch (...) {
        debugLine(QStringLiteral("share to yourself: ") + errorText(std::current_exception()));
    }
    if (!page) co_return;
    auto opening = openYourselfThread(page.data(), QStringLiteral("other-devices"));
    co_await opening;
}

QCoro::Task<> VeltoShareIn::keepOnThisDevice(QWidget* context, QString text, std::vector<PickedFile> files) {
    VeltoChat& chat = engine();
    QPointer<QWidget> page(context);
    try {
        chat.here();
        if (!text.trimmed().isEmpty()) {
            auto sending = chat.send(QStringLiteral("here"), text);
            co_await sending;
        }
        auto album = sendAlbum(QStringLiteral("here"), files);
        co_await album;
    } catch (...) {
        debugLine(QStringLiteral("share to this device: ") + errorText(std::current_exception()));
    }
    if (!page) co_return;
    auto opening = openYourselfThread(page.data(), QStringLiteral("this-device"));
    co_await opening;
}

}  // namespace velto
