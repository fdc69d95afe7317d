// The account's side of create drafts against the local test service: the list reconciled with
// the local drafts, drafts brought in from the account with their media, what a project from the
// account may not name, deletes in the account and conflicts settled as the member chose. The
// other device is a second client with the member's token.
#include "create/test/create_cloud_fixture.h"

#include "api_client/src/lane_client.h"
#include "create/src/create_folder_work.h"
#include "wait_for_calls.h"

#include <QDirIterator>

namespace velto {
namespace {

using namespace std::chrono_literals;
using cloud_test::CreateCloudTest;
using cloud_test::hashOfBytes;
using testing_support::waitOnEvents;

CreateRemoteDraft remoteDraft(qint64 id) {
    CreateRemoteDraft draft;
    draft.id = id;
    return draft;
}

class CreateCloudSyncTest : public CreateCloudTest {
protected:
    void SetUp() override {
        CreateCloudTest::SetUp();
        if (HasFatalFailure()) return;
        ApiClient control(SharedHttp::client(), service.baseUrl(), 30s);
        waitForTask(control.post("/test/post-drafts/limits", Json{{"userId", member}, {"limit", 50}}));
    }

    QString token() const { return account->account()->deviceToken; }
    QString draftPath(qint64 server) const { return createWire::draftsPath + "/" + QString::number(server); }
    // A call of the member's other device.
    Json elsewhere(const QString& method, const QString& path, const Json& body = Json::object()) {
        ApiClient other(SharedHttp::client(), service.baseUrl(), 30s);
        if (method == "DELETE") {
            waitForTask(other.sendEmpty(method, path, token()));
            return Json::object();
        }
        return waitForTask(other.send(method, path, body, token()));
    }
    // A pushed draft with one photo, saved in the account.
    CreateProject pushed(const QByteArray& bytes, const QString& name = "Beach") {
        CreateProject project = draftWith({{"m1.jpg", bytes}}, name);
        time->advance(3s);
        EXPECT_TRUE(reaches(project.id, CreateCloudKind::saved));
        settle();
        return project;
    }
    qint64 serverOf(const QString& id) const { return cloud->linkOf(id)->server.value_or(0); }
    // The other device saves its own change of the draft over the account's copy.
    void changedElsewhere(CreateProject project, const QByteArray& bytes, const QString& title) {
        project.title = title;
        const qint64 server = serverOf(project.id);
        const qint64 version = json::integerOr(elsewhere("GET", draftPath(server)), "version", 1);
        elsewhere("PUT", draftPath(server), createWire::draftBody(project, {{"m1.jpg", hashOfBytes(bytes)}}, version));
    }
    void cycle() {
        waitForTask(cloud->syncAll());
        settle();
    }
    QList<qint64> remoteIds() const {
        QList<qint64> ids;
        for (const CreateRemoteDraft& draft : cloud->remote()) ids << draft.id;
        return ids;
    }
    // A draft only in the account: pushed from here, then gone from this device alone.
    qint64 onlyInAccount(const QList<std::pair<QString, QByteArray>>& files, const QString& name = "Trip") {
        CreateProject project = draftWith(files, name);
        time->advance(3s);
        EXPECT_TRUE(reaches(project.id, CreateCloudKind::saved));
        settle();
        const qint64 server = serverOf(project.id);
        waitForTask(drafts->deleteDraft(project.id, {.fromAccount = true}));
        cycle();
        EXPECT_TRUE(remoteIds().contains(server));
        return server;
    }
    // A draft put in the account's store as another client wrote it.
    qint64 storedDraft(const Json& project, const QList<QString>& media = {}) {
        Json& all = service.store("post drafts")[std::to_string(member)];
        const qint64 id = json::integerOr(all, "next", 1);
        all["next"] = id + 1;
        Json hashes = Json::array();
        for (const QString& hash : media) hashes.push_back(hash.toStdString());
        all["drafts"][std::to_string(id)] = Json{{"name", "Stored"},
                                                 {"project", project.dump()},
                                                 {"media", hashes},
                                                 {"version", 1},
                                                 {"updatedAt", "2026-12-01T10:00:00.000Z"}};
        return id;
    }
    // Puts bytes in the member's media store under `hash`, whatever they hash to.
    // With `stall`, a fetch of it stops half-way and waits for good.
    void serviceHolds(const QString& hash, const QByteArray& bytes, bool stall = false) {
        ApiClient open(SharedHttp::client(), service.baseUrl(), 30s);
        HttpRequest request;
        request.method = "PUT";
        request.url = open.uri(QStringLiteral("/test/post-drafts/media/%1/%2").arg(member).arg(hash),
                               stall ? QueryParams{{QStringLiteral("stall"), QStringLiteral("1")}} : QueryParams{});
        request.body = bytes;
        const int status = waitForTask([](HttpRequest request) -> QCoro::Task<int> {
            auto sending = SharedHttp::client().send(std::move(request));
            std::shared_ptr<LaneStream> stream = co_await sending;
            auto reading = stream->readAnswer();
            co_return (co_await reading).status;
        }(request));
        EXPECT_EQ(status, 201);
    }
    // Every file under the support folder.
    QStringList filesInHome() const {
        QStringList files;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(home.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    // The refusal `download` ends in, or "" when it brings the draft in.
    QString refusalOf(qint64 server) {
        try {
            throughRetries(cloud->download(remoteDraft(server)));
            return {};
        } catch (const CreateDraftRefused& refused) {
            return refused.words;
        }
    }
    // Runs the task to its end while the clock moves on, through the client's own retries.
    template <typename T>
    T throughRetries(QCoro::Task<T> task) {
        std::optional<T> result;
        std::exception_ptr error;
        bool done = false;
        auto runner = [](QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error, bool& done) -> QCoro::Task<> {
            try {
                result = co_await task;
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        auto running = runner(std::move(task), result, error, done);
        for (int i = 0; i < 40 && !done; ++i)
            if (!waitOnEvents([&] { return done; }, 100ms)) time->advance(5s);
        EXPECT_TRUE(done);
        if (error) std::rethrow_exception(error);
        return *result;
    }
    // Lets the engine's calls end. While nothing is on the wire and the engine still waits (a
    // call that waits to be tried again by the client), the clock moves a second at a time,
    // staying well short of the engine's own retry a minute later.
    void settleOverRetries() {
        for (int moved = 0;; ++moved) {
            testing::waitForCalls();
            if (waitOnEvents([&] { return cloud->idle() && SharedHttp::client().busy() == 0; }, 200ms)) return;
            if (moved == 30) {
                ADD_FAILURE() << "the engine did not settle";
                return;
            }
            if (testing_support::callsOnTheWire() == 0) time->advance(1s);
        }
    }
    QByteArray bytesOf(const QString& id, const QString& name) {
        QFile file(QDir(waitForTask(drafts->folderOf(id))).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CreateCloudSyncTest, TheListIsReconciledWithEachLocalDraft) {
    enum class Elsewhere { deleted, newer };
    enum class Outcome { deletedHere, sentAsNew, replaced, conflict };
    struct Case {
        const char* name;
        Elsewhere elsewhere;
        bool changedHere;
        bool open;
        Outcome outcome;
    };
    const Case cases[] = {
        {"deleted, unchanged", Elsewhere::deleted, false, false, Outcome::deletedHere},
        {"deleted, changed here", Elsewhere::deleted, true, false, Outcome::sentAsNew},
        {"deleted, open in a studio", Elsewhere::deleted, false, true, Outcome::sentAsNew},
        {"newer, unchanged", Elsewhere::newer, false, false, Outcome::replaced},
        {"newer, changed here", Elsewhere::newer, true, false, Outcome::conflict},
    };
    // A draft the account holds all along keeps the lists from being blind.
    pushed("steady", "Steady");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray bytes(test.name);
        CreateProject project = pushed(bytes);
        const qint64 server = serverOf(project.id);
        if (test.open) cloud->opened(project.id);
        settle();
        if (test.elsewhere == Elsewhere::deleted) elsewhere("DELETE", draftPath(server));
        else changedElsewhere(project, bytes, "From elsewhere");
        if (test.changedHere) {
            project.title = "From here";
            resave(project);
        }
        service.clearRequests();
        cycle();

        switch (test.outcome) {
        case Outcome::deletedHere:
            EXPECT_FALSE(drafts->infoOf(project.id));
            EXPECT_FALSE(cloud->linkOf(project.id));
            EXPECT_TRUE(service.requestsTo("DELETE", draftPath(server)).isEmpty());
            break;
        case Outcome::sentAsNew:
            ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
            EXPECT_EQ(posts(), 1);
            EXPECT_NE(serverOf(project.id), server);
            break;
        case Outcome::replaced: {
            const auto replaced = waitForTask(drafts->open(project.id));
            ASSERT_TRUE(replaced);
            EXPECT_EQ(replaced->title, "From elsewhere");
            EXPECT_EQ(cloud->linkOf(project.id)->version, 2);
            EXPECT_EQ(stateOf(project.id).kind, CreateCloudKind::saved);
            EXPECT_EQ(calls("PUT", draftPath(server)), 0);
            break;
        }
        case Outcome::conflict:
            ASSERT_TRUE(reaches(project.id, CreateCloudKind::conflict));
            EXPECT_EQ(cloud->linkOf(project.id)->conflict, 2);
            EXPECT_EQ(waitForTask(drafts->open(project.id))->title, "From here");
            break;
        }
        EXPECT_FALSE(remoteIds().contains(server));
        if (test.open) cloud->closed(project.id);
        settle();
    }
}

// A draft being brought in beside the chain (here: the account's copy chosen over this one) is
// left alone by a list that no longer holds it, until the bringing in ends.
TEST_F(CreateCloudSyncTest, ADraftBeingBroughtInIsLeftAloneByTheList) {
    CreateProject project = pushed("here");
    const qint64 server = serverOf(project.id);
    const QByteArray held(40'000, 'h');
    serviceHolds(hashOfBytes(held), held, true);
    // The other device added a photo of its own.
    CreateProject theirs = project;
    theirs.title = "From elsewhere";
    theirs.clips.push_back(CreateClip{.id = theirs.nextId(), .kind = ClipKind::photo, .file = "m2.jpg"});
    const qint64 version = json::integerOr(elsewhere("GET", draftPath(server)), "version", 1);
    elsewhere("PUT", draftPath(server),
              createWire::draftBody(theirs, {{"m1.jpg", hashOfBytes("here")}, {"m2.jpg", hashOfBytes(held)}}, version));
    project.title = "From here";
    resave(project);
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::conflict));
    settle();

    bool done = false;
    auto settling = [](CreateCloud& cloud, QString id, bool& done) -> QCoro::Task<> {
        try {
            co_await cloud.resolve(id, CreateConflictChoice::useOther);
        } catch (const CreateDraftRefused&) {
        }
        done = true;
    }(*cloud, project.id, done);
    ASSERT_TRUE(waitOnEvents([&] { return mediaCalls("GET", held) == 1; }, 20s));

    elsewhere("DELETE", draftPath(server));
    service.clearRequests();
    waitForTask(cloud->syncAll());
    ASSERT_TRUE(waitOnEvents([&] { return cloud->idle() && calls("GET", createWire::draftsPath) == 1; }, 20s));
    EXPECT_TRUE(drafts->infoOf(project.id));
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(cloud->linkOf(project.id)->server, server);
    EXPECT_FALSE(done);

    // The stalled file runs out of time: the draft stays as it was, its question still open.
    for (int i = 0; i < 40 && !done; ++i)
        if (!waitOnEvents([&] { return done; }, 100ms)) time->advance(30s);
    ASSERT_TRUE(done);
    EXPECT_TRUE(cloud->inConflict(project.id));
    EXPECT_EQ(waitForTask(drafts->open(project.id))->title, "From here");
}

TEST_F(CreateCloudSyncTest, ABlindListDeletesNothingAndOnlyDraftsInTheAccountAreListed) {
    CreateProject first = pushed("one"), second = pushed("two");
    const qint64 firstServer = serverOf(first.id), secondServer = serverOf(second.id);
    elsewhere("DELETE", draftPath(firstServer));
    elsewhere("DELETE", draftPath(secondServer));
    cycle();
    // Both go back to the account as new drafts.
    EXPECT_TRUE(drafts->infoOf(first.id) && drafts->infoOf(second.id));
    ASSERT_TRUE(reaches(first.id, CreateCloudKind::saved));
    ASSERT_TRUE(reaches(second.id, CreateCloudKind::saved));
    EXPECT_NE(serverOf(first.id), firstServer);

    const qint64 kept = onlyInAccount({{"m1.jpg", "kept"}});
    const qint64 dropped = onlyInAccount({{"m1.jpg", "dropped"}});
    EXPECT_EQ(remoteIds(), (QList<qint64>{kept, dropped}));
    EXPECT_EQ(cloud->count(), 4);
    EXPECT_EQ(cloud->stateOfRemote(cloud->remote().front()),
              (CreateCloudState{CreateCloudKind::remote, "In your account: tap to download"}));
    cloud->deleteRemote(dropped);
    EXPECT_EQ(remoteIds(), QList<qint64>{kept});
    settle();
    EXPECT_EQ(calls("DELETE", draftPath(dropped)), 1);
    cycle();
    EXPECT_EQ(remoteIds(), QList<qint64>{kept});
}

TEST_F(CreateCloudSyncTest, ADraftOnlyInTheAccountComesInWithItsMediaByteForByte) {
    const QByteArray sea(300'000, 's'), sand = "sand", shell = "shell";
    const qint64 server = onlyInAccount({{"m1.jpg", sea}, {"m2.jpg", sand}, {"m3.jpg", shell}});
    QStringList states;
    QObject::connect(cloud.get(), &Listenable::changed, cloud.get(), [&] {
        const auto state = cloud->stateOfRemote(remoteDraft(server));
        if (states.isEmpty() || states.back() != state.words) states << state.words;
    });
    const CreateProject project = waitForTask(cloud->download(remoteDraft(server)));
    EXPECT_EQ(project.name, "Trip");
    EXPECT_EQ(states.mid(0, 4), (QStringList{"Downloading\u2026", "Downloading 1 of 3\u2026", "Downloading 2 of 3\u2026",
                                             "Downloading 3 of 3\u2026"}));
    EXPECT_EQ(hashOfBytes(bytesOf(project.id, "m1.jpg")), hashOfBytes(sea));
    EXPECT_EQ(bytesOf(project.id, "m2.jpg"), sand);
    EXPECT_EQ(bytesOf(project.id, "m3.jpg"), shell);
    EXPECT_FALSE(remoteIds().contains(server));
    EXPECT_EQ(stateOf(project.id).kind, CreateCloudKind::saved);
    EXPECT_EQ(cloud->linkOf(project.id)->server, server);

    // Nothing goes back: the draft counts as saved.
    service.clearRequests();
    cycle();
    EXPECT_EQ(calls("PUT", draftPath(server)), 0);
    EXPECT_EQ(stateOf(project.id).kind, CreateCloudKind::saved);

    // A project id already used here gets a fresh one.
    const qint64 again = storedDraft(Json{{"id", project.id.toStdString()}, {"name", "Twin"}});
    cycle();
    time->advance(5ms);
    const CreateProject twin = waitForTask(cloud->download(remoteDraft(again)));
    EXPECT_NE(twin.id, project.id);
    EXPECT_EQ(twin.id, "d" + QString::number(Clock::nowUtc().millis()));
    EXPECT_EQ(waitForTask(drafts->open(project.id))->name, "Trip");
}

TEST_F(CreateCloudSyncTest, AMissingFileIsNotedAndAFailedFetchLeavesTheDraftInTheAccount) {
    const QByteArray first = "first", second = "second";
    const QString missingHash = hashOfBytes("never sent");
    const qint64 missing = storedDraft(Json{{"id", "m"}, {"name", "Gaps"},
                                            {"files", {{"a.jpg", hashOfBytes(first).toStdString()}, {"b.jpg", missingHash.toStdString()}}}});
    serviceHolds(hashOfBytes(first), first);
    cycle();
    const CreateProject gaps = waitForTask(cloud->download(remoteDraft(missing)));
    EXPECT_EQ(bytesOf(gaps.id, "a.jpg"), first);
    EXPECT_EQ(cloud->linkOf(gaps.id)->sent, QSet<QString>{hashOfBytes(first)});

    // The second file fails after the first came in.
    const qint64 broken = storedDraft(Json{{"id", "broken"}, {"name", "Broken"},
                                           {"files", {{"a.jpg", hashOfBytes(first).toStdString()}, {"b.jpg", hashOfBytes(second).toStdString()}}}});
    serviceHolds(hashOfBytes(second), second);
    service.injectFault("GET", createWire::mediaPath + hashOfBytes(second), ServiceFault::answer(500));
    cycle();
    EXPECT_EQ(refusalOf(broken), "Waiting for a connection: the draft could not be downloaded.");
    EXPECT_TRUE(remoteIds().contains(broken));
    EXPECT_FALSE(drafts->infoOf("broken"));
    EXPECT_EQ(cloud->stateOfRemote(remoteDraft(broken)).kind, CreateCloudKind::remote);
}

TEST_F(CreateCloudSyncTest, WhatTheAccountSaysCannotReachOutsideTheDraftsFolder) {
    const QString good = hashOfBytes("good");
    serviceHolds(good, "good");
    const QStringList before = filesInHome();
    struct Case {
        const char* name;
        Json project;
        QString refusal;  // empty: it comes in under a fresh id
    };
    const QString unreadable = "That draft in your account could not be read.";
    const Case cases[] = {
        {"id ..", Json{{"id", ".."}, {"name", "Up"}, {"files", {{"a.jpg", good.toStdString()}}}}, ""},
        {"id a/b", Json{{"id", "a/b"}, {"name", "Sub"}}, ""},
        {"id empty", Json{{"id", ""}, {"name", "Empty"}}, ""},
        {"file ../x", Json{{"id", "up"}, {"name", "Up"}, {"files", {{"../x", good.toStdString()}}}}, unreadable},
        {"absolute file", Json{{"id", "abs"}, {"name", "Abs"}, {"files", {{"/tmp/x", good.toStdString()}}}}, unreadable},
        {"bad hash", Json{{"id", "hash"}, {"name", "Hash"}, {"files", {{"a.jpg", "ABC"}}}}, unreadable},
        {"not a project", Json::array(), unreadable},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const qint64 server = storedDraft(test.project);
        cycle();
        time->advance(2ms);
        QString refusal;
        std::optional<CreateProject> project;
        try {
            project = waitForTask(cloud->download(remoteDraft(server)));
        } catch (const CreateDraftRefused& refused) {
            refusal = refused.words;
        }
        EXPECT_EQ(refusal, test.refusal);
        if (test.refusal.isEmpty()) {
            ASSERT_TRUE(project);
            EXPECT_TRUE(project->id.startsWith("d") && createFolders::isPlainName(project->id));
            EXPECT_TRUE(drafts->infoOf(project->id));
        } else {
            EXPECT_TRUE(remoteIds().contains(server));
        }
    }
    // Nothing was written where the account's names point, and nothing was removed.
    for (const QString& file : filesInHome()) {
        if (before.contains(file)) continue;
        EXPECT_FALSE(file.contains("..") || file.contains("a/b") || file == "x" || file.endsWith("/x")) << file.toStdString();
    }
    for (const QString& file : before) EXPECT_TRUE(filesInHome().contains(file)) << file.toStdString();

    // Bytes that are not what their name says leave no file.
    const QString tamperedHash = hashOfBytes("what it should be");
    serviceHolds(tamperedHash, "something else");
    const qint64 tampered = storedDraft(Json{{"id", "tampered"}, {"name", "Tampered"}, {"files", {{"t.jpg", tamperedHash.toStdString()}}}});
    cycle();
    EXPECT_EQ(refusalOf(tampered), "Waiting for a connection: the draft could not be downloaded.");
    EXPECT_FALSE(drafts->infoOf("tampered"));
    for (const QString& file : filesInHome()) EXPECT_FALSE(file.contains("t.jpg")) << file.toStdString();

    // A draft no longer there, and a service out of reach.
    EXPECT_EQ(refusalOf(9999), "That draft is no longer in your account.");
    const qint64 stored = storedDraft(Json{{"id", "later"}, {"name", "Later"}});
    service.injectFault("GET", draftPath(stored), ServiceFault::drop());
    EXPECT_EQ(refusalOf(stored), "Waiting for a connection: the draft could not be downloaded.");
}

TEST_F(CreateCloudSyncTest, EachAnswerToADeleteDecidesWhatStaysQueued) {
    struct Case {
        const char* name;
        std::optional<int> status;  // none: the real answer
        bool stays;
    };
    const Case cases[] = {
        {"deleted", std::nullopt, false},
        {"not there", 404, false},
        {"refused", 403, true},
        {"service failure", 500, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const qint64 server = onlyInAccount({{"m1.jpg", QByteArray(test.name)}});
        service.clearRequests();
        if (test.status == 404) elsewhere("DELETE", draftPath(server));  // gone before this device asks
        else if (test.status) service.injectFault("DELETE", draftPath(server), ServiceFault::answer(*test.status, Json{{"error", "no"}}));
        cloud->deleteRemote(server);
        settleOverRetries();
        const int asked = test.status == 404 ? 2 : 1;
        EXPECT_EQ(calls("DELETE", draftPath(server)), asked);
        EXPECT_FALSE(remoteIds().contains(server));
        // Only a failure that may pass is tried again, a minute later.
        const bool retried = test.status >= 500;
        time->advance(60s);
        settleOverRetries();
        // (The cycle's list call beside a failed delete sometimes fails on its way too, and its
        // own retry can bring one more try of the delete.)
        if (retried) EXPECT_GT(calls("DELETE", draftPath(server)), asked);
        else EXPECT_EQ(calls("DELETE", draftPath(server)), asked);
        const Json kept = KeptJson::read(prefs, KeptJson::accountKey(member, "create.cloud")).value_or(Json::object());
        EXPECT_EQ(kept["gone"].is_array() && !kept["gone"].empty(), test.stays);
        service.clearFaults();
        cycle();  // the next cycle sends what stayed
        const Json again = KeptJson::read(prefs, KeptJson::accountKey(member, "create.cloud")).value_or(Json::object());
        EXPECT_TRUE(again["gone"].empty());
        time->advance(60s);  // a retry still pending finds nothing to delete
        settle();
    }
}

TEST_F(CreateCloudSyncTest, AConflictIsSettledAsTheMemberChose) {
    const auto conflicted = [&](const QByteArray& bytes) {
        CreateProject project = pushed(bytes);
        changedElsewhere(project, bytes, "From elsewhere");
        project.title = "From here";
        resave(project);
        time->advance(3s);
        EXPECT_TRUE(reaches(project.id, CreateCloudKind::conflict));
        settle();
        service.clearRequests();
        return project;
    };

    // This device's copy wins: it overwrites the account's.
    CreateProject mine = conflicted("mine");
    const qint64 mineServer = serverOf(mine.id);
    EXPECT_FALSE(waitForTask(cloud->resolve(mine.id, CreateConflictChoice::keepThis)));
    ASSERT_TRUE(reaches(mine.id, CreateCloudKind::saved));
    EXPECT_EQ(calls("GET", draftPath(mineServer)), 1);
    EXPECT_EQ(calls("PUT", draftPath(mineServer)), 1);
    EXPECT_EQ(cloud->linkOf(mine.id)->version, 3);
    const Json kept = service.store("post drafts")[std::to_string(member)]["drafts"][std::to_string(mineServer)];
    EXPECT_TRUE(json::text(kept, "project").contains("From here"));

    // This device's copy wins over one deleted meanwhile: it goes up as a new draft.
    cycle();  // the account's own limit, not the one assumed before its list was heard
    CreateProject orphan = conflicted("orphan");
    const qint64 orphanServer = serverOf(orphan.id);
    elsewhere("DELETE", draftPath(orphanServer));
    service.clearRequests();
    EXPECT_FALSE(waitForTask(cloud->resolve(orphan.id, CreateConflictChoice::keepThis)));
    ASSERT_TRUE(reaches(orphan.id, CreateCloudKind::saved));
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(calls("PUT", draftPath(orphanServer)), 0);
    EXPECT_NE(serverOf(orphan.id), orphanServer);
    EXPECT_FALSE(cloud->inConflict(orphan.id));

    // The account's copy replaces this one.
    CreateProject theirs = conflicted("theirs");
    const auto replaced = waitForTask(cloud->resolve(theirs.id, CreateConflictChoice::useOther));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->id, theirs.id);
    EXPECT_EQ(replaced->title, "From elsewhere");
    EXPECT_EQ(waitForTask(drafts->open(theirs.id))->title, "From elsewhere");
    EXPECT_FALSE(cloud->linkOf(theirs.id)->conflict);
    EXPECT_EQ(stateOf(theirs.id).kind, CreateCloudKind::saved);

    // Both: the other copy comes in as a draft of its own and this one goes up as new.
    CreateProject both = conflicted("both");
    const qint64 bothServer = serverOf(both.id);
    const std::size_t localBefore = drafts->drafts().size();
    EXPECT_FALSE(waitForTask(cloud->resolve(both.id, CreateConflictChoice::keepBoth)));
    ASSERT_TRUE(reaches(both.id, CreateCloudKind::saved));
    EXPECT_EQ(drafts->drafts().size(), localBefore + 1);
    EXPECT_NE(serverOf(both.id), bothServer);
    const auto other = std::find_if(drafts->drafts().begin(), drafts->drafts().end(),
                                    [](const CreateDraftInfo& info) { return info.name == "Beach (other device)"; });
    ASSERT_NE(other, drafts->drafts().end());
    EXPECT_EQ(cloud->linkOf(other->id)->server, bothServer);
    EXPECT_EQ(waitForTask(drafts->open(other->id))->title, "From elsewhere");

    // At the limit both cannot be kept, and nothing changes.
    CreateProject full = conflicted("full");
    ApiClient control(SharedHttp::client(), service.baseUrl(), 30s);
    waitForTask(control.post("/test/post-drafts/limits", Json{{"userId", member}, {"limit", int(cloud->count())}}));
    cycle();
    const auto link = cloud->linkOf(full.id);
    QString refusal;
    try {
        waitForTask(cloud->resolve(full.id, CreateConflictChoice::keepBoth));
    } catch (const CreateDraftRefused& refused) {
        refusal = refused.words;
    }
    EXPECT_EQ(refusal, cloud->fullWords());
    EXPECT_EQ(cloud->linkOf(full.id), link);
    EXPECT_TRUE(cloud->inConflict(full.id));

    // Out of reach, the link stays as it was; a draft not in the account has nothing to settle.
    service.injectFault("GET", draftPath(serverOf(full.id)), ServiceFault::drop());
    try {
        throughRetries(cloud->resolve(full.id, CreateConflictChoice::keepThis));
        ADD_FAILURE() << "settled while out of reach";
    } catch (const CreateDraftRefused& refused) {
        EXPECT_EQ(refused.words, "Waiting for a connection: try again when online.");
    }
    EXPECT_EQ(cloud->linkOf(full.id), link);
    EXPECT_FALSE(waitForTask(cloud->resolve("nowhere", CreateConflictChoice::keepThis)));
}

}  // namespace
}  // namespace velto
