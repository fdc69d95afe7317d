// The wire of drafts kept in the account against the local test service: hashing a draft's
// files with the size cache, sending one media file under every answer the service may give,
// fetching one back into a folder, and the JSON the drafts calls send and read.
#include "api_client/src/api_client.h"
#include "api_client/src/lane_client.h"
#include "api_client/src/shared_http.h"
#include "create/src/create_cloud_link.h"
#include "create/src/create_cloud_media.h"
#include "create/src/create_cloud_wire.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "wait_for_calls.h"
#include "wait_on_events.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;
using namespace std::chrono_literals;
using velto::testing_support::waitOnEvents;

namespace {

constexpr qint64 kMember = 41;
const QString kToken = QStringLiteral("token-41");

QString hashOfBytes(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Runs the task on the event loop to its end; its failure, when it had one, goes to `failure`.
template <typename T>
std::optional<T> finish(QCoro::Task<T> task, std::exception_ptr* failure = nullptr) {
    // The results live in shared pointers because the wait can give up after 20 seconds while the
    // task is still running; it then writes to memory that still exists.
    auto value = std::make_shared<std::optional<T>>();
    auto error = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    // The lambda captures nothing and takes all it needs as parameters. Those are kept in the
    // coroutine's frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    startTask("test", [](QCoro::Task<T> task, auto value, auto error, auto done) -> QCoro::Task<> {
        try {
            *value = co_await task;
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
    }(std::move(task), value, error, done));
    EXPECT_TRUE(waitOnEvents([&] { return *done; }, 20s)) << "the task did not end";
    // A caller that passes `failure` expects that the task may fail and judges it itself; the
    // pointer is null after a success. Without it, an exception fails the test.
    if (failure) *failure = *error;
    else if (*error) ADD_FAILURE() << "the task failed: " << errorText(*error).toStdString();
    // Empty when the task threw or did not end in time.
    return std::move(*value);
}

class CreateCloudMediaTest : public ::testing::Test {
protected:
    // The service must be running before its address is read, which is why `api` and `media` are
    // optionals filled here. `media` is handed `*api`, so `api` comes first.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.devices().add(ServiceDevice{kToken, kMember, "7"});
        api.emplace(SharedHttp::client(), service.baseUrl(), 30s);
        media.emplace(*api, [] { return kToken; });
    }
    // Answers still held back are released before the wait, which would otherwise be waiting for
    // calls that cannot end.
    void TearDown() override {
        service.clearFaults();
        service.answerDelayed();
        velto::testing::waitForCalls();
    }

    QString folder() const { return dir.path(); }
    // Writes the file anew, replacing one of the same name, and gives the hash of its bytes. The
    // file closes on return, so the next call can read it.
    QString put(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return hashOfBytes(bytes);
    }
    int callsTo(const QString& method, const QString& hash) const {
        return int(service.requestsTo(method, createWire::mediaPath + hash).size());
    }
    // The default result stands in when the task gave no value; finish has already failed the test
    // by then.
    CreateSendResult send(const QString& name, const QString& hash) {
        return finish(media->sendFile(folder(), name, hash)).value_or(CreateSendResult{});
    }
    // Puts bytes in the member's media store under `hash`, whatever they hash to.
    void serviceHolds(const QString& hash, const QByteArray& bytes, bool stall = false) {
        // Goes through a route of the test service and not through mediaPath, so callsTo does not
        // count it. `stall` adds a query flag for the test whose download stops half way.
        ApiClient open(SharedHttp::client(), service.baseUrl(), 30s);
        HttpRequest request;
        request.method = "PUT";
        request.url = open.uri(QStringLiteral("/test/post-drafts/media/%1/%2").arg(kMember).arg(hash),
                               stall ? QueryParams{{"stall", "1"}} : QueryParams{});
        request.body = bytes;
        // The request is a parameter, not a capture, so that it lives in the coroutine's frame
        // while the call is under way.
        const auto stored = finish([](HttpRequest request) -> QCoro::Task<int> {
            auto sending = SharedHttp::client().send(std::move(request));
            std::unique_ptr<LaneStream> stream = co_await sending;
            auto reading = stream->readAnswer();
            co_return (co_await reading).status;
        }(request));
        // A store that failed would make the later fetches fail for the wrong reason, so the 201
        // is checked here.
        EXPECT_EQ(stored, std::optional<int>(201));
        velto::testing::waitForCalls();
    }

    VirtualTime time;
    TestService service;
    QTemporaryDir dir;
    std::optional<ApiClient> api;
    std::optional<CreateCloudMedia> media;
};

TEST_F(CreateCloudMediaTest, SendingOneFileGivesTheOutcomeOfEachAnswer) {
    // `putSent` says whether the upload itself went out, which tells a failure at the HEAD from
    // one at the PUT with the same outcome. `used` and `limitBytes` stay empty unless the answer
    // carried figures.
    struct Case {
        const char* name;
        QString method;  // where the fault goes; empty for none
        ServiceFault fault;
        CreateSent outcome;
        bool putSent;
        std::optional<qint64> used = std::nullopt;
        std::optional<qint64> limitBytes = std::nullopt;
    };
    // A HEAD that fails ends the send before a PUT. For a 409 the figures may be numbers or texts,
    // so "10" is read as 10, and a 409 without a readable body still means full, with no figures.
    const Case cases[] = {
        {"held and lacking", "", {}, CreateSent::ok, true},
        {"head 500", "HEAD", ServiceFault::answer(500), CreateSent::offline, false},
        {"head 401", "HEAD", ServiceFault::answer(401, Json{{"error", "no"}}), CreateSent::signedOut, false},
        {"head dropped", "HEAD", ServiceFault::drop(), CreateSent::offline, false},
        {"put 201", "PUT", ServiceFault::answer(201), CreateSent::ok, true},
        {"put 413", "PUT", ServiceFault::answer(413), CreateSent::tooBig, true},
        {"put 409 figures", "PUT", ServiceFault::answer(409, Json{{"usedBytes", 5}, {"limitBytes", "10"}}),
         CreateSent::full, true, 5, 10},
        {"put 409 unreadable", "PUT", ServiceFault::answer(409), CreateSent::full, true},
        {"put 422", "PUT", ServiceFault::answer(422), CreateSent::changed, true},
        {"put 503", "PUT", ServiceFault::answer(503), CreateSent::unavailable, true},
        {"put 401", "PUT", ServiceFault::answer(401), CreateSent::signedOut, true},
        {"put 500", "PUT", ServiceFault::answer(500), CreateSent::offline, true},
        {"put dropped", "PUT", ServiceFault::drop(), CreateSent::offline, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own gives each case its own bytes and hash. With a shared hash, a file
        // taken in one case would be found as held in the next, and the PUT counts would run
        // together.
        const QString name = QStringLiteral("f%1.jpg").arg(n++);
        const QString hash = put(name, "bytes of " + name.toUtf8());
        service.clearFaults();
        // A dropped connection stays dropped: the network layer sends a request once more
        // when its connection closes under it.
        const bool dropped = c.fault.kind == ServiceFault::Kind::Drop;
        if (!c.method.isEmpty())
            service.injectFault(c.method, createWire::mediaPath + ":hash", dropped ? c.fault : c.fault.times(1));
        const CreateSendResult sent = send(name, hash);
        EXPECT_EQ(sent.outcome, c.outcome);
        // Compared with zero and not with one, because a dropped upload may be sent a second time.
        EXPECT_EQ(callsTo("PUT", hash) > 0, c.putSent);
        EXPECT_EQ(sent.used, c.used);
        EXPECT_EQ(sent.limitBytes, c.limitBytes);
    }
    // What the service took is not sent again.
    const QString held = hashOfBytes("bytes of f0.jpg");
    EXPECT_EQ(send("f0.jpg", held).outcome, CreateSent::ok);
    EXPECT_EQ(callsTo("PUT", held), 1);
    const LoggedRequest upload = service.requestsTo("PUT", createWire::mediaPath + held).first();
    EXPECT_EQ(upload.body, QByteArray("bytes of f0.jpg"));
    QByteArray type;
    // Header names may come in any case, so they are lowered before the comparison. The type
    // expected here fits the .jpg ending of the name.
    for (const auto& [header, value] : upload.headers)
        if (header.toLower() == "content-type") type = value;
    EXPECT_EQ(type, QByteArray("image/jpeg"));
}

TEST_F(CreateCloudMediaTest, AHeadOrAnUploadAnswerThatNeverComesGivesOffline) {
    // `limit` is how long that call may stay unanswered, and `puts` is how many uploads went out:
    // none when the HEAD is what hangs.
    struct Case {
        const char* method;
        std::chrono::seconds limit;
        int puts;
    };
    int n = 0;
    for (const Case& c : {Case{"HEAD", 30s, 0}, Case{"PUT", 600s, 1}}) {
        SCOPED_TRACE(c.method);
        const QString name = QStringLiteral("slow%1.png").arg(n++);
        const QString hash = put(name, name.toUtf8());
        service.clearFaults();
        // An hour is beyond both limits, so the sender's own time limit has to end the call.
        service.injectFault(c.method, createWire::mediaPath + ":hash", ServiceFault::delayed(1h));
        using Outcome = std::shared_ptr<std::optional<CreateSent>>;
        // Shared with the task, which can outlive this pass of the loop if an assertion below
        // leaves the test early.
        Outcome outcome = std::make_shared<std::optional<CreateSent>>();
        startTask("test", [](CreateCloudMedia& media, QString folder, QString name, QString hash,
                             Outcome outcome) -> QCoro::Task<> {
            const CreateSendResult sent = co_await media.sendFile(folder, name, hash);
            *outcome = sent.outcome;
        }(*media, folder(), name, hash, outcome));
        // The clock may move only once the request is held at the service. Moved earlier, it could
        // pass before the call had started its time limit.
        ASSERT_TRUE(waitOnEvents([&] { return service.heldCalls() == 1; }, 10s));
        // Stops one second short, at 29 s for the HEAD and 599 s for the PUT, where nothing may
        // have happened yet. The next second reaches the limit and gives the outcome.
        time.advance(c.limit - 1s);
        EXPECT_FALSE(outcome->has_value());
        time.advance(1s);
        ASSERT_TRUE(waitOnEvents([&] { return outcome->has_value(); }, 10s));
        EXPECT_EQ(**outcome, CreateSent::offline);
        EXPECT_EQ(callsTo("PUT", hash), c.puts);
        // The fault goes first and the held answer is released after it, so the next pass starts
        // with no call open.
        service.clearFaults();
        service.answerDelayed();
        velto::testing::waitForCalls();
    }
}

TEST_F(CreateCloudMediaTest, AFileAtTheSizeLimitIsSentAndOneByteMoreIsNot) {
    for (const qint64 size : {CreateCloudMedia::kMostBytes, CreateCloudMedia::kMostBytes + 1}) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("big%1.mp4").arg(size);
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing contents, which is enough since the size decides here.
        ASSERT_TRUE(file.resize(size));
        file.close();
        // Not the file's hash: only its size matters before the answer, and the service then
        // refuses bytes that do not match.
        const QString hash = hashOfBytes(name.toUtf8());
        const bool fits = size == CreateCloudMedia::kMostBytes;
        // At the limit the file is uploaded and the service's refusal of bytes that do not match
        // comes back as changed. One byte more gives tooBig.
        EXPECT_EQ(send(name, hash).outcome, fits ? CreateSent::changed : CreateSent::tooBig);
        // One HEAD goes out in both cases: the size is checked after it and before the PUT.
        EXPECT_EQ(callsTo("HEAD", hash), 1);
        EXPECT_EQ(callsTo("PUT", hash), fits ? 1 : 0);
        // Removed at once, so that the two large files do not take up disk space together.
        QFile::remove(dir.filePath(name));
    }
}

TEST_F(CreateCloudMediaTest, AFileGoneBeforeItsUploadOrABadHashGivesOffline) {
    // No such file was made, so the send must end as offline and not with an exception.
    EXPECT_EQ(send("gone.jpg", hashOfBytes("gone")).outcome, CreateSent::offline);
    put("x.jpg", "x");
    // Neither a path nor an upper-case digest counts as a hash, even though x.jpg exists and could
    // be read.
    EXPECT_EQ(send("x.jpg", "../../etc").outcome, CreateSent::offline);
    EXPECT_EQ(send("x.jpg", hashOfBytes("x").toUpper()).outcome, CreateSent::offline);
    // Leaves open whether a HEAD went out for the missing file; what matters is that no PUT did.
    EXPECT_TRUE(service.requests().isEmpty() || callsTo("PUT", hashOfBytes("gone")) == 0);
}

TEST_F(CreateCloudMediaTest, HashingReusesTheHashOfAnUnchangedSize) {
    // The link begins empty, so the first call has to read the file, and it then records the size
    // of 4 for the next one.
    auto link = std::make_shared<CreateCloudLink>();
    const QString first = put("a.jpg", "four");
    EXPECT_EQ(finish(media->hashOf(folder(), "a.jpg", link)), std::optional<QString>(first));
    EXPECT_EQ(link->sizes.value("a.jpg"), 4);

    // A recorded hash with the same size is taken without reading the file.
    link->hashes.insert("a.jpg", "kept");
    put("a.jpg", "FOUR");
    EXPECT_EQ(finish(media->hashOf(folder(), "a.jpg", link)), std::optional<QString>("kept"));
    // A changed size is read again.
    const QString longer = put("a.jpg", "longer");
    EXPECT_EQ(finish(media->hashOf(folder(), "a.jpg", link)), std::optional<QString>(longer));
    EXPECT_EQ(link->sizes.value("a.jpg"), 6);

    // Only the draft's own files: no missing file, no path out of the folder.
    QTemporaryDir outside;
    // This file exists and can be read, so a refusal must come from where it lies and not from its
    // absence.
    QFile secret(outside.filePath("secret"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // Both temporary folders have the same parent, so this relative path really leads to the file
    // outside.
    const QString escape = QStringLiteral("../") + QFileInfo(outside.path()).fileName() + "/secret";
    // The result is an optional inside an optional. The outer one is empty when the task did not
    // finish, and value_or turns that into "not run", so it cannot pass for the expected answer of
    // no hash.
    for (const QString& name : {QStringLiteral("missing.jpg"), secret.fileName(), escape, QStringLiteral(".."),
                                QStringLiteral(".")})
        EXPECT_EQ(finish(media->hashOf(folder(), name, link)).value_or("not run"), std::nullopt) << name.toStdString();
}

TEST_F(CreateCloudMediaTest, FetchingPutsOnlyWholeMatchingFilesInPlace) {
    const QByteArray bytes = "the picture";
    const QString hash = hashOfBytes(bytes);
    serviceHolds(hash, bytes);
    // An older file already has the name, so this fetch must replace it and not just create one.
    QFile old(dir.filePath("p.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(finish(media->fetchFile(folder(), "p.jpg", hash)), std::optional<bool>(true));
    QFile fetched(dir.filePath("p.jpg"));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), bytes);

    // Media the service does not hold is a plain false, not an exception.
    EXPECT_EQ(finish(media->fetchFile(folder(), "q.jpg", hashOfBytes("not held"))), std::optional<bool>(false));

    // A body that does not match its hash never takes the place of the file already there.
    const QString wrong = hashOfBytes("the newer picture");
    // The test route stores these bytes under a hash that is not theirs, so the download itself
    // succeeds and the hash check has to refuse it.
    serviceHolds(wrong, "something else");
    std::exception_ptr refused;
    finish(media->fetchFile(folder(), "p.jpg", wrong), &refused);
    EXPECT_TRUE(refused);
    QFile kept(dir.filePath("p.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    // The download is collected under the name with .part added, and a refused one must not leave
    // that behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("p.jpg.part")));

    struct Case {
        const char* name;
        std::optional<ServiceFault> fault;
        QString hash;
    };
    const QString tampered = hashOfBytes("what it says");
    serviceHolds(tampered, "something else");
    // These use r.jpg, which does not exist yet, so a file found afterwards could only come from
    // the failed fetch. The last case has no fault: its name is not a hash and is refused as it
    // stands.
    const Case failing[] = {
        {"500", ServiceFault::answer(500), hash},
        {"dropped", ServiceFault::drop(), hash},
        {"not what its name says", std::nullopt, tampered},
        {"not a hash", std::nullopt, QStringLiteral("../x")},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.name);
        service.clearFaults();
        if (c.fault) service.injectFault("GET", createWire::mediaPath + ":hash", *c.fault);
        std::exception_ptr failure;
        finish(media->fetchFile(folder(), "r.jpg", c.hash), &failure);
        // Has to stop the test when there is no failure, since rethrowing a null exception pointer
        // is undefined.
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& error) {
            // A 500, a dropped connection, wrong bytes and a bad hash look the same to the caller:
            // unreachable, with status 0 and not the service's own status.
            EXPECT_EQ(error.kind, ApiError::unreachable);
            EXPECT_EQ(error.status, 0);
        } catch (...) {
            ADD_FAILURE() << "not an ApiException";
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("r.jpg")));
        EXPECT_FALSE(QFile::exists(dir.filePath("r.jpg.part")));
    }
}

TEST_F(CreateCloudMediaTest, ABodyThatStopsHalfWayLeavesNoFile) {
    const QByteArray bytes(256 * 1024, 'v');
    const QString hash = hashOfBytes(bytes);
    serviceHolds(hash, bytes, true);
    // Three states: empty while the fetch runs, a null pointer when it ended well, and an
    // exception when it failed.
    auto failure = std::make_shared<std::optional<std::exception_ptr>>();
    startTask("test", [](CreateCloudMedia& media, QString folder, QString hash,
                         std::shared_ptr<std::optional<std::exception_ptr>> failure) -> QCoro::Task<> {
        try {
            co_await media.fetchFile(folder, "v.mp4", hash);
            *failure = std::exception_ptr();
        } catch (...) {
            *failure = std::current_exception();
        }
    }(*media, folder(), hash, failure));
    const QString part = dir.filePath("v.mp4.part");
    // Waits until some bytes have reached the .part file, so the body has begun and is now stuck.
    // The clock moves only after that.
    ASSERT_TRUE(waitOnEvents([&] { return QFileInfo(part).size() > 0; }, 10s));
    // 599 s must change nothing and one second more makes 600, where the fetch gives up.
    time.advance(599s);
    EXPECT_FALSE(failure->has_value());
    time.advance(1s);
    ASSERT_TRUE(waitOnEvents([&] { return failure->has_value(); }, 10s));
    ASSERT_TRUE(**failure);
    try {
        std::rethrow_exception(**failure);
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind, ApiError::unreachable);
    } catch (...) {
        ADD_FAILURE() << "not an ApiException";
    }
    // The half-written .part file existed a moment ago, so this shows that it was removed.
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(dir.filePath("v.mp4")));
}

TEST(CreateCloudWireTest, NamesAreTrimmedAndCutWithoutSplittingACharacter) {
    // The limit is 100 UTF-16 units. 99 letters and this character make 101, and a cut at 100
    // would split it, so it is dropped whole and 99 remain. With 98 letters the total is exactly
    // 100 and it stays.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    struct Case {
        QString name;
        QString sent;
    };
    const Case cases[] = {
        {QString(101, 'a'), QString(100, 'a')},
        {"   ", ""},
        {"  Walk  ", "Walk"},
        {QString(99, 'a') + emoji, QString(99, 'a')},
        {QString(98, 'a') + emoji, QString(98, 'a') + emoji},
    };
    for (const Case& c : cases) {
        const QString sent = createWire::nameSent(c.name);
        EXPECT_EQ(sent, c.sent);
        // Half a surrogate pair would not come back unchanged from UTF-8, so this catches a split
        // character in any case added to the table.
        EXPECT_EQ(QString::fromUtf8(sent.toUtf8()), sent);
    }
}

TEST(CreateCloudWireTest, TheBodyCarriesTheFilesAndTheirDistinctHashes) {
    CreateProject project("d1", " Trip ");
    CreateClip one;
    one.file = "a.jpg";
    CreateClip two;
    two.file = "b.jpg";
    CreateClip again;
    again.file = "a.jpg";
    // a.jpg is used by two clips, yet the file list has it once.
    project.clips = {one, two, again};
    const QString a(64, 'a');
    // Two names with one hash: `files` must keep both names, while `media` lists the hash a single
    // time.
    const QMap<QString, QString> hashes{{"a.jpg", a}, {"b.jpg", a}};
    const Json body = createWire::draftBody(project, hashes, 3);
    EXPECT_EQ(json::text(body, "name"), "Trip");
    EXPECT_EQ(body["media"], Json::array({a.toStdString()}));
    EXPECT_EQ(json::integer(body, "version"), 3);
    // The project travels as text inside the body, so it is parsed again before its fields can be
    // compared.
    const Json sentProject = Json::parse(json::text(body, "project").toStdString());
    EXPECT_EQ(sentProject["files"], (Json{{"a.jpg", a.toStdString()}, {"b.jpg", a.toStdString()}}));
    EXPECT_EQ(json::text(sentProject, "id"), "d1");
    // Without a version argument the field is absent, not null or zero; a draft's first POST is
    // sent this way.
    EXPECT_FALSE(createWire::draftBody(project, hashes).contains("version"));
}

TEST(CreateCloudWireTest, AnswersAndSummariesAreReadLeniently) {
    // Holds the clock still, so the time filled in for a missing updatedAt can be compared exactly
    // below.
    const VirtualTime time;
    const std::string good(64, 'e');
    // Of the five entries only the first is kept: the others are a number, a path, an upper-case
    // hash and one of 63 characters. They are dropped one by one without refusing the answer.
    const createWire::DraftStored stored = createWire::DraftStored::fromJson(
        Json{{"id", "7"}, {"missingMedia", Json::array({good, 5, "../x", std::string(64, 'E'), std::string(63, 'e')})}});
    EXPECT_EQ(stored.id, 7);
    // A missing version stays empty here, whereas a summary read by CreateRemoteDraft takes 1.
    EXPECT_EQ(stored.version, std::nullopt);
    EXPECT_EQ(stored.missingMedia, QStringList{QString::fromStdString(good)});

    const std::optional<CreateRemoteDraft> bare = CreateRemoteDraft::fromJson(Json{{"id", "7"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, 7);
    EXPECT_EQ(bare->name, "Draft");
    EXPECT_EQ(bare->version, 1);
    EXPECT_EQ(bare->size, 0);
    EXPECT_EQ(bare->updatedAt.toMSecsSinceEpoch(), Clock::nowUtc().millis());
    // Zero, no id, an id that is not a number and a bare string each give no draft at all, because
    // the id is the one field without a fallback.
    for (const Json& dropped : {Json{{"id", 0}}, Json{{"name", "x"}}, Json{{"id", "x"}}, Json("7")})
        EXPECT_FALSE(CreateRemoteDraft::fromJson(dropped)) << dropped.dump();
    const std::optional<CreateRemoteDraft> full = CreateRemoteDraft::fromJson(
        Json{{"id", 3}, {"name", ""}, {"version", "4"}, {"updatedAt", "2024-02-03T04:05:06.007Z"}, {"size", 9}});
    ASSERT_TRUE(full);
    // An empty name gets the same fallback as a missing one.
    EXPECT_EQ(full->name, "Draft");
    EXPECT_EQ(full->version, 4);
    EXPECT_EQ(full->updatedAt.toUTC().toString(Qt::ISODateWithMs), "2024-02-03T04:05:06.007Z");
    // Writing and reading back must lose nothing, milliseconds of the change time included.
    EXPECT_EQ(CreateRemoteDraft::fromJson(full->toJson()), full);
}

TEST(CreateCloudWireTest, LinksKeepTheirFieldsAndReadLeniently) {
    CreateCloudLink link;
    link.server = 12;
    link.version = 3;
    link.synced = -1;
    link.conflict = 4;
    link.hashes = {{"a.jpg", "h1"}};
    link.sizes = {{"a.jpg", 10}};
    link.sent = {"h1"};
    // The fields above are given different values, so two of them swapped in writing or reading
    // would show.
    EXPECT_EQ(CreateCloudLink::fromJson(link.toJson()), link);
    // A link with no server id leaves the field out of its JSON.
    EXPECT_FALSE(CreateCloudLink().toJson().contains("server"));

    struct Case {
        const char* name;
        Json value;
        CreateCloudLink read;
    };
    // What the second case must give: "5" and "2" are read as numbers, while "soon" is not one and
    // leaves `synced` at its default.
    CreateCloudLink texts;
    texts.server = 5;
    texts.version = 2;
    // What the third case must give. Sizes are read more strictly than the ids above: the text "1"
    // is dropped here, though the text "5" is taken for `server`.
    CreateCloudLink typed;
    typed.hashes = {{"ok", "h"}};
    typed.sizes = {{"ok", 1}};
    typed.sent = {"h"};
    const Case cases[] = {
        {"not an object", Json::array(), CreateCloudLink()},
        {"integers as texts", Json{{"server", "5"}, {"version", "2"}, {"synced", "soon"}}, texts},
        {"wrong entries dropped",
         Json{{"hashes", {{"ok", "h"}, {"bad", 1}}}, {"sizes", {{"ok", 1}, {"bad", "1"}}}, {"sent", Json::array({"h", 2})}},
         typed},
    };
    for (const Case& c : cases) EXPECT_EQ(CreateCloudLink::fromJson(c.value), c.read) << c.name;
}

}  // namespace

namespace {

// The refusal `call` ended with, or none.
std::optional<ApiException> refusalOf(QCoro::Task<Json> call) {
    std::exception_ptr failure;
    finish(std::move(call), &failure);
    if (!failure) return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        return error;
    } catch (...) {
        ADD_FAILURE() << "not an ApiException";
    }
    return std::nullopt;
}

TEST_F(CreateCloudMediaTest, TheServiceKeepsDraftsWithVersionsLimitsAndMissingMedia) {
    CreateProject project("d1", "Trip");
    CreateClip clip;
    clip.file = "a.jpg";
    project.clips = {clip};
    const QString held = put("a.jpg", "held");
    // The four bytes of "held" are what the member's used space comes to further down.
    serviceHolds(held, "held");
    // Has the form of a hash but was not uploaded, so the service must report it as missing.
    const QString lacking(64, 'b');
    ApiClient::PostOptions asMember;
    asMember.token = kToken;

    // A POST without a version creates the draft at version 1, and it is stored although its media
    // is still lacking.
    const std::optional<Json> made =
        finish(api->post(createWire::draftsPath, createWire::draftBody(project, {{"a.jpg", lacking}}), asMember));
    ASSERT_TRUE(made);
    const createWire::DraftStored first = createWire::DraftStored::fromJson(*made);
    EXPECT_EQ(first.version, 1);
    EXPECT_EQ(first.missingMedia, QStringList{lacking});
    const QString path = createWire::draftsPath + "/" + QString::number(*first.id);

    // Sends version 1, which is what the service holds, so the change is taken and the version
    // becomes 2. The new file list names media already held, so nothing is missing.
    const std::optional<Json> changed =
        finish(api->send("PUT", path, createWire::draftBody(project, {{"a.jpg", held}}, 1), kToken));
    ASSERT_TRUE(changed);
    EXPECT_EQ(createWire::DraftStored::fromJson(*changed).version, 2);
    EXPECT_TRUE(createWire::DraftStored::fromJson(*changed).missingMedia.isEmpty());
    const std::optional<Json> one = finish(api->get(path, [] {
        ApiClient::GetOptions options;
        options.token = kToken;
        return options;
    }()));
    ASSERT_TRUE(one);
    EXPECT_EQ(json::integer(*one, "version"), 2);
    EXPECT_EQ(Json::parse(json::text(*one, "project").toStdString())["files"], (Json{{"a.jpg", held.toStdString()}}));

    // Sends version 1 again while the service is at 2. The refusal carries the current version, so
    // the sender can tell how far it is behind.
    const std::optional<ApiException> stale =
        refusalOf(api->send("PUT", path, createWire::draftBody(project, {}, 1), kToken));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 409);
    EXPECT_EQ(stale->serverMessage, "changed elsewhere");
    EXPECT_EQ(json::integer(stale->data, "version"), 2);
    // A change to an id the service does not have is refused with 404 and does not create the
    // draft.
    const std::optional<ApiException> gone =
        refusalOf(api->send("PUT", createWire::draftsPath + "/99", createWire::draftBody(project, {}, 1), kToken));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);

    ApiClient::PostOptions open;
    // This test route is called without a token and names the member in its body. One draft and
    // six bytes are now the most allowed.
    finish(api->post("/test/post-drafts/limits", Json{{"userId", kMember}, {"limit", 1}, {"limitBytes", 6}}, open));
    // The draft made above already fills the limit of one, so a second POST is refused. Its 409
    // differs from the stale one by its message and its `limit` field.
    const std::optional<ApiException> tooMany =
        refusalOf(api->post(createWire::draftsPath, createWire::draftBody(project, {}), asMember));
    ASSERT_TRUE(tooMany);
    EXPECT_EQ(tooMany->status, 409);
    EXPECT_EQ(tooMany->serverMessage, "too many drafts");
    EXPECT_EQ(json::integer(tooMany->data, "limit"), 1);
    const std::optional<Json> listed = finish(api->get(createWire::draftsPath, [] {
        ApiClient::GetOptions options;
        options.token = kToken;
        return options;
    }()));
    ASSERT_TRUE(listed);
    EXPECT_EQ(json::integer(*listed, "usedBytes"), 4);
    EXPECT_EQ(json::integer(*listed, "limitBytes"), 6);
    // Must hold before the first entry is read below.
    ASSERT_EQ(json::member(*listed, "drafts")->size(), 1u);
    EXPECT_EQ(CreateRemoteDraft::fromJson((*listed)["drafts"][0])->version, 2);

    // Three more bytes would pass the six the member may use.
    const QString more = put("b.jpg", "abc");
    // The member uses 4 bytes, and 4 + 3 = 7 is over 6. The answer gives the use before this
    // upload, so `used` is still 4.
    const CreateSendResult full = send("b.jpg", more);
    EXPECT_EQ(full.outcome, CreateSent::full);
    EXPECT_EQ(full.used, 4);
    EXPECT_EQ(full.limitBytes, 6);

    // The delete has no result, and finish needs a value to keep in its optional, so an empty Json
    // is put in its place.
    finish(api->sendEmpty("DELETE", path, kToken).then([] { return Json(); }));
    const std::optional<Json> after = finish(api->get(createWire::draftsPath, [] {
        ApiClient::GetOptions options;
        options.token = kToken;
        return options;
    }()));
    ASSERT_TRUE(after);
    // The list is present but empty once the only draft is gone.
    EXPECT_TRUE((*after)["drafts"].empty());
}

}  // namespace
