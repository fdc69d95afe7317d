/*
 * Takes a picture or video, asks where it should go and carries that out. CameraShare::run leads
 * the flow: it captures, builds the rows from the recent chats, the sign-in state and the feed,
 * offers them on a sheet and acts on the row chosen. Camera, chat picker, post page, gallery and
 * sending are reached through hooks, and a step whose hook is empty is passed over. A step that
 * yields nothing ends the flow without a message.
 */
#include "one/src/home/camera_share.h"

#include "camera/src/ui/windows_camera_page.h"
#include "chat_advanced/src/addons/attach_choice.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "members/src/ui/member_picture.h"
#include "one/src/velto_one.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/sheet_route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/fitted_scroll.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int recentChatCount = 3;
// A post takes at most ten pictures and videos.
constexpr int mostPicked = 10;
constexpr int iconSide = 24;
constexpr double pictureRadius = 12;

// Builds one button per row, and a tap closes the sheet with the row's index as its result. The
// index is all that comes back, so the caller must look it up in a list of the same order.
QWidget* shareSheet(const std::vector<ShareRow>& rows) {
    auto* sheet = new QWidget;
    const Theme& theme = Theme::app();
    auto* layout = new QVBoxLayout(sheet);
    auto* title = new QLabel(QStringLiteral("Share to…"), sheet);
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(title);
    layout->addWidget(title);
    for (int i = 0; i < int(rows.size()); ++i) {
        const ShareRow& row = rows[size_t(i)];
        QWidget* leading = nullptr;
        if (row.kind == ShareRow::Kind::chat)
            leading = new MemberPicture(MemberPictureOptions{.userId = row.memberId, .name = row.title, .radius = pictureRadius});
        else
            leading = new VeltoIcon(row.icon, iconSide, theme.scheme.onSurface);
        auto* item = new ListRow(ListRowParts{.leading = leading, .title = row.title, .subtitle = row.subtitle}, sheet);
        item->setFocusPolicy(Qt::StrongFocus);
        KitAccessible::markButton(item);
        item->setOnTap([item, i] { Navigator::close(item, i); });
        layout->addWidget(item);
    }
    return sheet;
}

}  // namespace

QCoro::Task<QStringList> pickPicturesAndVideos(QWidget* context) {
    auto picking = AttachPicker::pick(context, AttachChoice::photos);
    const std::vector<PickedFile> picked = co_await picking;
    QStringList paths;
    for (const PickedFile& file : picked) {
        // Checked before adding, and files without a path take up no place: of 12 files with the
        // second lacking a path, files 1 and 3 to 11 are returned and the twelfth is dropped.
        if (paths.size() == mostPicked) break;
        if (!file.path.isEmpty()) paths << file.path;
    }
    co_return paths;
}

QCoro::Task<std::optional<QString>> takeWithCamera(QWidget* context) {
    auto capturing = captureWithCamera(context);
    const std::optional<CapturedFile> file = co_await capturing;
    if (!file) co_return std::nullopt;
    co_return file->path;
}

// The order here is the order on the sheet. Signed in with five chats and a feed gives 3 + 3 + 1 +
// 1 = 8 rows; with no chats, signed out and without a feed, only Save is left.
std::vector<ShareRow> CameraShare::rows(const std::vector<ShareChat>& chats, bool signedIn, bool hasFeed) {
    using Kind = ShareRow::Kind;
    std::vector<ShareRow> rows;
    for (const ShareChat& chat : chats) {
        // Skipped before the count is checked, so an entry without a member does not use up one of
        // the three places.
        if (chat.memberId <= 0) continue;
        if (int(rows.size()) == recentChatCount) break;
        rows.push_back({Kind::chat, chat.name, {}, {}, chat.key, chat.memberId});
    }
    if (signedIn) {
        // The empty chat key matters: run takes it to mean that no chat is known yet and asks for
        // one.
        rows.push_back({Kind::choose, QStringLiteral("Choose…"), QStringLiteral("Any of your chats"), QStringLiteral("chat"), {}});
        rows.push_back({Kind::yourself, QStringLiteral("Yourself"), QStringLiteral("To Your Other Devices"),
                        QStringLiteral("devices"), QStringLiteral("self")});
        rows.push_back({Kind::thisDevice, QStringLiteral("Yourself: On This Device"),
                        QStringLiteral("Stays on this computer — never sent anywhere"), QStringLiteral("phonelink_lock"),
                        QStringLiteral("here")});
    }
    if (hasFeed)
        rows.push_back({Kind::feed, QStringLiteral("Feed"), QStringLiteral("Post it for your friends"), QStringLiteral("campaign"), {}});
    rows.push_back({Kind::save, QStringLiteral("Save"), QStringLiteral("To your phone's photos"), QStringLiteral("download"), {}});
    return rows;
}

std::vector<ShareChat> CameraShare::recentChats(VeltoChat& chat) {
    std::vector<ShareChat> chats;
    for (const Conversation& conversation : chat.listed()) {
        // Only a conversation whose key is the one made from its user id counts as a chat with
        // that member; others with a user id but a different key are left out.
        if (conversation.userId() > 0 && conversation.key() == Conversation::keyFor(conversation.userId()))
            chats.push_back({conversation.key(), chat.nameOf(conversation), conversation.userId()});
    }
    return chats;
}

QCoro::Task<std::optional<ShareRow>> CameraShare::offer(QWidget* context, std::vector<ShareRow> rows) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // The sheet takes at most its share of the window: its rows scroll there rather than shrink
    // and cut off their second lines.
    auto sheet = SheetRoute::make([rows] { return new FittedScroll(shareSheet(rows)); });
    auto opening = navigator->push<int>(std::move(sheet));
    const std::optional<int> chosen = co_await opening;
    // No answer means the sheet went without a choice. The range check keeps any other number from
    // reading outside the rows.
    if (!chosen || *chosen < 0 || *chosen >= int(rows.size())) co_return std::nullopt;
    co_return rows[size_t(*chosen)];
}

QCoro::Task<> CameraShare::run(QWidget* context, VeltoChat& chat) {
    if (!hooks.capture) co_return;
    auto capturing = guarded(context, hooks.capture(context));
    const std::optional<CapturedMedia> media = co_await capturing;
    if (!media) co_return;
    const bool signedIn = chat.me() > 0;
    auto offering = guarded(context, offer(context, rows(recentChats(chat), signedIn, VeltoOne::hasFeed())));
    const std::optional<ShareRow> row = co_await offering;
    if (!row) co_return;
    // Chat rows carry their conversation's key, and the two Yourself rows carry "self" and "here",
    // so all of them go straight to sharing below. Choose, Feed and Save have none.
    std::optional<QString> chatKey = row->chatKey.isEmpty() ? std::nullopt : std::optional<QString>(row->chatKey);
    switch (row->kind) {
        case ShareRow::Kind::choose:
            if (hooks.pickChat) {
                auto picking = guarded(context, hooks.pickChat(context));
                const std::optional<QString> picked = co_await picking;
                // A picker left without a choice gives no key, and the check after the switch then
                // sends nothing.
                chatKey = picked;
            }
            break;
        case ShareRow::Kind::feed:
            if (hooks.composePost) hooks.composePost(context, *media);
            // Feed and Save end here, with or without their hook, and never reach the sharing
            // step.
            co_return;
        case ShareRow::Kind::save:
            if (hooks.saveToGallery) {
                auto saving = guarded(context, save(context, *media));
                co_await saving;
            }
            co_return;
        default:
            break;
    }
    if (chatKey && hooks.shareFiles) {
        auto sharing = guarded(context, hooks.shareFiles(context, *chatKey, *media));
        co_await sharing;
    }
}

// The hook's returned text is shown as it is, and an empty one shows no banner. An exception
// becomes a banner too, so a failed save is reported here and does not travel up into run. `media`
// is taken by value, so it stays valid while the save is awaited.
QCoro::Task<> CameraShare::save(QWidget* context, CapturedMedia media) {
    QString said;
    try {
        auto saving = hooks.saveToGallery(media.path, media.isVideo);
        said = co_await saving;
    } catch (const std::exception& error) {
        said = QStringLiteral("Could not save it: ") + QString::fromUtf8(error.what());
    }
    if (!said.isEmpty()) NotificationBar::show(context, said);
}

}  // namespace velto
