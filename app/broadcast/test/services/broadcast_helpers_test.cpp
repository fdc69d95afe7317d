/*
 * Checks the wording of a post's age and lifetime, the merging of two post lists into one author's
 * thread, and the turning of a post's media into items for a viewer. The wording tests create a
 * VirtualTime first and take every timestamp as an offset from Clock::nowUtc(), so rows that sit
 * exactly on a unit boundary stay there. The thread test counts from VirtualTime::defaultStart
 * instead and needs no running clock. The last test uses the posts fixture, because it compares
 * headers with the account's token and addresses with the service's base URL.
 */
#include "broadcast/src/services/broadcast_helpers.h"

#include "account/src/services/velto_account.h"
#include "posts_fixture.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Offsets are in microseconds, the unit plusMicros takes. One day is 86,400,000,000 of them, more
// than 32 bits hold, so the type must stay qint64.
constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

Timestamp fromNow(qint64 micros) { return Clock::nowUtc().plusMicros(micros); }

// createdMinute counts from VirtualTime::defaultStart; std::nullopt leaves createdAt unset and so
// makes an undated post.
Broadcast postOf(qint64 id, qint64 userId, std::optional<qint64> createdMinute, QString title = {}) {
    Broadcast post;
    post.id = id;
    post.userId = userId;
    post.title = std::move(title);
    if (createdMinute) post.createdAt = VirtualTime::defaultStart.plusMicros(*createdMinute * kMinute);
    return post;
}

}  // namespace

TEST(BroadcastWordsTest, AgeWordsCountWholeUnitsOnTheProjectClock) {
    VirtualTime time;
    const std::vector<std::pair<qint64, QString>> cases{
        {59 * kSecond, "now"},
        {60 * kSecond, "1 min ago"},
        {59 * kMinute + 59 * kSecond, "59 min ago"},
        {kHour, "1 h ago"},
        {23 * kHour + 59 * kMinute, "23 h ago"},
        {24 * kHour, "1 d ago"},
        {50 * kHour, "2 d ago"},
        {-5 * kMinute, "now"},
    };
    // fromNow adds its offset, so an age is passed negated: 50 h is two whole days and gives "2 d
    // ago". The -5 minute row lies in the future and still reads "now".
    for (const auto& [age, words] : cases) EXPECT_EQ(broadcastAgo(fromNow(-age)), words) << age;
}

TEST(BroadcastWordsTest, UntilWordsCutTowardZero) {
    VirtualTime time;
    const std::vector<std::pair<qint64, QString>> cases{
        {59 * kMinute, "within the hour"},
        {kHour, "in 1 h"},
        {5 * kHour + 59 * kMinute, "in 5 h"},
        {23 * kHour + 59 * kMinute, "in 23 h"},
        {24 * kHour, "in 1 d"},
        {-3 * kHour, "within the hour"},
    };
    // 5 h 59 min left stays "in 5 h", and a moment three hours gone reads the same as 59 minutes
    // left.
    for (const auto& [left, words] : cases) EXPECT_EQ(broadcastUntil(fromNow(left)), words) << left;
}

TEST(BroadcastWordsTest, WhenLineJoinsAgeAndLifetime) {
    VirtualTime time;
    Broadcast timed;
    timed.createdAt = fromNow(-2 * kHour);
    // An expiry already a minute past does not turn the line to "Ended"; that takes the ended
    // flag, as the next case shows.
    timed.expiresAt = fromNow(-kMinute);
    EXPECT_EQ(broadcastWhenLine(timed), "2 h ago · Goes within the hour");

    Broadcast endedForever;
    endedForever.createdAt = fromNow(-30 * kSecond);
    endedForever.permanent = true;
    endedForever.ended = true;
    EXPECT_EQ(broadcastWhenLine(endedForever), "now · Ended");

    Broadcast lasting;
    lasting.permanent = true;
    // permanent outranks an expiry that is also set, just as ended outranked permanent above.
    lasting.expiresAt = fromNow(kHour);
    EXPECT_EQ(broadcastWhenLine(lasting), "Until you delete it");

    Broadcast undated;
    // 30 h cuts to one day. With no createdAt the age and its separator drop out, and a post with
    // neither date gives an empty line.
    undated.expiresAt = fromNow(30 * kHour);
    EXPECT_EQ(broadcastWhenLine(undated), "Goes in 1 d");
    EXPECT_EQ(broadcastWhenLine(Broadcast{}), "");
}

TEST(BroadcastWordsTest, ThreadListsAnAuthorsPostsOnceOldestFirst) {
    const QList<Broadcast> saved{postOf(3, 7, 30, "saved copy"), postOf(1, 7, 10), postOf(9, 8, 5), postOf(4, 7, std::nullopt)};
    const QList<Broadcast> feed{postOf(2, 7, 20), postOf(3, 7, 30, "feed copy"), postOf(5, 8, 1), postOf(6, 7, 25)};
    const QList<Broadcast> thread = broadcastThreadOf(saved, feed, 7);
    QList<qint64> ids;
    for (const Broadcast& post : thread) ids.append(post.id);
    // The undated post 4 sorts first, then minutes 10, 20, 25 and 30 give 1, 2, 6 and 3. Post 3 is
    // in both lists but appears once, as the feed's copy.
    EXPECT_EQ(ids, (QList<qint64>{4, 1, 2, 6, 3}));
    EXPECT_EQ(thread.last().title, "feed copy");
    EXPECT_TRUE(broadcastThreadOf(saved, feed, 99).isEmpty());
}

class ViewablesTest : public PostsTest {};

TEST_F(ViewablesTest, TokenGoesOnlyToTheServiceAndOnlyWebItemsHaveAnAddress) {
    posts = makePosts();
    const QString token = account->account()->deviceToken;
    ASSERT_FALSE(token.isEmpty());
    Broadcast post = postOf(12, robinId, 0);
    // The second item is a video by its mime type alone, the third by its kind alone.
    post.items = {
        BroadcastMedia{"image", "image/jpeg", 10, service.baseUrl() + "/media/a.jpg"},
        BroadcastMedia{"file", "video/mp4", 10, "https://cdn.example.com/b.mp4"},
        BroadcastMedia{"video", "", 10, "file:///etc/passwd"},
    };
    const QList<ViewableMedia> items = viewablesOf(post, *posts);
    ASSERT_EQ(items.size(), 3);

    EXPECT_EQ(items[0].url, post.items[0].url);
    EXPECT_EQ(items[0].headers, (QMap<QString, QString>{{"Authorization", "Bearer " + token}}));
    EXPECT_FALSE(items[0].isVideo);
    EXPECT_TRUE(items[0].pictureFile && items[0].videoFile);

    EXPECT_EQ(items[1].url, post.items[1].url);
    EXPECT_TRUE(items[1].headers.isEmpty());
    EXPECT_TRUE(items[1].isVideo);
    EXPECT_TRUE(items[1].videoFile);
    EXPECT_FALSE(items[1].pictureFile);

    // An address that is not a web one is left out, but the item stays, so positions still match
    // post.items.
    EXPECT_FALSE(items[2].url);
    EXPECT_TRUE(items[2].headers.isEmpty());
    EXPECT_TRUE(items[2].isVideo);
    for (const ViewableMedia& item : items) EXPECT_EQ(item.name, "");

    // With a palette set the post yields no viewables, although its three items are still there.
    post.palette = ContactPalette{};
    EXPECT_TRUE(viewablesOf(post, *posts).isEmpty());
}
