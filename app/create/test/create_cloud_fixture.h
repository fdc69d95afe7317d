/*
 * Builds a working drafts engine around each test. SetUp goes from the service to a signed-up
 * member, then to the loaded drafts store and last to CreateCloud, each step needing the ones
 * before. The two CreateDrafts hooks pass draft ids on to the engine, and what the engine asks or
 * tells a page ends up in RecordingHost. A test makes drafts, lets the work run out with settle,
 * and then counts the requests the service logged. TearDown waits for pushes and background writes
 * before it takes the objects down from the engine back to the account.
 */
#pragma once
// The fixture of the drafts engine's tests: one member signed in on this device against the
// local test service, a drafts store in a folder of its own, and the engine on the virtual clock.
#include "create/src/create_cloud.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "app/account/test/account_test_support.h"
#include "create/src/create_drafts.h"
#include "media/src/media_drafts.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/hooks.h"
#include "wait_on_events.h"
#include "words/src/velto_when.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto::cloud_test {

using namespace std::chrono_literals;
using testing_support::waitOnEvents;

// Hashed with Qt directly and not with CreateCloudDigest, so the expected value does not come from
// the code under test.
inline QString hashOfBytes(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A page that records what it is asked and told.
struct RecordingHost : CreateCloudHost {
    // Notes the id and ends at once, without settling the conflict.
    QCoro::Task<> onConflict(QString id) override {
        conflicts << id;
        co_return;
    }
    // A leading "*" in the record marks a message that came with `drafts` set, so one string
    // comparison checks both arguments.
    void onTell(const QString& words, bool drafts) override { told << (drafts ? QStringLiteral("*") : QString()) + words; }
    QStringList conflicts;
    QStringList told;
};

class CreateCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = std::make_unique<VeltoAccount>(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
        ASSERT_TRUE(testing_support::finish(account->load())->done);
        member = signUp("maker");
        ASSERT_GT(member, 0);
        store = std::make_unique<MediaDrafts>(home.path());
        drafts = std::make_unique<CreateDrafts>(*store, home.path());
        waitForTask(drafts->load());
        // The hooks look up `cloud` when they are called, so they go on working after a test
        // replaces the engine. They are set once load() is over, and no draft may change while
        // `cloud` is null.
        CreateDrafts::hooks.changed = [this](const QString& id) { cloud->changed(id); };
        CreateDrafts::hooks.deleted = [this](const QString& id) { cloud->deleted(id); };
        startCloud();
    }
    void TearDown() override {
        // Pushes must end while the stores still exist. The engine then goes first, as it was
        // built on the drafts and the account.
        settle();
        cloud.reset();
        // The store writes in the background: every write ends before it goes.
        EXPECT_TRUE(waitOnEvents(
            [&] {
                // The index is one entry named "all" and each project is an entry under its own
                // id. `made` keeps deleted drafts too, so their last writes are waited for as
                // well.
                if (store->isWriting(CreateDrafts::indexKind, QStringLiteral("all"))) return false;
                for (const QString& id : made)
                    if (store->isWriting(CreateDrafts::projectKind, id)) return false;
                return true;
            },
            20s));
        drafts.reset();
        store.reset();
        account.reset();
        // Static, so it would otherwise carry this member into the next test.
        ApiClient::accountId = 0;
    }

    // Signs this device up as a new member; its user id.
    qint64 signUp(const QString& handle) {
        // A sign-up without a value gives 0, which SetUp checks for.
        auto made = testing_support::finish(account->signUp(handle + "@example.com", "Name " + handle, "pw-" + handle, "", handle));
        return made->value ? (*made->value).userId : 0;
    }
    int callsTo(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }

    void startCloud() {
        // When `cloud` already holds an engine, the new one is built before the assignment
        // destroys the old one; reset it first to have one at a time.
        cloud = std::make_unique<CreateCloud>(*drafts, *account, prefs, lifecycle,
                                              std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 30s));
        // Added before start(), so what the engine says while starting is recorded too.
        cloud->addHost(&host);
        cloud->start();
        settle();
    }
    // Lets every queued push end at the service.
    void settle() {
        // An idle engine is not enough, as the shared client may still have a call open. A null
        // engine counts as settled, which lets TearDown run after a test has dropped it.
        EXPECT_TRUE(waitOnEvents([&] { return !cloud || (cloud->idle() && SharedHttp::client().busy() == 0); }, 20s));
    }
    // Dereferences infoOf, so the draft must still be in the store.
    CreateCloudState stateOf(const QString& id) const { return cloud->stateOf(*drafts->infoOf(id)); }
    bool reaches(const QString& id, CreateCloudKind kind) {
        return waitOnEvents([&] { return stateOf(id).kind == kind; }, 20s);
    }

    // A saved draft with one photo clip per file given (name and bytes), in its own folder.
    CreateProject draftWith(const QList<std::pair<QString, QByteArray>>& files, const QString& name = "Beach") {
        CreateProject project = waitForTask(drafts->create());
        // Noted before anything else can fail, so TearDown waits for this draft's writes in any
        // case.
        made << project.id;
        const QString folder = waitForTask(drafts->folderOf(project.id));
        for (const auto& [file, bytes] : files) {
            // `out` closes at the end of each pass, so the bytes are on disk before the save
            // below.
            QFile out(QDir(folder).filePath(file));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            project.clips.push_back(CreateClip{.id = project.nextId(), .kind = ClipKind::photo, .file = file});
        }
        project.name = name;
        waitForTask(drafts->save(project, {.folder = folder}));
        return project;
    }
    void resave(CreateProject& project) {
        // The virtual clock stands still by itself, and two saves would otherwise share one time.
        time->advance(1ms);  // a change time of its own
        waitForTask(drafts->save(project));
    }
    int calls(const QString& method, const QString& path) const { return callsTo(method, path); }
    int mediaCalls(const QString& method, const QByteArray& bytes) const {
        // Media is addressed by its hash, so this counts by content: two files with the same bytes
        // are counted together.
        return callsTo(method, createWire::mediaPath + hashOfBytes(bytes));
    }
    int posts() const { return calls("POST", createWire::draftsPath); }

    // Members are destroyed in reverse order, so the hooks and the virtual clock declared here
    // outlast the stores and the engine below.
    ScopedRestore<CreateDrafts::Hooks> draftsHooks{CreateDrafts::hooks};
    std::optional<VirtualTime> time{std::in_place};
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    qint64 member = 0;
    QStringList made;  // every draft made, deleted or not
    QTemporaryDir home;
    AppLifecycle lifecycle;
    RecordingHost host;
    std::unique_ptr<MediaDrafts> store;
    std::unique_ptr<CreateDrafts> drafts;
    std::unique_ptr<CreateCloud> cloud;
};

}  // namespace velto::cloud_test
