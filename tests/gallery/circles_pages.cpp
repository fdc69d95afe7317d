// The people picker (friends with a circle partly ticked, the feed row with its options, a
// search that matches nobody), the members panel with requests on both sides, the trusted
// friends' editor and member-page card, a circle's page (also busy appearing offline to
// everyone), its people and the new circle page, and a friend's location row, against a gallery
// member whose friends, trusted friends and circles come from a local test service.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/kept_json.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/circle_page.h"
#include "chat_ui/src/groups/circle_people_page.h"
#include "chat_ui/src/groups/new_group_page.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "members/src/member_pictures.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "trusted_zavevid/src/ui/trusted_friend_card.h"
#include "trusted_zavevid/src/ui/trusted_friend_prompt.h"
#include "trusted_zavevid/src/ui/trusted_zavevid_editor.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/ui/location_card.h"
#include "zavevid/src/ui/location_share_tile.h"
#include "zavevid/src/ui/location_shares_page.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/ui/people_picker_page.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Robin of the gallery: four friends (one not yet mutual), a request each way, two trusted.
struct CirclesOfTheGallery : CircleMembers {
    // Members are made in the order they are declared, and prefs takes its path from dir in its
    // own initialiser, so dir has to stay first.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    AppLifecycle lifecycle;
    TestService service;
    // Pointers, because these can only be made in the constructor's body, once the service runs
    // and the account is signed up. Most take references to earlier ones, so they are declared in
    // the order they depend on each other.
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<PhoneWaker> waker;
    std::unique_ptr<VeltoZavevid> friends;
    std::unique_ptr<TrustedZavevid> trusted;
    std::unique_ptr<VeltoCircles> circles;
    std::unique_ptr<AppearOffline> appearOffline;
    std::unique_ptr<MutualLocations> locations;
    std::unique_ptr<BlockedMembers> blocked;
    // The service gives out the circle ids, so both are 0 until the constructor has created the
    // circles.
    qint64 climbing = 0;
    qint64 markup = 0;

    // Makes a client of its own for each service, with a limit of two seconds. The address is read
    // at the call, so the test service has to be started first.
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(2));
    }

    CirclesOfTheGallery() {
        service.start();
        // The friends come from the kept file while the service's list is slow to come.
        service.injectFault("*", "/api/zavevid", ServiceFault::delayed(std::chrono::minutes(10)));
        // The service refuses to list friend requests, so the ones shown are those kept in the
        // preferences below.
        service.injectFault("*", "/api/friendrequests", ServiceFault::answer(503));
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        // The sign-up goes to the test service, which chooses the id. The trusted friends' setup
        // and the key of the kept requests are both built from it, so neither can be written
        // earlier.
        const qint64 robin = waitForTask(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin")).userId;
        // Has to be in the service before trusted->load() asks for it. Ann and Ben (101 and 102)
        // are the helpers and both are required; Cat is not one, which leaves her free for the
        // prompt in askAboutCat.
        service.store("locate_setup") =
            Json{{std::to_string(robin), {{"helpers", {101, 102}}, {"required", 2}, {"waitMinutes", 45}}}};
        // Written under Robin's account key before FriendRequests is made and started, so that it
        // finds them: Dan's request is incoming, Eve's is outgoing and still pending.
        KeptJson::write(prefs, KeptJson::accountKey(robin, FriendRequests::kKept),
                        Json{{"incoming", {{{"id", 1}, {"userId", 201}, {"publicNickname", "Dan Park"}, {"publicPin", "T4201"}}}},
                             {"outgoing", {{{"id", 2}, {"userId", 202}, {"publicNickname", "Eve"}, {"publicPin", "T4202"},
                                            {"status", "pending"}}}}});
        QFile file(dir.filePath("velto_zavevid.json"));
        if (file.open(QIODevice::WriteOnly)) {
            // Three friends are mutual. 104 is not, and has no nickname either, so the lists also
            // get a friend known by PIN alone.
            file.write(json::dump(Json{{"zavevid",
                                        {{{"userId", 101}, {"mutual", true}, {"publicNickname", "Ann Lee"}, {"publicPin", "T4101"}},
                                         {{"userId", 102}, {"mutual", true}, {"publicNickname", "Ben Ito"}, {"publicPin", "T4102"}},
                                         {{"userId", 103}, {"mutual", true}, {"publicNickname", "Cat"}, {"publicPin", "T4103"}},
                                         {{"userId", 104}, {"mutual", false}, {"publicPin", "T4104"}}}}}));
            // Closing writes out what QFile still holds in its buffer. restore() opens the file by
            // name further down and could otherwise find it short or empty.
            file.close();
        }
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
        requests->start();
        pins = std::make_unique<VeltoPins>(*account, prefs);
        waker = std::make_unique<PhoneWaker>(*account, client());
        // This client waits ten minutes where client() allows two seconds. The service holds its
        // friends list back for as long, so the fetch stays under way and does not fail while the
        // pictures are taken.
        friends = std::make_unique<VeltoZavevid>(
            VeltoZavevid::Services{*account, *requests, *pins, *waker, lifecycle},
            std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::minutes(10)), file.fileName());
        // Waited for, so that the friends' names are known before a page asks labelOf for them.
        waitForTask(friends->restore());
        trusted = std::make_unique<TrustedZavevid>(*account, client());
        waitForTask(trusted->load());
        circles = std::make_unique<VeltoCircles>(*account, prefs, client());
        appearOffline = std::make_unique<AppearOffline>(*account, prefs);
        locations = std::make_unique<MutualLocations>(*account, *appearOffline, client());
        blocked = std::make_unique<BlockedMembers>(prefs);
        climbing = waitForTask(circles->create("Climbing", {101, 102, 103})).id;
        // The change gives the whole list of members, not just the new one, and no new name. It
        // brings in 105, who is not in the friends file and gets the long name from labelOf.
        waitForTask(circles->change(climbing, std::nullopt, QList<qint64>{101, 102, 103, 105}));
        waitForTask(circles->log(climbing, "blocked", "Blocked each for 2 days", {102}));
        // A circle named in markup, with a member who named themself so.
        markup = waitForTask(circles->create(gallery::hostile("Crew"), {101, 106})).id;
    }
    // The circle pages reach people through the CircleMembers interface, which this object
    // implements itself; the call is passed on to the same action that the chats use.
    QCoro::Task<> appearOfflineTo(qint64 userId, bool on, std::optional<HowLong> how) override {
        return ChatActions::appearOfflineTo(userId, on, how);
    }
    // Two members are not in the friends file and get their names here: 106, who is only in the
    // markup circle, and 105 with a name long enough to test a row's width. The others, such as
    // 101, are looked up among the friends.
    QString labelOf(qint64 userId) const override {
        if (userId == 106) return gallery::hostile("Mal");
        return userId == 105 ? QStringLiteral("Dominique Alexandra Featherstonehaugh-Smythe") : friends->labelOf(userId);
    }
    // Built when the first page asks for it, not at program start, and then shared by all. It is
    // never deleted, so the references that the pages take from it hold until the process ends.
    static CirclesOfTheGallery& shared() {
        static auto* made = new CirclesOfTheGallery();
        return *made;
    }
};

PickRow circleRow(qint64 id, QString name, QList<qint64> members) {
    PickRow row;
    // The prefix keeps circle keys apart from those of people: circle 9 is "circle:9", while Cat,
    // as pickerPage selects her, is "u103".
    row.key = QStringLiteral("circle:") + QString::number(id);
    row.name = std::move(name);
    row.members = std::move(members);
    row.circleId = id;
    return row;
}

QList<PickRow> sampleRows() {
    // Shared, so that copies of the row refer to the same options.
    auto options = std::make_shared<PickOptions>();
    options->summary = [] { return QStringLiteral("Everyone can see it for 24 hours"); };
    PickRow feed;
    feed.key = QStringLiteral("feed");
    feed.name = QStringLiteral("Your Feed");
    feed.icon = QStringLiteral("dynamic_feed");
    feed.top = true;
    feed.options = options;
    return {feed,
            PickRow::person(101, QStringLiteral("Ann Lee"), QStringLiteral("T4101")),
            PickRow::person(102, QStringLiteral("Ben Ito"), QStringLiteral("T4102")),
            PickRow::person(103, QStringLiteral("Cat"), QStringLiteral("T4103")),
            PickRow::person(105, QStringLiteral("Dominique Alexandra Featherstonehaugh-Smythe"), QStringLiteral("T4105")),
            circleRow(9, QStringLiteral("Climbing"), {101, 102, 103})};
}

// A picture as a member might have set: a face-like disc on a colour.
// Ann and Cat have pictures, Ben is blocked: the lists show both.
void picturesAndABlock() {
    // The initialiser of a static runs once, so the pictures and the block are set up by whichever
    // page comes first and later calls do nothing. Each picture is waited for, so it is stored
    // before the page is built.
    static const bool done = [] {
        waitForTask(MemberPictures::instance().remember(101, gallery::memberPicturePng(QColor(0xFF1565C0), QColor(0xFFFFE082))));
        waitForTask(MemberPictures::instance().remember(103, gallery::memberPicturePng(QColor(0xFFAD1457), QColor(0xFFB2EBF2))));
        BlockedMembers::instance().remember(102, std::nullopt);
        return true;
    }();
    (void)done;
}

QWidget* pickerPage(QWidget* host) {
    picturesAndABlock();
    auto* picker = new PeoplePicker(sampleRows(), {QStringLiteral("feed"), QStringLiteral("u103")});
    // Row 1 is Ann, after the feed at 0. With Cat selected from the start, two of the circle's
    // three members are ticked and Ben is not, which is what leaves "Climbing" partly ticked.
    picker->toggle(picker->rows()[1]);
    return new PeoplePickerPage(picker, PickPageParts{QStringLiteral("Send to…"), QStringLiteral("Send")}, host);
}

QWidget* pickerNoMatch(QWidget* host) {
    auto* page = new PeoplePickerPage(new PeoplePicker(sampleRows()),
                                      PickPageParts{QStringLiteral("Trusted friends"), QStringLiteral("Done")}, host);
    // "zed" is in none of the sample names, not even "Your Feed", so the list comes out empty. A
    // new sample row must not contain it.
    page->picker().search().setText(QStringLiteral("zed"));
    return page;
}

QWidget* membersPanel(QWidget* host) {
    picturesAndABlock();
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Contacts"), host);
    // The panel filters by this controller, which has no field on the page. It stays empty, so
    // nobody is filtered out, and it belongs to the page.
    auto* search = new TextController({}, page);
    auto* panel = new MembersPanel(QStringLiteral("Velto One members"), search, *gallery.friends, *gallery.requests, page->body());
    page->bodyLayout()->addWidget(panel);
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* trustedEditor(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Trusted friends"), host);
    page->bodyLayout()->addWidget(
        new TrustedZavevidEditor(false, {*gallery.trusted, *gallery.friends, *gallery.circles}, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* trustedCard(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Ann Lee"), host);
    page->bodyLayout()->addWidget(new TrustedFriendCard(101, *gallery.trusted, *gallery.friends, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* locationPage(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    // Gives the same name for any id. It captures nothing, so it can be called and resumed after
    // this function has returned.
    const auto nameOf = [](qint64) -> QCoro::Task<QString> { co_return QStringLiteral("Ann Lee"); };
    return new LocationSharesPage(*gallery.locations, *gallery.circles, nameOf, host);
}

QWidget* locationRow(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Who can see"), host);
    page->bodyLayout()->addWidget(new LocationWhoRow(*gallery.locations, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* circlePageOf(QWidget* host, bool markup) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    // The last service is the gallery object itself, in its role as CircleMembers: it supplies the
    // names and carries out appearing offline.
    CirclePage::Services services{VeltoChat::instance(), *gallery.circles, *gallery.appearOffline, *gallery.blocked, gallery};
    return new CirclePage(std::move(services), markup ? gallery.markup : gallery.climbing, host);
}
QWidget* circlePage(QWidget* host) { return circlePageOf(host, false); }

// The page while it appears offline to everyone, each call to the service still under way.
QWidget* busyCirclePage(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    // Names come from the gallery as usual, but appearing offline waits on a completion that
    // nothing here completes. The page's action therefore never ends, and its busy look holds
    // still for the picture.
    struct NeverAnswered final : CircleMembers {
        explicit NeverAnswered(const CirclesOfTheGallery& gallery) : gallery(gallery) {}
        QString labelOf(qint64 userId) const override { return gallery.labelOf(userId); }
        QCoro::Task<> appearOfflineTo(qint64, bool, std::optional<HowLong>) override { co_await never.wait(); }
        const CirclesOfTheGallery& gallery;
        Completion<> never;
    };
    // Static because the page refers to it after this function has returned, and a waiting call
    // stays suspended on its completion.
    static NeverAnswered members(gallery);
    CirclePage::Services services{VeltoChat::instance(), *gallery.circles, *gallery.appearOffline, *gallery.blocked, members};
    return new CirclePage(std::move(services), gallery.climbing, host);
}

// Goes the way a member would, waiting at each stage: the circle has to be on the page before the
// action is started, the question has to be open before "1 hour" can be clicked, and only after
// the click does the page turn busy.
void appearOfflineFromTheMenu(QWidget* page) {
    auto* circle = qobject_cast<CirclePage*>(page);
    if (!circle) return;
    gallery::spinUntil([circle] { return circle->showsCircle(); });
    // Not awaited: with the members of busyCirclePage this action never finishes, so waiting for
    // it would hang the gallery.
    startTask(QStringLiteral("gallery"), circle->act(QStringLiteral("offline")));
    ScreenProbe everywhere;
    gallery::spinUntil([&] { return everywhere.find(QStringLiteral("1 hour")) != nullptr; });
    everywhere.click(QStringLiteral("1 hour"));
    gallery::spinUntil([circle] { return circle->busy(); });
}
QWidget* markupCirclePage(QWidget* host) { return circlePageOf(host, true); }

QWidget* circlePeopleOf(QWidget* host, bool markup) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    // The gallery is passed a third time as the CircleMembers that names the people, including
    // those who are not friends.
    return new CirclePeoplePage({*gallery.circles, *gallery.blocked, gallery}, markup ? gallery.markup : gallery.climbing, host);
}
QWidget* circlePeople(QWidget* host) { return circlePeopleOf(host, false); }
QWidget* markupCirclePeople(QWidget* host) { return circlePeopleOf(host, true); }

QWidget* newCircle(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    // Set before the page is made, so that its list has these three friends to offer. The hook is
    // shared by the program and stays set afterwards.
    ChatsListSources::hooks.friends = [] {
        return QList<ListedFriend>{{101, QStringLiteral("Ann Lee"), QStringLiteral("T4101")},
                                   {102, QStringLiteral("Ben Ito"), QStringLiteral("T4102")},
                                   {103, QStringLiteral("Cat"), QStringLiteral("T4103")}};
    };
    auto* page = new NewGroupPage(VeltoChat::instance(), gallery.circles.get(), host);
    page->nameField()->setText(QStringLiteral("Book club"));
    // Ben, by user id. He is one of the friends given above, so there is a row to tick.
    page->tick(102);
    return page;
}

QWidget* locationTile(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Ann Lee"), host);
    page->bodyLayout()->addWidget(new LocationShareTile(*gallery.locations, 101, QStringLiteral("Ann Lee"), page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// A mutual friend's "Location" fold card, open.
QWidget* locationCardPage(QWidget* host) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Ann Lee"), host);
    // The card is given the same folds object, so opening the fold before the card is built makes
    // it appear open from the start.
    VeltoFolds::instance().set(LocationCard::kFoldKey, true);
    page->bodyLayout()->addWidget(
        new LocationCard(VeltoFolds::instance(), *gallery.locations, 101, QStringLiteral("Ann Lee"), page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// The question after a new friendship, asked afresh for every picture.
void askAboutCat(QWidget*) {
    CirclesOfTheGallery& gallery = CirclesOfTheGallery::shared();
    // Empties the list of friends already asked about for Robin's account. It is kept in the
    // preferences, and with Cat still in it the next picture would come out without the question.
    gallery.prefs.setTextList(TrustedFriendPrompt::askedKey(gallery.account->account()->userId), {});
    // Asks about Cat, a mutual friend who is not yet one of the two trusted ones. The task is not
    // awaited, as nobody answers the question here.
    startTask(QStringLiteral("gallery trusted prompt"),
              TrustedFriendPrompt::run({*gallery.account, gallery.prefs, *gallery.trusted, *gallery.friends}, 103,
                                       QStringLiteral("Cat")));
}

void openCircleMenu(QWidget* page) {
    // Does nothing when the widget is not a circle page.
    if (auto* circle = qobject_cast<CirclePage*>(page)) startTask(QStringLiteral("gallery"), circle->openMenu());
}

// Opens every fold of the page, as a member who tapped their headers sees it.
}  // namespace

// Each call registers pages under one group name, so the three groups of this gallery need three
// constants. The members panel gets a step that opens its fold cards, since folded ones would hide
// the rows.
[[maybe_unused]] const bool circlesPages = gallery::addPages("zavevid", {
    {"people-picker", pickerPage, gallery::windowHeight},
    {"people-picker-no-match", pickerNoMatch, gallery::windowHeight},
    {"members-panel", membersPanel, gallery::windowHeight, gallery::openFoldCards},
    {"location-shares", locationPage, gallery::windowHeight},
    {"location-who-row", locationRow, gallery::windowHeight},
    {"location-share-tile", locationTile, gallery::windowHeight},
    {"location-card", locationCardPage, gallery::windowHeight},
});

// The busy look needs both its builder and its step: the builder supplies members that never
// answer, and the step starts the action that waits on them. With circlePage in its place the
// action could finish before the picture.
[[maybe_unused]] const bool circlePages = gallery::addPages("chat_groups", {
    {"circle-page", circlePage, gallery::windowHeight},
    {"circle-menu", circlePage, gallery::windowHeight, openCircleMenu},
    {"circle-page-busy", busyCirclePage, gallery::windowHeight, appearOfflineFromTheMenu},
    {"circle-people", circlePeople, gallery::windowHeight},
    {"circle-page-markup-name", markupCirclePage, gallery::windowHeight},
    {"circle-people-markup-name", markupCirclePeople, gallery::windowHeight},
    {"new-circle", newCircle, gallery::windowHeight},
});

// The prompt is shown over Ann's card although it asks about Cat: askAboutCat ignores the widget
// it is given, so the page below is only a background.
[[maybe_unused]] const bool trustedPages = gallery::addPages("trusted_zavevid", {
    {"trusted-friends-editor", trustedEditor, gallery::windowHeight},
    {"trusted-friend-card", trustedCard, gallery::windowHeight, gallery::openFoldCards},
    {"trusted-friend-prompt", trustedCard, gallery::windowHeight, askAboutCat},
});
