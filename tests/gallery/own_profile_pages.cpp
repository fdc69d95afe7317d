// The own profile: its page and its change-picture menu, the past pictures page (ticking, and
// its confirmations), the profile icon's menu signed in, and its sheet signed out, drawn from a
// member of an in-process test service.
#include "account/src/services/appear_offline.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "gallery_helpers.h"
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
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/page_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

using namespace velto;

namespace {

using gallery::spinUntil;

// Draws a head and shoulders in a lighter shade of the given colour. The body ellipse is centred
// at y 250 with a vertical radius of 80, so it starts at y 170 and runs off the bottom of the
// 240-pixel image, which cuts it into shoulders.
QByteArray profilePicture(QColor colour) {
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setBrush(colour.lighter(150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 95), 50, 50);
    p.drawEllipse(QPoint(120, 250), 95, 80);
    // Painting has to be over before the image is encoded, since the painter still holds the image
    // until then.
    p.end();
    return gallery::imageFileBytes(image);
}

// Robin, signed in here, with two pictures before the one he has now.
class ProfileSamples {
public:
    static ProfileSamples& get() {
        // Built on the first call and never deleted, so one service and one signed-in member serve
        // the pages drawn here, and what one page changes is there for the next. Widgets may keep
        // references into it for the whole run.
        static auto* samples = new ProfileSamples;
        return *samples;
    }
    VeltoAccount& account() { return *account_; }
    VeltoProfile& profile() { return *profile_; }
    AppearOffline& offline() { return *offline_; }
    VeltoProfileServices services() { return {*profile_, *account_, *pins_, *offline_, *locations_, *practice_}; }
    // Nobody signed in, on a device of its own.
    VeltoAccount& signedOut() { return *signedOut_; }
    VeltoProfile& signedOutProfile() { return *signedOutProfile_; }

private:
    // The waits in here run the event loop while the static in get() is still being initialised,
    // so nothing handled during them may call get() again. Each step builds on the one before:
    // service, account book, sign-in, then the services that take the account.
    ProfileSamples() {
        // Has to come first, because each ApiClient below is given the service's baseUrl().
        service_.start();
        BookAccount& robin = AccountBook::of(service_)->create();
        robin.handle = "robin";
        robin.email = "robin@example.com";
        robin.profile["public_nickname"] = "Robin Vale";
        // The password has to match the one given to signIn below.
        robin.passwords = {BookPassword{1, "robin-pw", {}, AccountBook::nowText()}};
        const QColor colours[] = {QColor(0x4F7CAC), QColor(0xC0845B), QColor(0x5B9E7A)};
        // Ids count from 1 and the colours from 0. The month is id + 3, so picture 1 is dated
        // 2026-04-12 and picture 3 2026-06-12. The text has a fixed 0 before the month, so it
        // holds for ids up to 6.
        for (qint64 id = 1; id <= 3; ++id)
            robin.pictures.append(BookPicture{id, profilePicture(colours[id - 1]), QStringLiteral("2026-0%1-12T10:00:00.000Z").arg(id + 3)});
        // Names a picture by its id, not by its place in the list: 3 is the newest, which leaves 1
        // and 2 as past ones.
        robin.currentPicture = 3;
        account_ = std::make_unique<VeltoAccount>(prefs_, secure_, std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10)));
        bool done = false;
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's own
        // frame. It is therefore a named local that lives until the wait below has seen it finish.
        auto signIn = [this, &done, number = robin.loginNumber]() -> QCoro::Task<> {
            co_await account_->load();
            try {
                co_await account_->signIn("robin", number, "robin-pw");
            } catch (...) {
            }
            // Set after a failed sign-in too, as the exception is swallowed above; otherwise the
            // wait would have nothing to end it.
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
        // The profile and its picture arrive separately, so both are waited for; a page drawn
        // sooner could show a placeholder.
        spinUntil([&] { return profile_->profile() && !profile_->loading() && profile_->picture(); });
        // A second pin, asked for, behind the pins card's toggle.
        bool asked = false;
        // Called on the spot, so the lambda object is gone before the coroutine ends. It captures
        // nothing and takes the pins and the flag as parameters, which live in the coroutine's
        // frame.
        [](VeltoPins& pins, bool& done) -> QCoro::Task<> {
            try {
                co_await pins.request();
            } catch (...) {
            }
            done = true;
        }(*pins_, asked);
        spinUntil([&] { return asked && !pins_->loading(); });

        // Has preferences and a secure store of its own, so loading finds nothing of Robin's
        // sign-in. It is loaded but never signed in.
        signedOut_ = std::make_unique<VeltoAccount>(
            signedOutPrefs_, signedOutSecure_,
            std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10)));
        bool loaded = false;
        [](VeltoAccount& account, bool& done) -> QCoro::Task<> {
            co_await account.load();
            done = true;
        }(*signedOut_, loaded);
        spinUntil([&] { return loaded; });
        signedOutPins_ = std::make_unique<VeltoPins>(*signedOut_, signedOutPrefs_);
        signedOutProfile_ = std::make_unique<VeltoProfile>(*signedOut_, signedOutPrefs_, *signedOutPins_, *pictures_);
    }

    // Members are initialised in this order, and both Preferences take their path from dir_, so
    // dir_ has to stay above them. Services likewise stand below what they are built from.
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
    Preferences signedOutPrefs_{dir_.filePath("signed-out.json")};
    MemorySecureStore signedOutSecure_;
    std::unique_ptr<VeltoAccount> signedOut_;
    std::unique_ptr<VeltoPins> signedOutPins_;
    std::unique_ptr<VeltoProfile> signedOutProfile_;
};

// The page with its cards folded, or with the who-can-see, pins and security cards open.
void setProfileFolds(bool open) {
    // The folds live in one shared instance and outlast a page, so each builder sets them before
    // it makes its page. Otherwise profile-cards-open would leave its cards open for a profile
    // page built later.
    for (const char* key : {"profile.who_can_see", "profile.public_pins", "profile.public_pins.more", "profile.logging_in"})
        VeltoFolds::instance().set(QString::fromLatin1(key), open);
}

QWidget* profilePage(QWidget* host) {
    setProfileFolds(false);
    ProfileSamples& samples = ProfileSamples::get();
    auto* page = new VeltoProfilePage(false, samples.services(), host);
    // Waits out any load under way once the page exists, then handles queued events so the layout
    // is settled before it is drawn.
    spinUntil([&] { return !samples.profile().loading(); });
    QCoreApplication::processEvents();
    return page;
}

QWidget* profileCardsOpen(QWidget* host) {
    setProfileFolds(true);
    ProfileSamples& samples = ProfileSamples::get();
    auto* page = new VeltoProfilePage(false, samples.services(), host);
    spinUntil([&] { return !samples.profile().loading(); });
    QCoreApplication::processEvents();
    return page;
}

// A tile's name is "Past picture" and its dates, if any; the page's own title is "Past pictures".
bool isPastTile(const QWidget* widget) {
    const QString name = widget->accessibleName();
    // The space at the end matters: "Past pictures" begins with "Past picture" but not with "Past
    // picture ", so the title is left out while a tile with a date after the space is taken.
    return name == QStringLiteral("Past picture") || name.startsWith(QStringLiteral("Past picture "));
}

QWidget* pastPicturesPage(QWidget* host) {
    auto* page = new PastPicturesPage(ProfileSamples::get().profile(), host);
    spinUntil([&] { return page->pictures().has_value(); });
    QCoreApplication::processEvents();
    return page;
}

// A member's right click (a long press on a phone) on the past pictures shown at these places.
void tickPictures(QWidget* page, const QList<int>& places) {
    // Places count visible tiles only, in the order findChildren returns them, starting from 0.
    QList<QWidget*> tiles;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (isPastTile(widget) && widget->isVisible()) tiles.append(widget);
    }
    for (int place : places) {
        // A place past the last tile is skipped without a word, so the picture then shows fewer
        // ticks.
        if (place >= tiles.size()) continue;
        // Only the release is sent, with no press before it. The button list is empty because no
        // button is still down at a release.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), tiles[place]->mapToGlobal(QPointF(10, 10)),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tiles[place], &release);
        // Tiles dropped with deleteLater are destroyed now, so the search below cannot find them
        // again. The list is gathered afresh because a tick may have replaced the tiles, leaving
        // old pointers dangling.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tiles.clear();
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (isPastTile(widget) && widget->isVisible()) tiles.append(widget);
        }
    }
    QCoreApplication::processEvents();
}

void tickTwo(QWidget* page) { tickPictures(page, {0, 2}); }

void confirmTickedDelete(QWidget* page) {
    tickPictures(page, {0, 2});
    // Looked for after the ticking, and only if visible. The press is the last step, so the
    // question it raises stays open to be drawn.
    for (BarAction* action : page->findChildren<BarAction*>()) {
        if (action->isVisible() && action->label() == QStringLiteral("Delete the ticked pictures")) action->click();
    }
}

void confirmUse(QWidget* page) {
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!isPastTile(widget) || !widget->isVisible()) continue;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), widget->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
        // Not used.
        return;
    }
}

// Finds the button by its visible wording. If that wording changes, nothing is pressed and the
// plain profile page is drawn.
void openChangePicture(QWidget* page) {
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == QStringLiteral("Change picture")) return button->click();
    }
}

// The icon of nobody signed in, whose press opens the account sheet.
QWidget* signedOutBar(QWidget* host) {
    ProfileSamples& samples = ProfileSamples::get();
    auto* frame = new PageFrame(QStringLiteral("Chats"), host);
    VeltoProfileIconParts parts;
    parts.settingsLabel = QStringLiteral("Velto One Settings");
    parts.onSettings = [](QWidget*) -> QCoro::Task<> { co_return; };
    auto* row = new QHBoxLayout;
    // The stretch before the icon pushes it to the row's end; the one below the row keeps the row
    // at the top.
    row->addStretch();
    row->addWidget(new VeltoProfileIcon(parts, samples.signedOutProfile(), samples.signedOut(), samples.offline(), frame->body()));
    frame->bodyLayout()->addLayout(row);
    frame->bodyLayout()->addStretch();
    return frame;
}

// A home tab's app bar with the icon at its end.
QWidget* iconBar(QWidget* host) {
    ProfileSamples& samples = ProfileSamples::get();
    auto* frame = new PageFrame(QStringLiteral("Chats"), host);
    VeltoProfileIconParts parts;
    parts.settingsLabel = QStringLiteral("Velto One Settings");
    parts.onSettings = [](QWidget*) -> QCoro::Task<> { co_return; };
    // The actions do nothing when chosen; they are given so that the menu has these rows to show.
    parts.items = {{VeltoAction::addFriend, [](QWidget*) -> QCoro::Task<> { co_return; }},
                   {VeltoAction::myCode, [](QWidget*) -> QCoro::Task<> { co_return; }}};
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new VeltoProfileIcon(parts, samples.profile(), samples.account(), samples.offline(), frame->body()));
    frame->bodyLayout()->addLayout(row);
    frame->bodyLayout()->addStretch();
    return frame;
}

// Serves both the signed-in and the signed-out bar; which of menu or sheet comes up depends on the
// profile and account the icon was given.
void openProfileMenu(QWidget* page) {
    auto* icon = page->findChild<VeltoProfileIcon*>();
    if (!icon) return;
    icon->click();
    // The menu opens once the switches have had their say.
    QElapsedTimer shown;
    // There is no state to ask about here, so it waits a fixed 400 ms while events run.
    // QElapsedTimer measures real time, whatever the application's own clock says.
    shown.start();
    spinUntil([&] { return shown.elapsed() > 400; });
}

// The initialiser registers the pages during static initialisation, before main runs. The table
// therefore holds only functions, and ProfileSamples is first built when a page is drawn. Each
// entry is a name, a builder, a height and, where given, a step run on the built page.
[[maybe_unused]] const bool ownProfilePages = gallery::addPages(
    "own_profile", {
                       {"profile", profilePage, gallery::windowHeight},
                       {"profile-cards-open", profileCardsOpen, 1800},
                       {"past-pictures", pastPicturesPage, gallery::windowHeight},
                       {"past-pictures-ticking", pastPicturesPage, gallery::windowHeight, tickTwo},
                       {"past-pictures-delete-ticked", pastPicturesPage, gallery::windowHeight, confirmTickedDelete},
                       {"past-pictures-use", pastPicturesPage, gallery::windowHeight, confirmUse},
                       {"change-picture-menu", profilePage, gallery::windowHeight, openChangePicture},
                       {"profile-menu", iconBar, gallery::windowHeight, openProfileMenu},
                       {"profile-sheet-signed-out", signedOutBar, gallery::windowHeight, openProfileMenu},
                   });

}  // namespace
