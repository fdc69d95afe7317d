// The account copy of create drafts against the local test service: what a push sends and
// skips, the debounce of saves, every refusal of the drafts calls, the draft limit, the kept
// document across a restart, and the account the engine works for.
#include "create/test/create_cloud_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using cloud_test::CreateCloudTest;
using cloud_test::RecordingHost;
using cloud_test::hashOfBytes;
using testing_support::waitOnEvents;

// The parts build on one another: each one reads the link, the version and the request counts that
// the part before it left, so a step added in between changes the numbers expected further down.
TEST_F(CreateCloudTest, APushSendsTheDraftAndOnlyTheMediaTheServiceLacks) {
    const QByteArray sea = "sea picture", sand = "sand picture";
    // m1.jpg and m3.jpg hold the same bytes, so three clips give two hashes and two uploads.
    CreateProject project = draftWith({{"m1.jpg", sea}, {"m2.jpg", sand}, {"m3.jpg", sea}});
    // The debounce runs on the test clock, so advancing it by 3 s makes the push due without a
    // real wait.
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(stateOf(project.id).words, "Saved to your account");
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(mediaCalls("PUT", sea), 1);  // one file per hash
    EXPECT_EQ(mediaCalls("PUT", sand), 1);
    const auto link = cloud->linkOf(project.id);
    // Stops the test here if the link or its server id is absent, because both are dereferenced
    // below.
    ASSERT_TRUE(link && link->server);
    EXPECT_EQ(link->version, 1);

    // The service keeps the project and its media byte for byte.
    const Json kept = service.store("post drafts")[std::to_string(member)]["drafts"][std::to_string(*link->server)];
    EXPECT_EQ(json::text(kept, "name"), "Beach");
    EXPECT_EQ(kept["media"], (Json::array({hashOfBytes(sea).toStdString(), hashOfBytes(sand).toStdString()})));
    ApiClient fetchApi(SharedHttp::client(), service.baseUrl(), 30s);
    CreateCloudMedia fetcher(fetchApi, [this] { return account->account()->deviceToken; });
    QTemporaryDir back;
    EXPECT_TRUE(waitForTask(fetcher.fetchFile(back.path(), "sea.jpg", hashOfBytes(sea))));
    QFile copy(back.filePath("sea.jpg"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), sea);

    // Closing the studio of an unchanged draft sends nothing.
    cloud->opened(project.id);
    // The expectation is that nothing is sent, so work still under way has to end before the
    // counts mean anything.
    settle();
    cloud->closed(project.id);
    settle();
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(calls("PUT", createWire::draftsPath + "/" + QString::number(*link->server)), 0);
    // Still the one question from the first push: closing an unchanged draft does not ask about
    // its media either.
    EXPECT_EQ(mediaCalls("HEAD", sea), 1);

    // A change goes by PUT with the version the device had; the held media are not sent again.
    project.title = "At the beach";
    resave(project);
    EXPECT_EQ(stateOf(project.id).kind, CreateCloudKind::pending);
    time->advance(3s);
    // The state could only say that the draft is saved again; version 2 in the link shows that the
    // PUT was answered and its result taken over.
    ASSERT_TRUE(waitOnEvents([&] { return cloud->linkOf(project.id)->version == 2; }, 20s));
    EXPECT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(mediaCalls("PUT", sea), 1);
    EXPECT_EQ(mediaCalls("HEAD", sea), 1);

    // The kept document brings the same state back after a restart, with nothing sent.
    settle();
    // The counts are cleared after the outstanding work has ended and before the engine is
    // replaced, so a request seen from here on comes from the restart. The old engine goes before
    // the new one reads the kept document.
    service.clearRequests();
    cloud.reset();
    startCloud();
    EXPECT_EQ(stateOf(project.id).kind, CreateCloudKind::saved);
    EXPECT_EQ(cloud->linkOf(project.id)->version, 2);
    EXPECT_TRUE(service.requestsTo("POST", createWire::draftsPath).isEmpty());
    EXPECT_EQ(mediaCalls("HEAD", sea) + mediaCalls("HEAD", sand), 0);
}

// Each save starts the 3 s anew. The saves fall at 0, 1 and 2 s, so at 4 s nothing has gone out
// yet and at 5 s the single POST goes. A wait counted from the first save would have sent it at 3
// s.
TEST_F(CreateCloudTest, ABurstOfSavesGivesOnePushAfterTheLastAndClosingPushesAtOnce) {
    CreateProject project = draftWith({{"m1.jpg", "one"}});
    for (int i = 0; i < 2; ++i) {
        time->advance(1s);
        resave(project);
    }
    time->advance(2s);  // 2 s after the last save
    settle();
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(stateOf(project.id), (CreateCloudState{CreateCloudKind::pending, "Saving to your account\u2026"}));
    time->advance(1s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(posts(), 1);

    const QString put = createWire::draftsPath + "/" + QString::number(*cloud->linkOf(project.id)->server);
    cloud->opened(project.id);
    // Saving without an edit is enough to make a PUT due. Without this save, the close would send
    // nothing, as for an unchanged draft.
    resave(project);
    cloud->closed(project.id);
    settle();
    EXPECT_EQ(calls("PUT", put), 1);  // at once
    // 5 s is longer than the debounce, so a timer left over from the save would have fired by now
    // and made a second PUT.
    time->advance(5s);
    settle();
    EXPECT_EQ(calls("PUT", put), 1);  // the debounce went with the close
}

// Having no clips holds a draft back only while the account has no copy of it. Once there is a
// copy, the emptied draft must go out, or the account would keep the old clips.
TEST_F(CreateCloudTest, AnEmptyNewDraftIsNotSentButAnEmptiedOneIs) {
    CreateProject empty = draftWith({});
    time->advance(3s);
    settle();
    // The default state stands for nothing to show: an empty new draft is not even reported as
    // pending.
    EXPECT_EQ(stateOf(empty.id), CreateCloudState{});
    EXPECT_EQ(posts(), 0);

    CreateProject project = draftWith({{"m1.jpg", "one"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    project.clips.clear();
    resave(project);
    time->advance(3s);
    ASSERT_TRUE(waitOnEvents([&] { return cloud->linkOf(project.id)->version == 2; }, 20s));
    EXPECT_EQ(stateOf(project.id).kind, CreateCloudKind::saved);
}

TEST_F(CreateCloudTest, EachRefusalOfTheDraftCallEndsInItsStateAndMessage) {
    struct Case {
        const char* name;
        ServiceFault fault;
        CreateCloudState state;
        QStringList told;
        // Whether a second POST is expected 60 s after the first one failed.
        bool retry;
    };
    const QString tooBig = "\"Beach\" is too big to keep in your account. It stays on this device.";
    // The 3 in the 409 body is the number that both messages name. On a POST, a 409 means the
    // draft limit; on a PUT, it means a change made elsewhere, which has its own test. The refused
    // device case expects neither a state nor a message.
    const Case cases[] = {
        {"too many drafts", ServiceFault::answer(409, Json{{"error", "too many drafts"}, {"limit", 3}}),
         {CreateCloudKind::full, "Not in your account: you can keep 3 drafts"},
         {"*You can keep 3 drafts. Delete one to start another."}, false},
        {"refused device", ServiceFault::answer(403, Json{{"error", "not yours"}}), {}, {}, false},
        {"too big", ServiceFault::answer(413, Json{{"error", "too big"}}), {CreateCloudKind::refused, tooBig}, {tooBig}, false},
        {"unreadable", ServiceFault::answer(422, Json{{"error", "bad project"}}), {CreateCloudKind::refused, tooBig}, {tooBig}, false},
        {"unavailable", ServiceFault::answer(503, Json{{"error", "later"}}),
         {CreateCloudKind::waiting, "Not in your account yet: it will be tried again"}, {}, true},
        {"other", ServiceFault::answer(404, Json{{"error", "no"}}), {CreateCloudKind::waiting, "Waiting for a connection"}, {}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        host.told.clear();
        service.clearRequests();
        // Without times() the fault stays until clearFaults, so the retry meets the same refusal
        // and the check for a repeated message has something to catch.
        service.injectFault("POST", createWire::draftsPath, test.fault);
        // The case's name serves as the picture's bytes, so each case has its own hash and does
        // not depend on media uploaded by an earlier one.
        CreateProject project = draftWith({{"m1.jpg", QByteArray(test.name)}});
        time->advance(3s);
        // Both conditions are needed: the empty state expected for the refused device would say
        // little without proof that the POST went out.
        ASSERT_TRUE(waitOnEvents([&] { return posts() == 1 && stateOf(project.id) == test.state; }, 20s))
            << int(stateOf(project.id).kind) << " " << stateOf(project.id).words.toStdString();
        settle();
        EXPECT_EQ(host.told, test.told);
        EXPECT_FALSE(cloud->linkOf(project.id)->server);

        // A retry comes 60 s after the failure and only then; the same message is not told twice.
        time->advance(59s);
        settle();
        EXPECT_EQ(posts(), 1);
        time->advance(1s);
        settle();
        EXPECT_EQ(posts(), test.retry ? 2 : 1);
        EXPECT_EQ(host.told, test.told);
        service.clearFaults();
        // The draft goes before the next case starts. With the faults cleared, it could otherwise
        // be pushed there and spoil the count of one POST.
        waitForTask(drafts->deleteDraft(project.id));
        time->advance(60s);  // a retry still pending finds nothing to send
        settle();
    }
}

TEST_F(CreateCloudTest, AChangeMadeElsewhereBecomesAConflictQuestion) {
    CreateProject project = draftWith({{"m1.jpg", "one"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    const QString put = createWire::draftsPath + "/" + QString::number(*cloud->linkOf(project.id)->server);

    struct Case {
        const char* name;
        Json body;
        std::optional<qint64> conflict;  // none: the link's version and one
    };
    // A version in the answer is taken even as a string, so "7" gives 7. Without one, the engine
    // assumes the next after its own: a link at version 1 gives conflict 2.
    const Case cases[] = {
        {"with the version", Json{{"error", "changed elsewhere"}, {"version", "7"}}, 7},
        {"without it", Json{{"error", "changed elsewhere"}}, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
        settle();
        // Read anew for each case, because the expected fallback is relative to the version the
        // link has at this moment.
        const qint64 version = cloud->linkOf(project.id)->version;
        host.conflicts.clear();
        // The fault lasts for one PUT. A push wrongly sent during the conflict would therefore
        // reach the service and show up in the count below.
        service.injectFault("PUT", put, ServiceFault::answer(409, test.body).times(1));
        resave(project);
        time->advance(3s);
        ASSERT_TRUE(reaches(project.id, CreateCloudKind::conflict));
        EXPECT_EQ(stateOf(project.id).words, "Changed on another device: tap to choose");
        EXPECT_EQ(cloud->linkOf(project.id)->conflict, test.conflict.value_or(version + 1));
        EXPECT_TRUE(cloud->inConflict(project.id));
        EXPECT_EQ(host.conflicts, QStringList{project.id});
        // A draft in conflict is not pushed again.
        const int before = calls("PUT", put);
        resave(project);
        time->advance(3s);
        settle();
        EXPECT_EQ(calls("PUT", put), before);
        // Settling conflicts is not here: the next case starts from a fresh link.
        cloud.reset();
        // The document is edited while no engine exists: a running one could write over the edit,
        // and the new one takes its links from the document when it starts.
        Json document = *KeptJson::read(prefs, KeptJson::accountKey(member, CreateCloud::kKept));
        // Only the conflict mark is removed. The server id stays in the link, so the next case
        // still pushes by PUT to the same path.
        document["links"][project.id.toStdString()].erase("conflict");
        KeptJson::write(prefs, KeptJson::accountKey(member, CreateCloud::kKept), document);
        startCloud();
    }
}

TEST_F(CreateCloudTest, APutTheAccountNoLongerKnowsGoesOnceAsNew) {
    CreateProject project = draftWith({{"m1.jpg", "one"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    const qint64 first = *cloud->linkOf(project.id)->server;
    const QString put = createWire::draftsPath + "/" + QString::number(first);
    // The service forgets the draft while the device's link still names it, so the next PUT goes
    // to an id that is not there.
    service.store("post drafts")[std::to_string(member)]["drafts"].erase(std::to_string(first));

    resave(project);
    time->advance(3s);
    // Posts count over the whole test: the first push made one, and the POST that replaces the
    // failed PUT is the second. The clock does not move between that PUT and POST, so they belong
    // to the same cycle.
    ASSERT_TRUE(waitOnEvents([&] { return posts() == 2 && stateOf(project.id).kind == CreateCloudKind::saved; }, 20s));
    EXPECT_EQ(calls("PUT", put), 1);
    // The draft is a new one to the account: it gets another id and its version starts at 1 again.
    EXPECT_NE(cloud->linkOf(project.id)->server, first);
    EXPECT_EQ(cloud->linkOf(project.id)->version, 1);

    // When that POST fails too, the draft waits for one retry.
    const QString second = createWire::draftsPath + "/" + QString::number(*cloud->linkOf(project.id)->server);
    service.store("post drafts")[std::to_string(member)]["drafts"] = Json::object();
    // With the drafts emptied, the PUT fails for real, and this fault makes the POST that follows
    // it fail once as well.
    service.injectFault("POST", createWire::draftsPath, ServiceFault::answer(404, Json{{"error", "gone"}}).times(1));
    resave(project);
    time->advance(3s);
    ASSERT_TRUE(waitOnEvents([&] { return posts() == 3 && stateOf(project.id).kind == CreateCloudKind::waiting; }, 20s));
    EXPECT_EQ(stateOf(project.id).words, "Waiting for a connection");
    EXPECT_EQ(calls("PUT", second), 1);
    time->advance(10s);  // the list refresh after the last push ends before the retry
    settle();
    // 10 s and 50 s make the 60 s after which the retry is due. It is the fourth POST: first push,
    // replacement, failed replacement, retry.
    time->advance(50s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(posts(), 4);
}

TEST_F(CreateCloudTest, MissingMediaAreSentAgainAndOnlyDraftFilesAreRead) {
    const QByteArray sea = "sea", sand = "sand";
    // The answer names one held file, one the service lacks and two unusable hashes.
    service.injectFault("POST", createWire::draftsPath,
                        ServiceFault::answer(200, Json{{"id", 9}, {"version", 1},
                                                       {"missingMedia", Json::array({hashOfBytes(sand).toStdString(), "../x",
                                                                                     QString(64, 'A').toStdString()})}})
                            .times(1));
    // The injected answer replaces the service's own, so the list of missing media is what the
    // test says. By then both pictures have been uploaded.
    CreateProject project = draftWith({{"m1.jpg", sea}, {"m2.jpg", sand}});
    // Names from elsewhere that lie outside the draft's folder are never read or sent.
    QTemporaryDir outside;
    // The file exists and can be read, so its absence from the requests shows that the engine
    // declined the path, not that it failed to find a file.
    QFile secret(outside.filePath("secret.jpg"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // One clip names its file by an absolute path, the next by a path that climbs out of the
    // folder. Neither keeps the draft from reaching saved.
    project.clips.push_back(CreateClip{.id = project.nextId(), .kind = ClipKind::photo, .file = secret.fileName()});
    project.clips.push_back(CreateClip{.id = project.nextId(), .kind = ClipKind::photo, .file = "../secret.jpg"});
    resave(project);
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(mediaCalls("HEAD", sea), 1);
    // Asked once before the POST and once more because the answer named it as missing. The second
    // question finds it held, so there is still a single PUT.
    EXPECT_EQ(mediaCalls("HEAD", sand), 2);
    EXPECT_EQ(mediaCalls("PUT", sand), 1);  // held by then
    EXPECT_EQ(mediaCalls("HEAD", "secret"), 0);
    EXPECT_EQ(cloud->linkOf(project.id)->hashes.keys(), (QList<QString>{"m1.jpg", "m2.jpg"}));
    // The id comes from the injected answer, which shows that the unusable hashes beside it did
    // not make the engine discard the answer.
    EXPECT_EQ(cloud->linkOf(project.id)->server, 9);
}

TEST_F(CreateCloudTest, AFileTheServiceRefusesEndsInItsStateAndMessage) {
    // Too big: a file one byte over the most is never uploaded.
    CreateProject big = draftWith({{"m1.jpg", "small"}});
    {
        // The inner block closes the file before the draft is saved again, so the push sees its
        // new length.
        QFile file(QDir(waitForTask(drafts->folderOf(big.id))).filePath("m1.jpg"));
        ASSERT_TRUE(file.resize(CreateCloudMedia::kMostBytes + 1));
    }
    resave(big);
    time->advance(3s);
    const QString tooBig = "The picture in clip 1 of \"Beach\" is too big to keep in your account (the most is 60 MB). "
                           "The draft stays on this device.";
    ASSERT_TRUE(reaches(big.id, CreateCloudKind::refused));
    EXPECT_EQ(stateOf(big.id).words, tooBig);
    EXPECT_EQ(host.told, QStringList{tooBig});
    // Media go before the draft itself, so a file that is refused stops the cycle before any POST.
    EXPECT_EQ(posts(), 0);
    // Refused again by the next cycle, it is not told again.
    cloud->closed(big.id);
    settle();
    EXPECT_EQ(host.told, QStringList{tooBig});
    waitForTask(drafts->deleteDraft(big.id));

    // A file changed since it was hashed, at the same size, is refused by the service; it is
    // hashed again for the retry, which sends the new bytes.
    CreateProject project = draftWith({{"m1.jpg", "first"}});
    const QString path = QDir(waitForTask(drafts->folderOf(project.id))).filePath("m1.jpg");
    // The failed HEAD ends the first cycle after the file was hashed and before it was uploaded.
    // That leaves the gap in which the test can change the file.
    service.injectFault("HEAD", createWire::mediaPath + hashOfBytes("first"), ServiceFault::answer(503).times(1));
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::waiting));
    EXPECT_EQ(cloud->linkOf(project.id)->hashes.value("m1.jpg"), hashOfBytes("first"));
    {
        // "first" and "fresh" are both five bytes long, so the size gives no sign that the
        // remembered hash is out of date.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("fresh");
    }
    time->advance(60s);
    // The state was already waiting before this retry, so it cannot tell that the cycle is over.
    // The PUT under the old hash together with idle() can.
    ASSERT_TRUE(waitOnEvents([&] { return mediaCalls("PUT", "first") == 1 && cloud->idle(); }, 20s));
    EXPECT_EQ(stateOf(project.id), (CreateCloudState{CreateCloudKind::waiting, "Waiting for a connection"}));
    // The refusal drops the remembered hash. If it stayed, each retry would offer the new bytes
    // under the old hash and be refused again.
    EXPECT_FALSE(cloud->linkOf(project.id)->hashes.contains("m1.jpg"));
    time->advance(60s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(mediaCalls("PUT", "fresh"), 1);
    waitForTask(drafts->deleteDraft(project.id));
    settle();

    // The account's space is full.
    ApiClient control(SharedHttp::client(), service.baseUrl(), 30s);
    // The space is set to 3 bytes, less than the 8 bytes of "too much", while the limit of 5
    // drafts keeps the draft count from being the reason for the refusal.
    waitForTask(control.post("/test/post-drafts/limits", Json{{"userId", member}, {"limit", 5}, {"limitBytes", 3}}));
    host.told.clear();
    const int before = posts();
    CreateProject full = draftWith({{"m1.jpg", "too much"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(full.id, CreateCloudKind::refused));
    EXPECT_EQ(stateOf(full.id).words, "Not in your account: your drafts space is full");
    EXPECT_EQ(cloud->book().limitBytes, 3);
    EXPECT_EQ(host.told, QStringList{"Your account's space for drafts is full (" + velto_when::fileSize(3) +
                                     "). \"Beach\" stays on this device; delete drafts you no longer need to make room."});
    EXPECT_EQ(posts(), before);
}

TEST_F(CreateCloudTest, ADraftPastTheLimitIsNotSentOnceTheListIsKnown) {
    // Four other drafts in the account and one only there, as a kept document says.
    Json links = Json::object();
    // The links take ids 101 to 104, and with the remote entry 200 they make 5, which is the
    // limit. The new draft would be the sixth.
    for (int i = 1; i <= 4; ++i) links["other" + std::to_string(i)] = Json{{"server", 100 + i}, {"version", 1}};
    Json remote = Json::array({Json{{"id", 200}, {"name", "Elsewhere"}, {"version", 1}}});
    cloud.reset();
    // The account's list stays out of reach: what is known is the kept document's.
    service.injectFault("GET", createWire::draftsPath, ServiceFault::answer(503));
    // Deletes fail too, so the ids in "gone" stay in the document and can be checked below.
    service.injectFault("DELETE", createWire::draftsPath + "/:id", ServiceFault::answer(503));
    KeptJson::write(prefs, KeptJson::accountKey(member, CreateCloud::kKept),
                    Json{{"links", links}, {"gone", Json::array({"5", 6, "x"})}, {"remote", remote}, {"limit", 5}});
    startCloud();
    // The "remote" list in the document is what makes the list count as heard; the second half
    // leaves it out and gets false.
    EXPECT_TRUE(cloud->heard());
    EXPECT_EQ(cloud->remote().size(), 1);

    CreateProject project = draftWith({{"m1.jpg", "one"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::full));
    EXPECT_EQ(stateOf(project.id).words, "Not in your account: you can keep 5 drafts");
    EXPECT_EQ(posts(), 0);
    // The four links have no draft on this device and no entry in the remote list, so they are not
    // part of this count.
    EXPECT_EQ(cloud->count(), 2);  // the local draft and the one only in the account
    const Json kept = *KeptJson::read(prefs, KeptJson::accountKey(member, CreateCloud::kKept));
    // Ids are cleaned on reading: "5" becomes 5, 6 stays, and "x" is dropped.
    EXPECT_EQ(kept["gone"], Json::array({5, 6}));

    // Without a list heard, the service decides.
    cloud.reset();
    KeptJson::write(prefs, KeptJson::accountKey(member, CreateCloud::kKept), Json{{"links", links}, {"limit", 5}});
    startCloud();
    EXPECT_FALSE(cloud->heard());
    resave(project);
    time->advance(3s);
    // The other drafts exist only in the kept document and not in the service, so the service has
    // room and takes the draft.
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(posts(), 1);
}

TEST_F(CreateCloudTest, AfterSignOutNothingIsShownOrSentAndTheNextAccountHasItsOwnDocument) {
    CreateProject project = draftWith({{"m1.jpg", "one"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    settle();

    waitForTask(account->logOut(false, false));
    EXPECT_FALSE(cloud->on());
    EXPECT_EQ(stateOf(project.id), CreateCloudState{});
    EXPECT_FALSE(cloud->full());
    resave(project);
    time->advance(3s);
    settle();
    // linkOf still answers with the first account's link after the sign-out, which supplies the
    // path whose PUTs are counted.
    EXPECT_EQ(calls("PUT", createWire::draftsPath + "/" + QString::number(*cloud->linkOf(project.id)->server)), 0);

    const qint64 other = signUp("second");
    ASSERT_TRUE(waitOnEvents([&] { return cloud->on(); }, 20s));
    settle();
    // No save follows the sign-up, so it is the change of account that sends the draft out.
    ASSERT_TRUE(reaches(project.id, CreateCloudKind::saved));
    EXPECT_EQ(posts(), 2);  // the draft goes to the second account as new
    EXPECT_EQ(service.store("post drafts")[std::to_string(other)]["drafts"].size(), 1u);
    EXPECT_TRUE(KeptJson::read(prefs, KeptJson::accountKey(other, CreateCloud::kKept)));
}

// One retry serves all waiting drafts, timed from the first failure. The first draft fails at 3 s
// and the second, saved at 20 s, at 23 s. Nothing goes at 62 s, and at 63 s both are pushed.
TEST_F(CreateCloudTest, ManyFailuresWithinAMinuteGiveOneRetry) {
    // The two faults are used up by the first push of each draft, so the retries reach the
    // service.
    service.injectFault("POST", createWire::draftsPath, ServiceFault::answer(500, Json{{"error", "broken"}}).times(2));
    CreateProject first = draftWith({{"m1.jpg", "one"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(first.id, CreateCloudKind::waiting));
    time->advance(17s);
    CreateProject second = draftWith({{"m1.jpg", "two"}});
    time->advance(3s);
    ASSERT_TRUE(reaches(second.id, CreateCloudKind::waiting));
    EXPECT_EQ(posts(), 2);
    time->advance(39s);  // 59 s after the first failure, 3 s after the first save
    settle();
    EXPECT_EQ(posts(), 2);
    time->advance(1s);  // one cycle pushes both
    ASSERT_TRUE(reaches(first.id, CreateCloudKind::saved));
    ASSERT_TRUE(reaches(second.id, CreateCloudKind::saved));
    EXPECT_EQ(posts(), 4);
    // Runs well past 83 s, where a separate retry for the second draft would have fallen.
    time->advance(120s);
    settle();
    EXPECT_EQ(posts(), 4);
}

TEST_F(CreateCloudTest, TheKeptDocumentIsReadLeniently) {
    struct Case {
        const char* name;
        Json document;
        qint64 limit, keepDays, used, limitBytes;
        bool heard;
        int remote;
        Json gone;  // as written back
        QStringList links;
    };
    // One entry of the three is usable: the one with id 0 and the bare string are skipped, hence
    // the expected count of 1.
    const Json remote = Json::array({Json{{"id", 7}, {"name", "Kept"}}, Json{{"id", 0}}, "x"});
    // Ids and figures are read differently. An id may be a string, so "4" and "12" count, but a
    // limit of "8" falls back to the default 5. A figure may be a floating-point number, so 2.5e3
    // gives 2500.
    const Case cases[] = {
        {"not an object", Json::array({1}), 5, 90, 0, 1'073'741'824, false, 0, Json::array(), {}},
        {"whole",
         Json{{"links", Json{{"d1", Json{{"server", "4"}, {"version", 2}}}, {"d2", "junk"}}},
              {"gone", Json::array({3, "12", "x", Json::object()})},
              {"remote", remote},
              {"limit", 8},
              {"keepDays", 30},
              {"used", 100},
              {"limitBytes", 2000}},
         8, 30, 100, 2000, true, 1, Json::array({3, 12}), {"d1", "d2"}},
        {"figures that are not numbers",
         Json{{"links", Json::array()}, {"gone", "3"}, {"limit", "8"}, {"keepDays", Json()}, {"used", true}, {"limitBytes", 2.5e3}},
         5, 90, 0, 2500, false, 0, Json::array(), {}},
    };
    // The account stays out of reach: what the engine knows is the kept document's.
    service.injectFault("GET", createWire::draftsPath, ServiceFault::answer(503));
    // With deletes failing, the "gone" ids stay in the document for the comparison at the end of
    // each case.
    service.injectFault("DELETE", createWire::draftsPath + "/:id", ServiceFault::answer(503));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        settle();
        cloud.reset();
        // Written after the old engine has gone and before the new one starts, since the document
        // is read at the start.
        KeptJson::write(prefs, KeptJson::accountKey(member, CreateCloud::kKept), test.document);
        startCloud();
        EXPECT_EQ(cloud->book().limit, test.limit);
        EXPECT_EQ(cloud->book().keepDays, test.keepDays);
        EXPECT_EQ(cloud->book().used, test.used);
        EXPECT_EQ(cloud->book().limitBytes, test.limitBytes);
        EXPECT_EQ(cloud->heard(), test.heard);
        EXPECT_EQ(cloud->remote().size(), test.remote);
        for (const QString& id : test.links) EXPECT_TRUE(cloud->linkOf(id)) << id.toStdString();
        if (cloud->linkOf("d1")) {
            EXPECT_EQ(cloud->linkOf("d1")->server, 4);
        }
        if (cloud->linkOf("d2")) {
            // A link whose value is junk is kept as an empty link rather than dropped, so d2 is
            // known but has no server id.
            EXPECT_EQ(*cloud->linkOf("d2"), CreateCloudLink{});
        }
        // d9 has no link and so no copy in the account: the call adds nothing to "gone".
        cloud->deleted("d9");  // writes the document back
        const Json written = *KeptJson::read(prefs, KeptJson::accountKey(member, CreateCloud::kKept));
        EXPECT_EQ(written["gone"], test.gone);
        // "remote" is written only when a list was heard. An empty list written in its place would
        // make the next start believe that the account had answered.
        EXPECT_EQ(written.contains("remote"), test.heard);
    }
}

TEST_F(CreateCloudTest, ADraftDeletedHereIsNeverPushedAgainAndItsAccountCopyGoesToTheDeletes) {
    // A push waits on the chain behind another draft's held upload; the draft is deleted.
    CreateProject first = draftWith({{"m1.jpg", "first"}});
    // The delayed answer holds the first draft's push until answerDelayed(). Pushes run one after
    // another, so whatever is queued meanwhile stands behind it.
    service.injectFault("HEAD", createWire::mediaPath + hashOfBytes("first"), ServiceFault::delayed(1h).times(1));
    time->advance(3s);
    ASSERT_TRUE(waitOnEvents([&] { return mediaCalls("HEAD", "first") == 1; }, 20s));
    CreateProject queued = draftWith({{"m1.jpg", "queued"}});
    // Closing queues the push at once, without the debounce, so it is already on the chain when
    // the draft is deleted.
    cloud->closed(queued.id);
    waitForTask(drafts->deleteDraft(queued.id));
    service.answerDelayed();
    ASSERT_TRUE(reaches(first.id, CreateCloudKind::saved));
    settle();
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(mediaCalls("HEAD", "queued"), 0);
    EXPECT_FALSE(cloud->linkOf(queued.id));

    // Deleted while its POST is out: the copy that POST made is to be deleted in the account.
    time->advance(1s);  // a new draft id: the deleted one is never pushed again
    CreateProject racing = draftWith({{"m1.jpg", "racing"}});
    service.injectFault("POST", createWire::draftsPath, ServiceFault::delayed(1h).times(1));
    time->advance(3s);
    // The POST must have reached the service before the deletion; otherwise this would repeat the
    // queued case above.
    ASSERT_TRUE(waitOnEvents([&] { return posts() == 2; }, 20s));
    // At this point the link has no server id, so the deletion cannot name a copy in the account.
    // The id arrives with the delayed answer and is put in "gone" then.
    waitForTask(drafts->deleteDraft(racing.id));
    service.answerDelayed();
    settle();
    EXPECT_FALSE(cloud->linkOf(racing.id));
    const Json document = *KeptJson::read(prefs, KeptJson::accountKey(member, CreateCloud::kKept));
    // The first draft's copy has id 1 and the racing one's id 2, so only the copy of the deleted
    // draft is listed.
    EXPECT_EQ(document["gone"], Json::array({2}));
}

}  // namespace
}  // namespace velto
