// The member profile page's slots: the ways other screens open a member's page (friend
// requests, the post badge of member pictures), and what the page reaches through the rest of
// the app: the member's conversation and its recorders, the friends list, friend colours and
// the photo picker with the profile editor behind "Choose a photo".
#include "account/src/services/velto_account.h"
#include "chat_advanced/src/addons/picked_file.h"
#include "chat_ui/src/line_menu/line_actions.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "media/src/picture_decoding.h"
#include "media/src/ui/open_file_dialog.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "one/src/service_wiring.h"
#include "photo_editor/src/ui/photo_editor_page.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_page_services.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/report_sheet.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/velto_zavevid.h"

#include <QBuffer>
#include <QPointer>

namespace velto {

namespace {

void openCardOf(QWidget* context, qint64 userId, std::optional<QString> name) {
    startTask(QStringLiteral("member posts card"), MemberProfilePage::openCard(context, userId, std::move(name)));
}

// The report sheet of a member's line in a chat.
QCoro::Task<> reportLine(QWidget* context, QString name, qint64 userId, qint64 messageId, QString content) {
    const MemberPageServices services = MemberPageServices::app();
    ReportServices reporting{services.account.api(), services.token(), services.blocks};
    ReportTarget line{.content = std::move(content), .messageId = QString::number(messageId)};
    co_await reportMember(context, std::move(name), userId, reporting, false, std::move(line));
}

FileTypeGroup pictureTypes() {
    return {QStringLiteral("Photos"),
            {QStringLiteral("image/*")},
            {QStringLiteral("public.image")},
            {"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp"}};
}

// One picture from the image picker, no larger than 1024 × 1024, then the profile editor on it.
QCoro::Task<std::optional<QByteArray>> pickProfilePhoto(QWidget* context) {
    QPointer<QWidget> watched(context);
    auto choosing = OpenFileDialog::chooseOne(pictureTypes(), QStringLiteral("Choose"));
    const std::optional<QString> path = co_await choosing;
    if (!path || !watched) co_return std::nullopt;
    auto reading = PickedFile::of(*path).readAsBytes();
    QByteArray bytes = co_await reading;
    auto decoding = decodePicture(bytes, PictureBound{.box = QSize(1024, 1024)});
    const std::optional<QImage> fitted = co_await decoding;
    if (fitted) {
        // Lossless, so the editor's JPEG is the only one the picture goes through.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (fitted->save(&buffer, "PNG")) bytes = png;
    }
    if (!watched) co_return std::nullopt;
    auto editing = editProfilePhoto(watched, std::move(bytes));
    co_return co_await editing;
}

// The app's friends list.
class AppMemberPageFriends final : public MemberPageFriends {
public:
    QCoro::Task<> rename(qint64 userId, QString name) override { return VeltoZavevid::instance().rename(userId, std::move(name)); }
    QCoro::Task<> remove(qint64 userId) override { return VeltoZavevid::instance().remove(userId); }
    QCoro::Task<> refresh(bool force) override { return VeltoZavevid::instance().refresh(force); }
};

MemberPageFriends* appFriends() {
    static AppMemberPageFriends friends;
    return &friends;
}

}  // namespace

SubsystemWiring profileWiring() {
    using wiring::set;
    return {
        QStringLiteral("member profile page"),
        {
            wiring::step(QStringLiteral("RouteRegistry::member"), MemberProfilePage::registerRoute,
                         [] { return RouteRegistry::has(appRoutes::member); }),
            set(VELTO_SLOT(LineActions::hooks.reportMember), reportLine),
            set(VELTO_SLOT(MemberPicture::hooks.openCard), openCardOf),
            set(VELTO_SLOT(MemberPageHooks::hooks.recordVideoNote),
                [](QWidget* context, qint64 userId) { return VeltoChatPage::openRecording(context, userId, true); }),
            set(VELTO_SLOT(MemberPageHooks::hooks.recordVoiceNote),
                [](QWidget* context, qint64 userId) { return VeltoChatPage::openRecording(context, userId, false); }),
            set(VELTO_SLOT(MemberPageHooks::hooks.friends), appFriends()),
            set(VELTO_SLOT(MemberPageHooks::hooks.profilePhotoPicker), pickProfilePhoto),
            set(VELTO_SLOT(MemberPageHooks::hooks.friendColourOf),
                [](qint64 userId) { return FriendColours::of(nullptr, userId); }),
        }};
}

}  // namespace velto
