// The member pictures cache against the local test service: shared fetches, no-picture
// answers, files that survive a restart with their age, and picture news.
#include "account/src/services/kept_json.h"
#include "account/src/services/member_picture_news.h"
#include "members/src/member_pictures.h"
#include "members_test_support.h"
#include "toolkit_core/src/clock.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

namespace velto {
namespace {

using members_test::finish;

// Encodes a plain picture in memory. The tests compare these bytes exactly with what the cache
// returns and with its file.
QByteArray png(QColor colour, QSize size = QSize(8, 8)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class MemberPicturesTest : public members_test::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        friendId = otherMember("kim");
        signUp("robin");
        pictures = makePictures();
    }
    // Also stands for a restart: a new cache has nothing in memory but finds the same prefs and
    // folder. When assigned to `pictures`, the new cache is built before the old one is destroyed.
    std::unique_ptr<MemberPictures> makePictures() {
        return std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
    }
    QString pictureRoute() const { return QStringLiteral("/api/users/%1/picture").arg(friendId); }
    int fetches() const { return callsTo("GET", pictureRoute()); }
    QString fileOf(qint64 userId) const { return MemberPictureFiles(dir.filePath("support")).pathOf(userId); }

    VirtualTime time;
    qint64 friendId = 0;
    std::unique_ptr<MemberPictures> pictures;
};

TEST_F(MemberPicturesTest, ConcurrentReadsShareOneFetchAndKeepTheBytesInAFile) {
    const QByteArray red = png(Qt::red);
    setPicture(friendId, red);
    QSignalSpy changes(pictures.get(), &MemberPictures::changes);

    auto first = pictures->of(friendId);
    // Asked before the event loop has run, so the first fetch is still out and this read joins it.
    auto second = pictures->of(friendId);
    EXPECT_EQ(finish(std::move(first)), red);
    EXPECT_EQ(finish(std::move(second)), red);
    EXPECT_EQ(fetches(), 1);
    EXPECT_TRUE(pictures->known(friendId));
    EXPECT_EQ(pictures->now(friendId), red);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toLongLong(), friendId);

    QFile file(fileOf(friendId));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), red);

    // Fresh: answered from memory.
    time.advance(std::chrono::seconds(599));
    EXPECT_EQ(finish(pictures->of(friendId)), red);
    EXPECT_EQ(fetches(), 1);

    // Stale, same bytes: fetched again but nobody is woken.
    time.advance(std::chrono::seconds(2));
    EXPECT_EQ(finish(pictures->of(friendId)), red);
    EXPECT_EQ(fetches(), 2);
    // The signal stands for changed bytes, not for a finished fetch.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(MemberPicturesTest, AnEmptyAnswerOrNoPictureIsRememberedAsNone) {
    struct Case {
        const char* what;
        bool emptyAnswer;
    };
    for (const Case test : {Case{"404", false}, Case{"empty 200", true}}) {
        SCOPED_TRACE(test.what);
        pictures = makePictures();
        if (test.emptyAnswer) service.injectFault("GET", pictureRoute(), ServiceFault::answer(200).times(1));
        // The request log carries over from the case before, so the fetch is counted from here.
        const int before = fetches();
        EXPECT_EQ(finish(pictures->of(friendId)), std::nullopt);
        EXPECT_EQ(fetches(), before + 1);
        EXPECT_TRUE(pictures->known(friendId));
        // Qt gives size 0 for an empty file and for a missing one, so this holds either way.
        EXPECT_EQ(QFile(fileOf(friendId)).size(), 0);
        const auto marks = KeptJson::read(prefs, MemberPictures::kNoPictureMarks);
        ASSERT_TRUE(marks && marks->contains(QString::number(friendId).toStdString()));
        // No picture stays known for a day.
        time.advance(std::chrono::hours(23));
        EXPECT_TRUE(pictures->known(friendId));
        // Exactly 24 hours after the answer it no longer counts as known, so the limit itself is
        // already outside.
        time.advance(std::chrono::hours(1));
        EXPECT_FALSE(pictures->known(friendId));
    }
}

TEST_F(MemberPicturesTest, AFailedFetchKeepsTheOldAnswerAndTriesAgainNextTime) {
    const QByteArray red = png(Qt::red);
    setPicture(friendId, red);
    finish(pictures->of(friendId));
    time.advance(std::chrono::seconds(700));
    service.injectFault("GET", pictureRoute(), ServiceFault::answer(500).times(1));
    EXPECT_EQ(finish(pictures->of(friendId)), red);
    // The old bytes were handed out, but the failure did not renew their age. The next read
    // therefore fetches again, the third time in all.
    EXPECT_FALSE(pictures->known(friendId));
    EXPECT_EQ(finish(pictures->of(friendId)), red);
    EXPECT_EQ(fetches(), 3);
    EXPECT_TRUE(pictures->known(friendId));
}

TEST_F(MemberPicturesTest, AfterARestartAFreshFileIsUsedAndAStaleOneFetchedOnce) {
    const QByteArray red = png(Qt::red);
    const QByteArray blue = png(Qt::blue);
    setPicture(friendId, red);
    finish(pictures->of(friendId));

    time.advance(std::chrono::seconds(300));
    pictures = makePictures();
    // now() looks in memory alone, which is empty until a read has loaded the file.
    EXPECT_EQ(pictures->now(friendId), std::nullopt);
    EXPECT_EQ(finish(pictures->of(friendId)), red);
    EXPECT_EQ(fetches(), 1);

    setPicture(friendId, blue);
    // The age of the file runs on across both restarts: 300 s and 400 s make 700 s since the
    // fetch, so the picture is stale.
    time.advance(std::chrono::seconds(400));
    pictures = makePictures();
    EXPECT_EQ(finish(pictures->kept(friendId)), red);  // shown at once from the file
    auto first = pictures->of(friendId);
    auto second = pictures->of(friendId);
    EXPECT_EQ(finish(std::move(first)), blue);
    EXPECT_EQ(finish(std::move(second)), blue);
    EXPECT_EQ(fetches(), 2);
}

TEST_F(MemberPicturesTest, AnOldNoPictureMarkIsIgnoredAndDroppedAtTheNextRewrite) {
    const qint64 stranger = friendId + 100;
    // Three marks that must not count: one a second older than a day, one whose key is no id, and
    // one whose value is no time.
    KeptJson::write(prefs, MemberPictures::kNoPictureMarks,
                    Json{{std::to_string(stranger), Clock::nowUtc().plusSeconds(-86401).millis()},
                         {"not-an-id", 5},
                         {std::to_string(stranger + 1), "soon"}});
    EXPECT_EQ(finish(pictures->kept(stranger)), std::nullopt);
    EXPECT_FALSE(pictures->known(stranger));

    finish(pictures->of(friendId));  // no picture: rewrites the marks
    const auto marks = KeptJson::read(prefs, MemberPictures::kNoPictureMarks);
    // The whole document is compared, so the three bad marks have to be gone. The time matches to
    // the millisecond because the virtual clock has not moved since the answer.
    EXPECT_EQ(*marks, (Json{{std::to_string(friendId), Clock::nowUtc().millis()}}));
}

TEST_F(MemberPicturesTest, IdsBelowOneAndSignedOutReadsNeverFetch) {
    for (const qint64 id : {0LL, -5LL}) {
        EXPECT_EQ(finish(pictures->of(id)), std::nullopt);
        EXPECT_FALSE(pictures->known(id));
        // An empty path leaves such ids without a file of their own.
        EXPECT_TRUE(MemberPictureFiles(dir.filePath("support")).pathOf(id).isEmpty());
    }
    EXPECT_EQ(callsTo("GET", "/api/users/0/picture") + callsTo("GET", "/api/users/-5/picture"), 0);

    const QByteArray red = png(Qt::red);
    setPicture(friendId, red);
    finish(pictures->of(friendId));
    // Past the fresh time, so a signed-in read would fetch. Signed out, the stale file is the
    // answer and the count stays at one.
    time.advance(std::chrono::seconds(700));
    finish(account->logOut());
    pictures = makePictures();
    EXPECT_EQ(finish(pictures->of(friendId)), red);  // from its file
    EXPECT_EQ(fetches(), 1);
}

TEST_F(MemberPicturesTest, PictureNewsChecksAgainOnlyWhenItSaysSomethingNew) {
    const QByteArray red = png(Qt::red);
    const QByteArray blue = png(Qt::blue);
    setPicture(friendId, red);
    MemberPictureNews news;
    // take() is how news reaches the cache; the test talks to `news` and watches the fetches.
    QObject::connect(&news, &MemberPictureNews::changed, pictures.get(), &MemberPictures::take);

    // Nothing known yet: a friends-list time alone does not fetch.
    news.changedAt({{friendId, Clock::nowUtc()}});
    settleEventLoop();
    EXPECT_EQ(fetches(), 0);

    finish(pictures->of(friendId));
    // The clock stands still during the fetch, so this equals the time of the check. News with
    // this very time is not later and brings no fetch.
    const Timestamp checked = Clock::nowUtc();
    time.advance(std::chrono::seconds(10));
    setPicture(friendId, blue);
    QSignalSpy changes(pictures.get(), &MemberPictures::changes);

    news.changedAt({{friendId, checked}});  // not after the check
    settleEventLoop();
    EXPECT_EQ(fetches(), 1);

    const Timestamp later = Clock::nowUtc();
    news.changedAt({{friendId, later}});
    members_test::waitUntil([&] { return changes.count() == 1; });
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(pictures->now(friendId), blue);

    time.advance(std::chrono::seconds(10));
    // The last check was made at `later` itself, so repeating that time says nothing new although
    // 10 s have passed.
    news.changedAt({{friendId, later}});  // the same time again
    settleEventLoop();
    EXPECT_EQ(fetches(), 2);

    // A device of theirs says the picture changed: checked at once, also when fresh.
    removePicture(friendId);
    // This news has no time to compare with the last check; the fetch follows although that check
    // is just 10 s old.
    news.add(MemberPictureChange{friendId, std::nullopt, true});
    members_test::waitUntil([&] { return changes.count() == 2; });
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(pictures->now(friendId), std::nullopt);
}

TEST_F(MemberPicturesTest, AListOfMembersFetchesAFewAtATime) {
    // Answers held back, so the fetches that are out at once can be counted.
    service.injectFault("GET", "/api/users/:id/picture", ServiceFault::delayed(std::chrono::milliseconds(50)));
    int out = 0;
    int mostOut = 0;
    const auto isPicture = [this](int index) { return service.requests().at(index).path.endsWith("/picture"); };
    // Raises the number of open picture requests before comparing, so mostOut ends up as the
    // highest number that was out together.
    QObject::connect(&service, &TestService::requestLogged, [&](int index) {
        if (isPicture(index)) mostOut = std::max(mostOut, ++out);
    });
    QObject::connect(&service, &TestService::requestAnswered, [&](int index) {
        if (isPicture(index)) --out;
    });
    std::vector<QCoro::Task<PictureBytes>> asks;
    // All twelve are asked before the first is awaited. Awaiting them one by one would keep a
    // single fetch out and show nothing about the limit.
    for (qint64 id = 1000; id < 1012; ++id) asks.push_back(pictures->of(id));
    for (auto& ask : asks) finish(std::move(ask));
    // Equality checks both sides: the limit is not passed, and it is really used.
    EXPECT_EQ(mostOut, MemberPictures::kFetchesAtOnce);
    EXPECT_FALSE(pictures->loading());
    for (qint64 id = 1000; id < 1012; ++id) EXPECT_TRUE(pictures->known(id)) << id;
}

TEST_F(MemberPicturesTest, ReadsAndFetchesStillRunningWhenClearedKeepNothing) {
    const QByteArray red = png(Qt::red);
    setPicture(friendId, red);
    finish(pictures->of(friendId));
    ASSERT_EQ(fetches(), 1);

    // A restart, then a clear while the file may still be read: nothing of it stays.
    pictures = makePictures();
    auto reading = pictures->kept(friendId);
    // Clearing has to reach the read that is still running too, or its late result would put the
    // picture back into memory.
    pictures->clear();
    finish(std::move(reading));
    EXPECT_EQ(pictures->now(friendId), std::nullopt);

    // A clear while the answer is on its way: the caller hears none, and nothing is kept.
    finish(pictures->remember(friendId, red));
    time.advance(MemberPictures::kFreshWithPicture + std::chrono::seconds(1));
    service.injectFault("GET", "/api/users/:id/picture", ServiceFault::delayed(std::chrono::milliseconds(50)));
    auto fetching = pictures->of(friendId);
    ASSERT_TRUE(members_test::waitUntil([this] { return fetches() == 2; }));
    pictures->clear();
    // The service does answer with the picture, but the answer belongs to the time before the
    // clear and is thrown away, for the caller as well.
    EXPECT_EQ(finish(std::move(fetching)), std::nullopt);
    EXPECT_EQ(pictures->now(friendId), std::nullopt);
    EXPECT_FALSE(QFile::exists(fileOf(friendId)));
    EXPECT_FALSE(pictures->loading());

    // The next account's first ask goes to the service.
    EXPECT_EQ(finish(pictures->of(friendId)), red);
    EXPECT_EQ(fetches(), 3);
}

TEST_F(MemberPicturesTest, ForgetDropsTheAnswerFileAndMark) {
    finish(pictures->of(friendId));  // none, with a mark
    QSignalSpy changes(pictures.get(), &MemberPictures::changes);
    pictures->forget(friendId);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(QFile::exists(fileOf(friendId)));
    // The document stays as an empty object; just the mark is taken out.
    EXPECT_EQ(*KeptJson::read(prefs, MemberPictures::kNoPictureMarks), Json::object());
    EXPECT_FALSE(pictures->known(friendId));

    // With no answer, file or mark left, forgetting again wakes nobody.
    pictures->forget(friendId);
    EXPECT_EQ(changes.count(), 1);  // nothing was there to drop
}

}  // namespace
}  // namespace velto
