// The Create tab signed out of the account: with no drafts, with local drafts of each kind of
// cover (a text screen, a video, a posted post, one without clips), and a draft's menu.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "create/src/ui/create_tab_page.h"
#include "gallery.h"
#include "media/src/media_drafts.h"
#include "platform/src/json.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

using namespace velto;

namespace {

using namespace std::chrono_literals;

// Local drafts and a signed-out account copy, in a folder of their own.
struct TabStores {
    explicit TabStores(bool withDrafts) {
        drafts.load();
        // The wait comes before fill(), which saves into the same drafts that load() is still
        // bringing in.
        gallery::spinUntil([&] { return drafts.loaded(); });
        if (withDrafts) fill();
    }

    // Runs the save as a task and returns only once it has finished, so the drafts are stored one
    // after another. The wait must stay: the task holds a reference to the local flag, which is
    // gone when this method returns. The project is handed over by value, so the coroutine has its
    // own copy.
    void keep(CreateProject project) {
        bool saved = false;
        startTask(QStringLiteral("gallery"), [](CreateDrafts& into, CreateProject p, bool& done) -> QCoro::Task<> {
            co_await into.save(p);
            done = true;
        }(drafts, std::move(project), saved));
        gallery::spinUntil([&] { return saved; });
    }
    void fill() {
        CreateProject plain(QStringLiteral("d1"), QStringLiteral("Draft 1"));
        keep(plain);
        CreateProject posted(QStringLiteral("d2"), QStringLiteral("Garden party"));
        // Nothing here creates the two photo files, so the clips of this draft name pictures that
        // are not in the folder.
        posted.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("missing.jpg"), .seconds = 5},
                        CreateClip{.id = QStringLiteral("q"), .kind = ClipKind::photo, .file = QStringLiteral("missing2.jpg"), .seconds = 4}};
        posted.published = QDateTime::currentDateTime();
        keep(posted);
        CreateProject video(QStringLiteral("d3"), QStringLiteral("Waves at the bay, with a long name that does not fit"));
        video.clips = {CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("waves.mp4"), .sourceLength = 14,
                                  .trimStart = 0, .trimEnd = 14}};
        keep(video);
        CreateProject text(QStringLiteral("d4"), QStringLiteral("Coast"));
        text.clips = {CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .seconds = 4.5,
                                 .text = QStringLiteral("Three days on the coast"), .background = 0xFF1A237E, .textSize = 0.09}};
        keep(text);
    }

    // Members are built from top to bottom, so the order matters: folder must exist before its
    // path goes to store, drafts and prefs, and cloud comes after the drafts, account, prefs and
    // lifecycle it takes.
    QTemporaryDir folder;
    MediaDrafts store{folder.path()};
    CreateDrafts drafts{store, folder.path()};
    Preferences prefs{QDir(folder.path()).filePath(QStringLiteral("preferences.json"))};
    MemorySecureStore secure;
    // This account is neither loaded nor signed in, and its client points at this machine with no
    // service started for it.
    VeltoAccount account{prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), 5s)};
    AppLifecycle lifecycle;
    CreateCloud cloud{drafts, account, prefs, lifecycle,
                      std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), 5s)};
    VeltoFolds folds{prefs};
};

// Kept for the whole run: the engine's objects would otherwise go after the application.
TabStores& stores(bool withDrafts) {
    // Each of the two sets is built at the first request and then shared by the tabs with the same
    // flag, so what one page changes is still there for the next.
    if (withDrafts) {
        static auto* full = new TabStores(true);
        return *full;
    }
    static auto* empty = new TabStores(false);
    return *empty;
}

// Robin signed in to an in-process service that holds one more draft of hers, saved there from
// another device, beside the local drafts.
struct AccountStores {
    AccountStores() {
        // The service must be running before client() is called, because the client takes its
        // address from the service. That is why account and cloud are pointers filled in this body
        // and not plain members.
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        const qint64 robin = waitForTask(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin")).userId;
        const QDateTime hourAgo = Clock::nowUtc().toUtc().addSecs(-3600);
        Json& stored = service.store("post drafts")[std::to_string(robin)];
        // The value of next is one above the id 200 used below, so the two do not collide.
        stored = Json{{"next", 201}, {"limit", 5}, {"limitBytes", 1073741824}, {"drafts", Json::object()}};
        // The draft goes straight into the service's store and not through drafts, so the tab can
        // learn of it only from the cloud. Its project is JSON held as text; the 180000 spaces
        // after the closing brace make it longer without changing what it parses to.
        stored["drafts"]["200"] = Json{{"name", "Harbour at dusk"},
                                       {"project", "{\"id\":\"x\",\"name\":\"Harbour at dusk\",\"clips\":[]}" + std::string(180000, ' ')},
                                       {"media", Json::array()},
                                       {"version", 1},
                                       {"updatedAt", hourAgo.toString(Qt::ISODateWithMs).toStdString()}};
        waitForTask(drafts.load());
        for (const char* name : {"Garden party", "Coast"}) {
            CreateProject project = waitForTask(drafts.create());
            project.name = QString::fromUtf8(name);
            project.clips = {CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .seconds = 4.5,
                                        .text = QStringLiteral("Three days on the coast"), .background = 0xFF1A237E}};
            waitForTask(drafts.save(project));
        }
        // Made last, when the account is signed in and the local drafts are saved, so it starts
        // with both in place.
        cloud = std::make_unique<CreateCloud>(drafts, *account, prefs, lifecycle, client());
    }
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(5));
    }

    QTemporaryDir folder;
    MediaDrafts store{folder.path()};
    CreateDrafts drafts{store, folder.path()};
    Preferences prefs{QDir(folder.path()).filePath(QStringLiteral("preferences.json"))};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    AppLifecycle lifecycle;
    std::unique_ptr<CreateCloud> cloud;
    VeltoFolds folds{prefs};
};

// The first call does the whole sign-up and waits for it; later calls return the same object, so
// the account pages share one service.
AccountStores& accountStores() {
    static auto* made = new AccountStores;
    return *made;
}

gallery::Page accountTab(QString name, std::function<void(QWidget*)> then = {}) {
    return {std::move(name),
            [](QWidget* host) {
                AccountStores& s = accountStores();
                return new VeltoCreatePage({}, s.drafts, *s.cloud, s.folds, host);
            },
            gallery::windowHeight, [then](QWidget* page) {
                // The account's draft reaches the tab through the cloud, after the page is built.
                // Waiting until the cloud has heard and is idle lets the next step find that tile.
                gallery::spinUntil([] { return accountStores().cloud->heard() && accountStores().cloud->idle(); });
                if (then) then(page);
            }};
}

gallery::Page tab(QString name, bool withDrafts, std::function<void(QWidget*)> then = {}) {
    return {std::move(name),
            [withDrafts](QWidget* host) {
                TabStores& s = stores(withDrafts);
                return new VeltoCreatePage({}, s.drafts, s.cloud, s.folds, host);
            },
            gallery::windowHeight, std::move(then)};
}

}  // namespace

// The initialiser runs before main, and the flag exists only to trigger it. The table holds
// functions, so no widget or store is made at that point.
[[maybe_unused]] const bool createTabPages = gallery::addPages("create-tab", {
    tab("tab-empty", false),
    tab("tab-drafts", true),
    tab("tab-draft-menu", true, [](QWidget* page) {
        // The first BarAction found is clicked, so one draft's menu opens; without a match nothing
        // happens. The cast holds because tab() builds a VeltoCreatePage.
        if (auto* more = static_cast<VeltoCreatePage*>(page)->draftsCard()->findChild<BarAction*>()) more->click();
    }),
    accountTab("tab-account"),
    accountTab("tab-account-draft-menu", [](QWidget* page) {
        // The tile is picked by name because the card also holds the two local drafts, and the
        // menu wanted is that of the draft from the account.
        for (ListRow* tile : static_cast<VeltoCreatePage*>(page)->draftsCard()->findChildren<ListRow*>())
            if (tile->accessibleName() == QStringLiteral("Harbour at dusk"))
                if (auto* more = tile->findChild<BarAction*>()) more->click();
    }),
});
