// The member profile pages: a friend's page and a stranger's, a friend's new-picture notice, the
// "How you see them" edit sheet, the emoji sheet, the quick actions as a row and as a popup,
// and the report and temporary-block sheets. Robin is signed in against an in-process test
// service; Sam and Ava are her friends, Kim is not.
#include "account/src/services/friend_requests.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "profile/src/ui/choose_picture.h"
#include "profile/src/ui/how_you_see_them.h"
#include "profile/src/ui/member_battery_card.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/member_quick_actions.h"
#include "profile/src/ui/report_sheet.h"
#include "profile/test/ui/member_page_parts.h"
#include "routes/account_book.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/page_frame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include "tests/support/solid_picture.h"

using namespace velto;

namespace {

// Waits on the real events of the local service (the gallery's clock stands still).
using gallery::spinUntil;

template <typename T>
T finish(QCoro::Task<T> task) {
    return waitForTask(std::move(task));
}

class SampleMembers {
public:
    static SampleMembers& get() {
        static auto* members = new SampleMembers;
        return *members;
    }

    MemberPageServices services() { return parts_->services(); }
    qint64 sam = 0;
    qint64 kim = 0;
    qint64 ava = 0;
    qint64 mal = 0;  // a friend who named themself in markup
    qint64 vex = 0;  // a stranger so named, who asks to be Robin's friend

private:
    SampleMembers() {
        service_.start();
        account_ = std::make_unique<VeltoAccount>(prefs_, secure_, client());
        finish(account_->load());
        robin_ = finish(account_->signUp("robin@example.com", "Robin Hale", "robin-pw", "", "robin")).userId;
        sam = member("sam", "Sam Rivers");
        kim = member("kim", "Kim Ortiz");
        parts_ = std::make_unique<testing_support::MemberPageParts>(*account_, prefs_, lifecycle_, [this] { return client(); },
                                                                    dir_.filePath("support"), [this] { return robin_; });
        // Sam and Robin ask each other, which makes them friends.
        ApiClient::PostOptions asSam;
        asSam.token = QStringLiteral("sam-token");
        finish(account_->api().post("/api/friendrequests", Json{{"userId", robin_}}, asSam));
        finish(parts_->requests->send(sam));
        parts_->presences.set(sam, QStringLiteral("now"), QStringLiteral("now"));
        // Sam shares his battery, charging included, with Robin; Ava shares nothing.
        const QString readAt = Clock::nowUtc().plusSeconds(-5 * 60).toUtc().toString(Qt::ISODateWithMs);
        service_.store("battery")[std::to_string(sam)] =
            Json{{"shares", Json{{std::to_string(robin_), true}}},
                 {"last", Json{{"percent", 64}, {"charging", true}, {"at", readAt.toStdString()}}}};

        // Ava, a friend too, for whom Robin chose a picture before Ava put up one of her own.
        ava = member("ava", "Ava Stone");
        ApiClient::PostOptions asAva;
        asAva.token = QStringLiteral("ava-token");
        finish(account_->api().post("/api/friendrequests", Json{{"userId", robin_}}, asAva));
        finish(parts_->requests->send(ava));
        finish(parts_->chosen->choose(ava, samplePicture(QColor(0x7E57C2))));
        BookAccount& avaAccount = *AccountBook::of(service_)->byId(ava);
        avaAccount.pictures.append(BookPicture{1, samplePicture(QColor(0xEF6C00)), AccountBook::nowText()});
        avaAccount.currentPicture = 1;
        finish(parts_->pictures->of(ava));

        mal = member("mal", gallery::hostile("Mal"));
        ApiClient::PostOptions asMal;
        asMal.token = QStringLiteral("mal-token");
        finish(account_->api().post("/api/friendrequests", Json{{"userId", robin_}}, asMal));
        finish(parts_->requests->send(mal));
        vex = member("vex", gallery::hostile("Vex"));
        ApiClient::PostOptions asVex;
        asVex.token = QStringLiteral("vex-token");
        finish(account_->api().post("/api/friendrequests", Json{{"userId", robin_}}, asVex));
        finish(parts_->requests->refresh());
    }
    static QByteArray samplePicture(QColor colour) { return testing_support::solidPicture(colour, QSize(200, 200)); }
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10));
    }
    // A member of the service with a device of their own.
    qint64 member(const QString& handle, const QString& nickname) {
        BookAccount& made = AccountBook::of(service_)->create();
        made.handle = handle;
        made.profile["public_nickname"] = nickname.toStdString();
        service_.devices().add(ServiceDevice{handle + QStringLiteral("-token"), made.userId, handle + QStringLiteral("-device")});
        return made.userId;
    }

    QTemporaryDir dir_;
    Preferences prefs_{dir_.filePath("preferences.json")};
    MemorySecureStore secure_;
    TestService service_;
    AppLifecycle lifecycle_;
    std::unique_ptr<VeltoAccount> account_;
    qint64 robin_ = 0;
    std::unique_ptr<testing_support::MemberPageParts> parts_;
};

// The call and recorder actions, as start-up gives them, so the pages show their rows (the chat
// action shows while the conversation page can be opened).
const bool sampleActions = [] {
    const auto nothing = [](QWidget*, qint64) -> QCoro::Task<> { co_return; };
    MemberPageHooks::hooks.callMember = nothing;
    MemberPageHooks::hooks.recordVideoNote = nothing;
    MemberPageHooks::hooks.recordVoiceNote = nothing;
    return true;
}();

QWidget* memberPage(QWidget* host, qint64 userId) {
    auto* page = new MemberProfilePage(SampleMembers::get().services(), userId, std::nullopt, std::nullopt, false, host);
    spinUntil([page] { return page->profile() && page->controlsLoaded(); });
    return page;
}

QWidget* samPage(QWidget* host) { return memberPage(host, SampleMembers::get().sam); }
QWidget* newPicturePage(QWidget* host) { return memberPage(host, SampleMembers::get().ava); }

void openTemporaryBlock(QWidget* page) {
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == QStringLiteral("Temporary block")) return button->click();
    }
}
QWidget* strangerPage(QWidget* host) { return memberPage(host, SampleMembers::get().kim); }
QWidget* hostileFriendPage(QWidget* host) { return memberPage(host, SampleMembers::get().mal); }
QWidget* hostileStrangerPage(QWidget* host) { return memberPage(host, SampleMembers::get().vex); }

QWidget* memberQuickActionsPage(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("Quick actions"), host);
    const qint64 sam = SampleMembers::get().sam;
    const MemberPictureSources sources = SampleMembers::get().services().pictures;
    page->bodyLayout()->addWidget(
        new MemberQuickActions(sam, false, QStringLiteral("Sam Rivers"), 3, 40, false, sources, page->body()), 0,
        Qt::AlignLeft);
    page->bodyLayout()->addWidget(
        new MemberQuickActions(sam, false, QStringLiteral("Sam Rivers"), 3, 40, true, sources, page->body()), 0,
        Qt::AlignLeft);
    page->bodyLayout()->addStretch();
    return page;
}

// The battery card opened and scrolled into sight; `ask` also asks their phone, which the
// still clock never lets answer.
void showBatteryCard(QWidget* page, bool ask) {
    for (VeltoFoldCard* card : page->findChildren<VeltoFoldCard*>()) {
        if (card->foldKey() != MemberBatteryCard::kFoldKey || !card->isVisible()) continue;
        if (!card->isOpen()) card->toggle();
        if (auto* area = page->findChild<QScrollArea*>()) area->ensureWidgetVisible(card, 0, 0);
    }
    if (!ask) return;
    for (QToolButton* button : page->findChildren<QToolButton*>())
        if (button->isVisible() && button->accessibleName() == QStringLiteral("Ask their phone now")) return button->click();
}

void openQuickActions(QWidget* page) {
    const auto all = page->findChildren<MemberQuickActions*>();
    if (all.size() == 2) startTask(QStringLiteral("gallery quick actions"), all[1]->popUp());
}

void openEditSheet(QWidget* page) {
    startTask(QStringLiteral("gallery edit sheet"), HowYouSeeThem::edit(*static_cast<MemberProfilePage*>(page)));
}

template <typename T>
QCoro::Task<> dropAnswer(QCoro::Task<T> task) {
    co_await std::move(task);
}

void openEmojiSheet(QWidget* page) { startTask(QStringLiteral("gallery emoji sheet"), dropAnswer(pickEmojiPicture(page))); }

void openReportSheet(QWidget* page) {
    const QString kim = QStringLiteral("Kim Ortiz");
    startTask(QStringLiteral("gallery report sheet"), dropAnswer(askMemberReport(page, false, kim, kim)));
}

}  // namespace

[[maybe_unused]] const bool profilePages = gallery::addPages("profile", {
    {"member-friend", samPage, gallery::windowHeight},
    {"member-stranger", strangerPage, gallery::windowHeight},
    {"member-friend-markup-name", hostileFriendPage, gallery::windowHeight},
    {"member-stranger-asking-markup-name", hostileStrangerPage, gallery::windowHeight},
    {"how-you-see-them-sheet-markup-name", hostileFriendPage, gallery::windowHeight, openEditSheet},
    {"how-you-see-them-sheet", samPage, gallery::windowHeight, openEditSheet},
    {"emoji-sheet", strangerPage, gallery::windowHeight, openEmojiSheet},
    {"quick-actions-row", memberQuickActionsPage, 0},
    {"quick-actions-popup", memberQuickActionsPage, gallery::windowHeight, openQuickActions},
    {"report-sheet", strangerPage, gallery::windowHeight, openReportSheet},
    {"member-new-picture", newPicturePage, gallery::windowHeight},
    {"temporary-block-sheet", strangerPage, gallery::windowHeight, openTemporaryBlock},
    // Opened last: the card stays open for the pages drawn after it.
    {"battery-card", samPage, gallery::windowHeight, [](QWidget* page) { showBatteryCard(page, false); }},
    {"battery-card-asking", samPage, gallery::windowHeight, [](QWidget* page) { showBatteryCard(page, true); }},
    {"battery-card-not-shared", newPicturePage, gallery::windowHeight, [](QWidget* page) { showBatteryCard(page, false); }},
});
