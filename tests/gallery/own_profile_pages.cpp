// The own profile: its page, the past pictures page, the profile icon's menu signed in, and its
// sheet signed out, drawn from a member of an in-process test service.
#include "account/src/services/appear_offline.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "members/src/member_pictures.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "profile/src/ui/past_pictures_page.h"
#include "profile/src/ui/velto_profile_icon.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "routes/account_book.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_folds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace velto;

namespace {

using gallery::spinUntil;

QByteArray samplePicture(QColor colour) {
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setBrush(colour.lighter(150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 95), 50, 50);
    p.drawEllipse(QPoint(120, 250), 95, 80);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Robin, signed in here, with two pictures before the one he has now.
class ProfileSamples {
public:
    static ProfileSamples& get() {
        static auto* samples = new ProfileSamples;
        return *samples;
    }
    VeltoAccount& account() { return *account_; }
    VeltoProfile& profile() { return *profile_; }
    AppearOffline& offline() { return *offline_; }
    VeltoProfileServices services() { return {*profile_, *account_, *pins_, *offline_, *locations_, *practice_}; }

private:
    ProfileSamples() {
        service_.start();
        BookAccount& robin = AccountBook::of(service_)->create();
        robin.handle = "robin";
        robin.email = "robin@example.com";
        robin.profile["public_nickname"] = "Robin Vale";
        robin.passwords = {BookPassword{1, "robin-pw", {}, AccountBook::nowText()}};
        const QColor colours[] = {QColor(0x4F7CAC), QColor(0xC0845B), QColor(0x5B9E7A)};
        for (qint64 id = 1; id <= 3; ++id)
            robin.pictures.append(BookPicture{id, samplePicture(colours[id - 1]), QStringLiteral("2026-0%1-12T10:00:00.000Z").arg(id + 3)});
        robin.currentPicture = 3;
        account_ = std::make_unique<VeltoAccount>(prefs_, secure_, std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10)));
        bool done = false;
        auto signIn = [this, &done, number = robin.loginNumber]() -> QCoro::Task<> {
            co_await account_->load();
            try {
                co_await account_->signIn("robin", number, "robin-pw");
            } catch (...) {
            }
            done = true;
        };
        signIn();
        spinUntil([&] { return done; });
        pins_ = std::make_unique<VeltoPins>(*account_, prefs_);
        pictures_ = std::make_unique<MemberPictures>(*account_, prefs_, MemberPictureFiles(dir_.filePath("support")));
        profile_ = std::make_unique<VeltoProfile>(*account_, prefs_, *pins_, *pictures_);
        offline_ = std::make_unique<AppearOffline>(*account_, prefs_);
        locations_ = std::make_unique<MutualLocations>(
            *account_, *offline_, std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10)));
        practice_ = std::make_unique<LoginPractice>(*account_, prefs_, lifecycle_);
        spinUntil([&] { return profile_->profile() && !profile_->loading() && profile_->picture(); });
        // A second pin, asked for, behind the pins card's toggle.
        bool asked = false;
        [](VeltoPins& pins, bool& done) -> QCoro::Task<> {
            try {
                co_await pins.request();
            } catch (...) {
            }
            done = true;
        }(*pins_, asked);
        spinUntil([&] { return asked && !pins_->loading(); });
    }

    QTemporaryDir dir_;
    Preferences prefs_{dir_.filePath("profile.json")};
    MemorySecureStore secure_;
    TestService service_;
    std::unique_ptr<VeltoAccount> account_;
    std::unique_ptr<VeltoPins> pins_;
    std::unique_ptr<MemberPictures> pictures_;
    std::unique_ptr<VeltoProfile> profile_;
    std::unique_ptr<AppearOffline> offline_;
    AppLifecycle lifecycle_;
    std::unique_ptr<MutualLocations> locations_;
    std::unique_ptr<LoginPractice> practice_;
};

// The page with its cards folded, or with the who-can-see, pins and security cards open.
void foldCards(bool open) {
    for (const char* key : {"profile.who_can_see", "profile.public_pins", "profile.public_pins.more", "profile.logging_in"})
        VeltoFolds::instance().set(QString::fromLatin1(key), open);
}

QWidget* profilePage(QWidget* host) {
    foldCards(false);
    ProfileSamples& samples = ProfileSamples::get();
    auto* page = new VeltoProfilePage(false, samples.services(), host);
    spinUntil([&] { return !samples.profile().loading(); });
    QCoreApplication::processEvents();
    return page;
}

QWidget* profileCardsOpen(QWidget* host) {
    foldCards(true);
    ProfileSamples& samples = ProfileSamples::get();
    auto* page = new VeltoProfilePage(false, samples.services(), host);
    spinUntil([&] { return !samples.profile().loading(); });
    QCoreApplication::processEvents();
    return page;
}

QWidget* pastPicturesPage(QWidget* host) {
    auto* page = new PastPicturesPage(ProfileSamples::get().profile(), host);
    spinUntil([&] { return page->pictures().has_value(); });
    QCoreApplication::processEvents();
    return page;
}

// A home tab's app bar with the icon at its end.
QWidget* iconBar(QWidget* host) {
    ProfileSamples& samples = ProfileSamples::get();
    auto* frame = new PageFrame(QStringLiteral("Chats"), host);
    VeltoProfileIconParts parts;
    parts.settingsLabel = QStringLiteral("Velto One Settings");
    parts.onSettings = [](QWidget*) -> QCoro::Task<> { co_return; };
    parts.items = {{VeltoAction::addFriend, [](QWidget*) -> QCoro::Task<> { co_return; }},
                   {VeltoAction::myCode, [](QWidget*) -> QCoro::Task<> { co_return; }}};
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new VeltoProfileIcon(parts, samples.profile(), samples.account(), samples.offline(), frame->body()));
    frame->bodyLayout()->addLayout(row);
    frame->bodyLayout()->addStretch();
    return frame;
}

void openMenu(QWidget* page) {
    auto* icon = page->findChild<VeltoProfileIcon*>();
    if (!icon) return;
    icon->click();
    // The menu opens once the switches have had their say.
    QElapsedTimer shown;
    shown.start();
    spinUntil([&] { return shown.elapsed() > 400; });
}

[[maybe_unused]] const bool ownProfilePages = gallery::addPages(
    "own_profile", {
                       {"profile", profilePage, gallery::windowHeight},
                       {"profile-cards-open", profileCardsOpen, 1800},
                       {"past-pictures", pastPicturesPage, gallery::windowHeight},
                       {"profile-menu", iconBar, gallery::windowHeight, openMenu},
                   });

}  // namespace
