// The Create tab on real local drafts: signed out, the start card's ways in, starting a draft
// and leaving it empty, the drafts card's texts and tiles, and the draft menu; signed in to the
// local test service, the account's draft space and what deleting says.
#include "create/src/ui/create_tab_page.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "app/account/test/account_test_support.h"
#include "create/src/create_cloud.h"
#include "create/src/create_json.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_studio_page.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "studio_sheet_fixture.h"
#include "test_service.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "wait_on_events.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QLabel>
#include <QFile>
#include <QDir>
#include <QFileInfo>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;
using testing_support::waitOnEvents;

namespace {

// Members are initialised in the order they are declared, whatever the initialiser list says, and
// later ones are built from earlier ones. Moving `account` or `cloud` above what they take would
// hand them objects that do not exist yet.
struct CreateTab : StudioSheet {
    explicit CreateTab(QString serviceUrl = QStringLiteral("http://127.0.0.1:9"))
        : account(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), serviceUrl, 5s)),
          cloud(*drafts, account, prefs, lifecycle, std::make_unique<ApiClient>(SharedHttp::client(), serviceUrl, 5s)) {
        // Opens the drafts card before the page is built. subtitle() counts on this, as its first
        // toggle has to be the one that closes the card.
        folds.set(VeltoCreatePage::foldKey, true);
        // The index is read before a test starts, so a page opened by open() has its drafts at
        // hand. The test of the reading itself uses a store of its own.
        waitForTask(drafts->load());
    }
    // The pages hold references to members of this class, while the navigator that owns them
    // belongs to the base, which is destroyed later. Closing them here keeps a page from outliving
    // what it points to.
    ~CreateTab() override { closePages(); }

    VeltoCreatePage* open() {
        // Each call builds a new page and points `page` at it, so the helpers below read the page
        // opened last.
        nav->push(PageRoute::of([this] { return page = new VeltoCreatePage({}, *drafts, cloud, folds); }));
        settleEvents();
        return page;
    }
    // Gives the labels in the order of the page's children, so a test comparing the whole list
    // also checks the order and that nothing else is offered.
    QStringList ways() const {
        QStringList labels;
        for (VeltoButton* button : page->findChildren<VeltoButton*>()) labels << button->text();
        return labels;
    }
    // Looked up anew on each call; a list kept from before a rename or a deletion may no longer
    // match the card.
    QList<ListRow*> tiles() const { return page->draftsCard()->findChildren<ListRow*>(); }
    QStringList tileNames() const {
        QStringList names;
        for (ListRow* tile : tiles()) names << tile->accessibleName();
        return names;
    }
    // The card's status line, which shows while it is closed.
    QString subtitle() const {
        VeltoFoldCard* card = page->draftsCard();
        // Closes the card to read the line and opens it again, so the card is left as it was
        // found.
        card->toggle();
        const QString text = card->panel()->statusText();
        card->toggle();
        return text;
    }
    QStringList cardTexts() const {
        QStringList texts;
        for (QLabel* label : page->draftsCard()->findChildren<QLabel*>()) texts << label->text();
        return texts;
    }
    QString bannerText() {
        QWidget* banner = NotificationBar::currentWidget();
        // An empty text while there is no banner lets a test wait on its words without first
        // asking whether it is there.
        if (!banner) return {};
        QStringList texts;
        for (QLabel* label : banner->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char('|'));
    }
    // The clock moves on after the save, so the draft is `minutesAgo` old when this returns, and
    // later calls add to its age. After saved("Old", 60, 2) and saved("New", 1), Old is 61 minutes
    // old and New is 1.
    CreateProject saved(const QString& name, int minutesAgo, int clips = 0) {
        CreateProject made = waitForTask(drafts->create());
        made.name = name;
        for (int i = 0; i < clips; ++i)
            made.clips.push_back(CreateClip{.id = QStringLiteral("c%1").arg(i), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg"), .seconds = 4});
        waitForTask(drafts->save(made));
        time.advance(std::chrono::minutes(minutesAgo));
        return made;
    }
    // Opens the menu of the tile at `row` and picks the row titled `choice`.
    bool choose(int row, const QString& choice) {
        // The row must exist: value() gives null for a missing one. Tests check the list before
        // they come here.
        QTest::mouseClick(tiles().value(row)->findChild<BarAction*>(), Qt::LeftButton);
        settleEvents();
        // The menu is looked for in the whole window, as it does not lie inside the page. Hidden
        // rows are passed over, so one with the same title elsewhere is not picked by mistake.
        for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
            if (tile->isVisible() && tile->item().title == choice) {
                tile->choose();
                settleEvents();
                return true;
            }
        // No such row: the caller's ASSERT_TRUE turns this into a failure at the right line.
        return false;
    }

    // Tests fill these static hooks with lambdas that capture the fixture or their locals, so they
    // must not carry over into the next test.
    ScopedRestore<CreateDrafts::Hooks> draftHooks{CreateDrafts::hooks};
    ScopedRestore<CreateHooks::Hooks> studioHooks{CreateHooks::hooks};
    // Stands before `prefs`, whose file path is taken from it.
    QTemporaryDir home;
    Preferences prefs{home.filePath("preferences.json")};
    MemorySecureStore secure;
    VeltoAccount account;
    AppLifecycle lifecycle;
    CreateCloud cloud;
    VeltoFolds folds{prefs};
    VeltoCreatePage* page = nullptr;
};

TEST_F(CreateTab, TheStartCardOffersTheWaysThatAreFilled) {
    struct Case {
        bool pick, camera;
        QStringList shown;
    };
    // "Text screen" needs no hook and is there in every row; the other two ways show when their
    // hook is filled.
    for (const Case& c : {Case{false, false, {"Text screen"}}, Case{true, false, {"Photos and videos", "Text screen"}},
                          Case{true, true, {"Photos and videos", "Camera", "Text screen"}}}) {
        // Emptied on each pass, or a hook filled by an earlier row would still offer its button.
        CreateHooks::hooks = {};
        // Nothing is pressed in this test, so what the hook gives back does not matter, just that
        // it is there.
        if (c.pick) CreateHooks::hooks.pickMedia = [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList(); };
        if (c.camera) CreateHooks::hooks.camera = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        open();
        EXPECT_EQ(ways(), c.shown);
        EXPECT_TRUE(probe.shows("Make a post"));
        EXPECT_TRUE(probe.shows("Experimental"));
        closePages();
    }
}

TEST_F(CreateTab, ADraftLeftEmptyGoesWhenTheStudioClosesAndOneWithATitleStays) {
    // With this hook filled the first button is "Photos and videos", the one pressed below. The
    // hook picks nothing, so the draft made for the studio stays empty.
    CreateHooks::hooks.pickMedia = [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList(); };
    open();
    QTest::mouseClick(page->findChildren<VeltoButton*>().value(0), Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return nav->current() && qobject_cast<CreateStudioPage*>(nav->current()->widget()); }, 10s));
    // The draft is in the store as soon as the studio is open, before anything is put in it.
    EXPECT_EQ(drafts->drafts().size(), 1u);
    nav->pop();
    // The removal goes on after the page has closed, so it is waited for.
    ASSERT_TRUE(probe.waitFor([&] { return drafts->drafts().empty(); }, 10s));
    EXPECT_EQ(subtitle(), "None yet");

    QTest::mouseClick(page->findChildren<VeltoButton*>().value(0), Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return nav->current() && qobject_cast<CreateStudioPage*>(nav->current()->widget()); }, 10s));
    // The title is written through the store while the studio is open, not typed into the page, so
    // closing has to look at what is saved.
    CreateProject titled = *waitForTask(drafts->open(drafts->drafts().front().id));
    titled.title = QStringLiteral("Summer");
    waitForTask(drafts->save(titled));
    nav->pop();
    // That a draft is not deleted gives no event to wait for. The rounds leave a deletion the time
    // to happen before the check.
    for (int i = 0; i < 20; ++i) settleEvents();
    // The tile shows the draft's name, which the title does not change. The number is 1 again
    // because the first draft is gone.
    EXPECT_EQ(tileNames(), QStringList({"Draft 1"}));
}

TEST_F(CreateTab, TheDraftsCardReadsThenListsNewestFirstWithLengthsAndAges) {
    // Once the index was read an empty list says so.
    MediaDrafts otherStore(home.path());
    // load() is not called on this one, so the page has to see to the reading.
    CreateDrafts unread(otherStore, home.path());
    nav->push(PageRoute::of([&] { return page = new VeltoCreatePage({}, unread, cloud, folds); }));
    ASSERT_TRUE(probe.waitFor([&] { return cardTexts().contains("Nothing yet. What you make is kept here."); }, 10s));
    EXPECT_EQ(subtitle(), "None yet");
    // `unread` is a local of this test, so its page must be closed before the test ends.
    closePages();

    saved("Old", 60, 2);
    saved("New", 1);
    open();
    EXPECT_EQ(subtitle(), "2 drafts");
    ASSERT_EQ(tileNames(), QStringList({"New", "Old"}));
    // Without clips the line has just the age, no length and no count.
    EXPECT_EQ(tiles()[0]->accessibleDescription(), "changed 1 min");
    // Two photos of 4 s make 0:08. The age is 60 + 1 = 61 minutes, shown as 1 h.
    EXPECT_EQ(tiles()[1]->accessibleDescription(), "0:08 · 2 clips · changed 1 h");
    // Signed out, no account line and no space line.
    EXPECT_FALSE(probe.shows("Your account: "));
}

// A draft whose cover picture is there shows it through the start-up's thumbnail; a text-screen
// cover, a draft without a picture and one whose picture is gone keep the plain cover.
TEST_F(CreateTab, DraftCoversShowTheirPictures) {
    QStringList made;
    // Stands in for the start-up's thumbnail maker: it notes what it was asked for and gives back
    // a label that the tiles can be searched for.
    CreateHooks::hooks.thumbnail = [&](const QString& path, bool isVideo, int size, QWidget* parent) -> QWidget* {
        made << QFileInfo(path).fileName() + (isVideo ? QStringLiteral(" video") : QString());
        auto* thumb = new QLabel(parent);
        thumb->setObjectName(QStringLiteral("picture"));
        thumb->resize(size, size);
        return thumb;
    };
    const auto withCover = [&](const QString& name, CreateClip clip, bool fileThere) {
        CreateProject project = waitForTask(drafts->create());
        project.name = name;
        project.clips = {std::move(clip)};
        const QString folder = waitForTask(drafts->folderOf(project.id));
        // The file stays empty. It has to exist, but nothing reads it, as the thumbnail is a stub.
        if (fileThere) {
            QFile file(QDir(folder).filePath(project.clips[0].file));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        waitForTask(drafts->save(project, {.folder = folder}));
    };
    withCover(QStringLiteral("Photo"), CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")}, true);
    withCover(QStringLiteral("Video"),
              CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("v.mp4"), .sourceLength = 2, .trimEnd = 2},
              true);
    withCover(QStringLiteral("Gone"), CreateClip{.id = QStringLiteral("g"), .kind = ClipKind::photo, .file = QStringLiteral("g.jpg")}, false);
    withCover(QStringLiteral("Words"), CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi")}, false);
    open();
    ASSERT_EQ(tiles().size(), 4);
    // Two requests for four drafts: the missing file and the text screen are left out before the
    // hook is called, not after it.
    EXPECT_EQ(made, QStringList({"v.mp4 video", "p.jpg"}));  // newest first
    QStringList withPicture;
    for (ListRow* tile : tiles())
        if (tile->findChild<QLabel*>(QStringLiteral("picture"))) withPicture << tile->accessibleName();
    // Also checks where the pictures ended up; the list above would be the same with the labels in
    // the wrong tiles.
    EXPECT_EQ(withPicture, QStringList({"Video", "Photo"}));
}

TEST_F(CreateTab, TheMenuRenamesDuplicatesAndDeletes) {
    saved("Trip", 1);
    open();
    ASSERT_EQ(tiles().size(), 1);
    ASSERT_TRUE(choose(0, "Rename"));
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->controller()->text(), "Trip");
    // A name of spaces alone counts as no name, and the old one is kept.
    answer("   ");
    EXPECT_EQ(tileNames(), QStringList({"Trip"}));
    ASSERT_TRUE(choose(0, "Rename"));
    // The spaces around a name are cut off, while the one inside it stays.
    answer("  Beach day ");
    ASSERT_TRUE(probe.waitFor([&] { return tileNames() == QStringList({"Beach day"}); }, 10s));

    ASSERT_TRUE(choose(0, "Duplicate"));
    ASSERT_TRUE(probe.waitFor([&] { return tiles().size() == 2; }, 10s));
    EXPECT_TRUE(bannerText().startsWith("Made \"Beach day (copy)\"."));

    // The copy was changed last and so is in row 0; the question below names it, which shows that
    // the right draft is meant.
    ASSERT_TRUE(choose(0, "Delete"));
    EXPECT_TRUE(probe.shows("Delete \"Beach day (copy)\"?"));
    EXPECT_TRUE(probe.shows("Its clips, sounds and words go with it."));
    // The role narrows the click to the question's button, as the menu's row is named "Delete"
    // too.
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return tileNames() == QStringList({"Beach day"}); }, 10s));
}

TEST_F(CreateTab, ATapOpensTheDraftInTheStudio) {
    saved("Trip", 1, 1);
    open();
    QTest::mouseClick(tiles().value(0), Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return nav->current() && qobject_cast<CreateStudioPage*>(nav->current()->widget()); }, 10s));
    EXPECT_EQ(qobject_cast<CreateStudioPage*>(nav->current()->widget())->project().name, "Trip");
}

TEST_F(CreateTab, TheKeyboardReachesATileAndItsMenu) {
    saved("Trip", 1);
    open();
    ListRow* tile = tiles().value(0);
    ASSERT_TRUE(tile);
    // Tests the one flag and not the whole policy, so a tile that also takes focus by click
    // passes.
    EXPECT_TRUE(tile->focusPolicy() & Qt::TabFocus);
    // The context-menu key opens the draft's menu.
    tile->setFocus(Qt::TabFocusReason);
    // The Keyboard reason makes this the event Qt sends for the menu key, so no right click is
    // involved.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), tile->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(tile, &key);
    settleEvents();
    VeltoMenuSheet* sheet = shown<VeltoMenuSheet>().value(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowTitles(), QStringList({"Open", "Rename", "Duplicate", "Delete"}));
}

// The service starts before the account that talks to it.
struct Service {
    // The device id is forgotten before the service starts, so that a test does not go on with the
    // one of the test before.
    Service() {
        DeviceId::forgetForTest();
        started = service.start();
    }
    TestService service;
    // Stays false if the service could not start; signUp() then gives 0 and the test ends at its
    // first check.
    bool started = false;
};

// The order of the bases matters: Service is built first, so baseUrl() can be passed to CreateTab,
// and it is destroyed last, after the account and the cloud that call it.
struct SignedInTab : Service, CreateTab {
    SignedInTab() : CreateTab(service.baseUrl()) {}
    ~SignedInTab() override {
        closePages();
        // An answer still on its way would reach a cloud or an account that is gone, so both the
        // engine and the shared client must be at rest. The limit of 20 s keeps a stuck call from
        // hanging the run.
        waitOnEvents([&] { return cloud.idle() && SharedHttp::client().busy() == 0; }, 20s);
        // The id is static and would leave the next test signed in.
        ApiClient::accountId = 0;
    }
    // The member's id, or 0.
    qint64 signUp() {
        // The account is loaded before the sign-up, and a failure of either comes back as 0 for
        // the test's ASSERT_GT.
        if (!started || !finish(account.load())->done) return 0;
        auto made = finish(account.signUp("maker@example.com", "Maker", "pw-maker", "", "maker"));
        return made->value ? (*made->value).userId : 0;
    }
};

TEST_F(SignedInTab, TheNoRoomQuestionsDraftsAnswerScrollsTheDraftsCardIntoViewOver300ms) {
    const qint64 member = signUp();
    ASSERT_GT(member, 0);
    // Four tiles in a window 320 high make the page longer than its view; without that there would
    // be nothing to scroll.
    for (const char* name : {"Trip", "Lake", "Hike", "Town"}) saved(name, 1);
    // The account holds as many drafts as it may: there is no room for another.
    Json& stored = service.store("post drafts")[std::to_string(member)];
    // One draft stored with a limit of 1 makes the account full. `stored` refers to the service's
    // own data, so this has to be in place before open() lets the tab ask for it.
    stored = Json{{"next", 201}, {"limit", 1}, {"limitBytes", 1073741824}, {"drafts", Json::object()}};
    stored["drafts"]["200"] = Json{{"name", "Elsewhere"}, {"project", "{}"}, {"media", Json::array()}, {"version", 1},
                                   {"updatedAt", createJson::now().toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    window.resize(360, 320);
    open();
    // The press below asks its question on the strength of what the engine knows, so the account's
    // answer must have come first.
    ASSERT_TRUE(probe.waitFor([&] { return cloud.heard() && cloud.full(); }, 20s));
    QScrollArea* scroll = nullptr;
    // Climbs from the card to the nearest scroll area around it, so the test does not depend on
    // how deep the card is nested.
    for (QWidget* up = page->draftsCard()->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    ASSERT_TRUE(probe.click("Text screen"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No room for another draft"); }, 20s));
    // The question's own button: the drafts card's header is named "Drafts" too.
    QPushButton* answer = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == QStringLiteral("Drafts")) answer = button;
    ASSERT_TRUE(answer);
    answer->click();
    settleEvents();
    // The events have run but the clock has stood still, so a jump at once would show here.
    EXPECT_EQ(bar->value(), 0) << "it eases there, not at once";
    time.advance(150ms);
    const int halfway = bar->value();
    EXPECT_GT(halfway, 0);
    time.advance(150ms);
    EXPECT_GT(bar->value(), halfway);
    // The card's place in the view's own coordinates. A part of it in view is enough, as the card
    // may be taller than the window.
    const QRect shown(page->draftsCard()->mapTo(scroll->viewport(), QPoint(0, 0)), page->draftsCard()->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(shown)) << "the card is in view";
    const int there = bar->value();
    // As long again as the whole movement: a longer one would still be under way and change the
    // value.
    time.advance(300ms);
    EXPECT_EQ(bar->value(), there) << "done at 300 ms";
}

TEST_F(SignedInTab, AccountDraftsAreListedByTimeWithTheSpaceLineAndDeletingSaysTheAccountCopyGoes) {
    const qint64 member = signUp();
    ASSERT_GT(member, 0);
    saved("Trip", 1);
    // One draft only in the account, written there by another device an hour ago; its project
    // text is 2 KB.
    const QDateTime hourAgo = createJson::now().addSecs(-3600);
    Json& stored = service.store("post drafts")[std::to_string(member)];
    stored = Json{{"next", 201}, {"limit", 5}, {"limitBytes", 1073741824}, {"drafts", Json::object()}};
    // The text is 2 + 2046 = 2048 bytes, that is 2 KB. The blanks after the braces leave it valid
    // JSON.
    stored["drafts"]["200"] = Json{{"name", "Elsewhere"},
                                   {"project", "{}" + std::string(2046, ' ')},
                                   {"media", Json::array()},
                                   {"version", 1},
                                   {"updatedAt", hourAgo.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    open();
    ASSERT_TRUE(probe.waitFor([&] { return cloud.heard(); }, 20s));
    // Trip is a minute old and Elsewhere an hour, so one list holds local and account drafts in
    // the order of their last change.
    ASSERT_EQ(tileNames(), QStringList({"Trip", "Elsewhere"}));
    // Compared up to the first digit of the size, so the way its unit is written is left open.
    EXPECT_TRUE(tiles()[1]->accessibleDescription().startsWith("changed 1 h · 2"));
    EXPECT_EQ(subtitle(), "2 drafts");
    // 1073741824 is 1024 * 1024 * 1024, shown as 1 GB, and the 2 KB used come out as 0 MB. The
    // count of 2 takes in Trip as well as Elsewhere.
    EXPECT_TRUE(cardTexts().contains(
        "Your account: 2 of 5 drafts, 0 MB of 1 GB used. Drafts are kept there 90 days after their last change."));

    ASSERT_TRUE(choose(0, "Delete"));
    // The draft is the local one, yet the wording differs from the signed-out question: here the
    // account's copy goes too.
    EXPECT_TRUE(probe.shows("Its clips, sounds and words go with it, here and in your account."));
}

}  // namespace

namespace {

// One draft only in the account, written there by another device an hour ago.
void storeRemote(TestService& service, qint64 member, const std::string& name) {
    const QDateTime hourAgo = createJson::now().addSecs(-3600);
    Json& stored = service.store("post drafts")[std::to_string(member)];
    // Replaces all that the account holds, so a second call brings back a draft that was erased.
    stored = Json{{"next", 201}, {"limit", 5}, {"limitBytes", 1073741824}, {"drafts", Json::object()}};
    // The name is pasted into the JSON as it is, so it must hold no quotes or backslashes.
    const std::string project = "{\"id\":\"elsewhere\",\"name\":\"" + name + "\",\"clips\":[]}";
    stored["drafts"]["200"] = Json{{"name", name},
                                   {"project", project},
                                   {"media", Json::array()},
                                   {"version", 1},
                                   {"updatedAt", hourAgo.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
}

TEST_F(SignedInTab, AnAccountDraftIsDownloadedAndOpenedByATapOrItsMenu) {
    const qint64 member = signUp();
    ASSERT_GT(member, 0);
    storeRemote(service, member, "Elsewhere");
    open();
    ASSERT_TRUE(probe.waitFor([&] { return tileNames() == QStringList{"Elsewhere"}; }, 20s));
    QTest::mouseClick(tiles().value(0)->findChild<BarAction*>(), Qt::LeftButton);
    settleEvents();
    VeltoMenuSheet* sheet = shown<VeltoMenuSheet>().value(0);
    ASSERT_TRUE(sheet);
    // A draft that is not on this device offers neither "Rename" nor "Duplicate"; it has to be
    // downloaded first.
    EXPECT_EQ(sheet->rowTitles(), QStringList({"Download and open", "Delete"}));
    // The menu is a route of its own, so this closes it and leaves the tab in place for the tap.
    nav->pop();
    settleEvents();

    QTest::mouseClick(tiles().value(0), Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return nav->current() && qobject_cast<CreateStudioPage*>(nav->current()->widget()); }, 20s));
    auto* studio = qobject_cast<CreateStudioPage*>(nav->current()->widget());
    EXPECT_EQ(studio->project().name, "Elsewhere");
    // It is a local draft now, linked to the account's copy.
    EXPECT_TRUE(drafts->infoOf(studio->project().id));
    // Asked for by the id of the project in the studio, the one the draft has on this device, not
    // the 200 it has in the account.
    EXPECT_TRUE(cloud.linkOf(studio->project().id));
}

TEST_F(SignedInTab, ARefusedDownloadSaysWhyAndDeletingAnAccountDraftAsksFirst) {
    const qint64 member = signUp();
    ASSERT_GT(member, 0);
    storeRemote(service, member, "Elsewhere");
    open();
    ASSERT_TRUE(probe.waitFor([&] { return tileNames() == QStringList{"Elsewhere"}; }, 20s));

    // Another device deleted it meanwhile.
    service.store("post drafts")[std::to_string(member)]["drafts"].erase("200");
    // The tab has not heard of the deletion and still lists the tile, so the refusal can come from
    // nowhere but the service.
    ASSERT_TRUE(choose(0, "Download and open"));
    ASSERT_TRUE(probe.waitFor([&] { return bannerText().contains("That draft is no longer in your account."); }, 20s));
    // The tab is still the current page: a failed download must not leave an empty studio behind.
    EXPECT_FALSE(qobject_cast<CreateStudioPage*>(nav->current()->widget()));

    storeRemote(service, member, "Elsewhere");
    ASSERT_TRUE(choose(0, "Delete"));
    EXPECT_TRUE(probe.shows("It is deleted from your account, with its clips, sounds and words."));
    ASSERT_TRUE(probe.click("Delete"));
    ASSERT_TRUE(probe.waitFor([&] { return tiles().isEmpty(); }, 20s));
    // The tile may go before the service has dealt with the deletion, so the account's copy is
    // waited for on its own.
    ASSERT_TRUE(probe.waitFor([&] { return cloud.idle() && !service.store("post drafts")[std::to_string(member)]["drafts"].contains("200"); }, 20s));
}

}  // namespace

namespace {

// Adds the link from the draft store to the cloud: a save or a deletion in the store is passed on
// to the engine. linked() and savedInStudio() count on it for their pushes.
struct StudioLink : SignedInTab {
    StudioLink() {
        CreateDrafts::hooks.changed = [this](const QString& id) { cloud.changed(id); };
        CreateDrafts::hooks.deleted = [this](const QString& id) { cloud.deleted(id); };
    }
    // A draft saved here and sent to the account, listed on the tab.
    bool linked() {
        // The helpers give back false instead of asserting, because ASSERT macros need a function
        // that returns void. Callers wrap them in ASSERT_TRUE.
        member = signUp();
        if (member <= 0) return false;
        open();
        if (!probe.waitFor([&] { return cloud.heard(); }, 20s)) return false;
        draft = saved("Trip", 0, 1).id;
        // The push goes 3 s after the save. Its hashing runs on a worker and its calls take no
        // time of the clock, so it is waited for on events with the clock standing: a clock
        // moving on meanwhile would time the push's call out on a loaded machine.
        time.advance(3s);
        // The link can be there before the account has given the draft its id, so `server` is
        // waited for as well; stored() needs it to find the entry.
        if (!testing_support::waitOnEvents(
                [&] { return cloud.idle() && cloud.linkOf(draft) && cloud.linkOf(draft)->server; }, 60s))
            return false;
        server = *cloud.linkOf(draft)->server;
        return true;
    }
    // The other device saves its own version over the account's copy.
    void changedElsewhere() {
        // Starts from the local copy but writes the result straight into the service's data. The
        // local draft and its link stay at version 1, so the next push from here meets version 2.
        CreateProject theirs = *waitForTask(drafts->open(draft));
        theirs.title = "From elsewhere";
        stored()["project"] = json::dump(theirs.toJson()).toStdString();
        stored()["version"] = 2;
    }
    // The push and its answer need no time of the clock (hashing runs on a worker and the
    // service answers at once): the question is waited for on events, the clock standing still.
    bool conflictAsked() {
        return testing_support::waitOnEvents([&] { return probe.shows("This draft was changed on another device"); }, 60s);
    }
    // Presses the studio's Save and lets the draft's write end, so that its pause before the
    // push starts now.
    bool savedInStudio() {
        // `pending` shows that the write has ended and the pause has begun, so a test can move the
        // clock on by exactly 3 s. Advancing it earlier could pass before the pause had started.
        if (!probe.click("Save")) return false;
        return testing_support::waitOnEvents(
            [&] { return cloud.stateOf(*drafts->infoOf(draft)).kind == CreateCloudKind::pending; }, 60s);
    }
    // The same draft, open in the studio from the tab.
    CreateStudioPage* openLinked() {
        if (!linked()) return nullptr;
        QTest::mouseClick(tiles().value(0), Qt::LeftButton);
        if (!probe.waitFor([&] { return studio() != nullptr; }, 20s)) return nullptr;
        return studio();
    }
    // Null also when another page lies on top of the studio.
    CreateStudioPage* studio() const { return nav->current() ? qobject_cast<CreateStudioPage*>(nav->current()->widget()) : nullptr; }
    Json& stored() { return service.store("post drafts")[std::to_string(member)]["drafts"][std::to_string(server)]; }
    // 0 when the entry has no version, which none of the tests takes for a sent draft.
    qint64 storedVersion() { return json::integerOr(stored(), "version", 0); }

    qint64 member = 0;
    QString draft;
    qint64 server = 0;
};

TEST_F(StudioLink, ClosingTheStudioSendsItsDraftAtOnce) {
    CreateStudioPage* page = openLinked();
    ASSERT_TRUE(page);
    // The first push made version 1, so the 2 awaited below can come only from a second one.
    ASSERT_EQ(storedVersion(), 1);
    ASSERT_TRUE(probe.click("Save"));
    settle();
    // Within the 3 s a save waits before it is sent, the studio closes.
    nav->pop();
    // No pause: the push needs no time of the clock.
    EXPECT_TRUE(testing_support::waitOnEvents([&] { return storedVersion() == 2; }, 60s));
}

TEST_F(StudioLink, UsingTheOtherDevicesCopyReplacesTheStudioAndTheOldPageKeepsNothing) {
    CreateStudioPage* old = openLinked();
    ASSERT_TRUE(old);
    changedElsewhere();
    // This device changes it too; its push finds the newer copy.
    ASSERT_TRUE(savedInStudio());
    // Ends the pause after the save, and the push that follows runs into the other device's
    // version.
    time.advance(3s);
    ASSERT_TRUE(conflictAsked());
    // Guarded, because the old page may be deleted when the new one takes its place.
    const QPointer<CreateStudioPage> before(old);
    bool chose = false;
    for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
        if (tile->isVisible() && tile->item().title == "Use the other one") {
            tile->choose();
            chose = true;
            // Choosing closes the menu and may delete its rows, so the list is not walked any
            // further.
            break;
        }
    ASSERT_TRUE(chose);
    // If the old page is already deleted, data() is null and whichever studio is open counts as
    // the new one.
    ASSERT_TRUE(probe.waitFor([&] { return studio() && studio() != before.data(); }, 20s));
    EXPECT_EQ(studio()->project().title, "From elsewhere");
    EXPECT_TRUE(!before || before->replaced());
    settle();
    // Read from the store after the old page has had time to close: had it saved its own version
    // on the way out, the other device's title would be lost.
    EXPECT_EQ(waitForTask(drafts->open(draft))->title, "From elsewhere");
}

TEST_F(StudioLink, KeepingBothAtTheLimitAsksForRoomAndTheStudioStays) {
    CreateStudioPage* page = openLinked();
    ASSERT_TRUE(page);
    // The account holds no more than this one draft, and the engine has heard so.
    service.store("post drafts")[std::to_string(member)]["limit"] = 1;
    // The limit was changed in the service's data alone, so a sync has to fetch it; the book is
    // checked before going on.
    startTask("test", cloud.syncAll());
    ASSERT_TRUE(probe.waitFor([&] { return cloud.idle() && cloud.book().limit == 1; }, 20s));
    // Comes after the sync, so that it is the save's push that meets version 2.
    changedElsewhere();
    ASSERT_TRUE(savedInStudio());
    time.advance(3s);
    ASSERT_TRUE(conflictAsked());
    const QPointer<CreateStudioPage> before(page);
    bool chose = false;
    for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
        if (tile->isVisible() && tile->item().title == "Keep both") {
            tile->choose();
            chose = true;
            break;
        }
    ASSERT_TRUE(chose);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No room for another draft"); }, 20s));
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->replaced());
    // Keeping both needs a second place in the account. As there is none, nothing is settled: the
    // conflict stays open, the studio keeps its page and no copy is made here.
    EXPECT_TRUE(cloud.inConflict(draft));
    EXPECT_EQ(drafts->drafts().size(), 1u);
}

TEST_F(StudioLink, TheTabAsksAboutAConflictAndOpeningTheDraftAsksFirst) {
    ASSERT_TRUE(linked());
    changedElsewhere();
    CreateProject mine = *waitForTask(drafts->open(draft));
    // Changed through the store with no studio open; the `changed` hook tells the engine, which
    // pushes after its 3 s.
    mine.title = "From here";
    waitForTask(drafts->save(mine));
    time.advance(3s);
    // With no studio open, the tab is the one asked.
    ASSERT_TRUE(conflictAsked());
    // Closes the question without an answer, which must not count as a choice: the conflict is
    // still there below.
    nav->pop();
    settleEvents();
    ASSERT_TRUE(cloud.inConflict(draft));
    // Opening it asks again; left unanswered, the studio stays closed.
    QTest::mouseClick(tiles().value(0), Qt::LeftButton);
    ASSERT_TRUE(conflictAsked());
    nav->pop();
    settleEvents();
    // A second round gives a studio that opens after the question has closed the time to show up
    // before the check.
    settleEvents();
    EXPECT_FALSE(studio());
    EXPECT_TRUE(cloud.inConflict(draft));
}

}  // namespace
