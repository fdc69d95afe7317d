/*
 * Checks how friends get their colour places, how picks move them and when a colour from the
 * service replaces the member's own. The store runs against an in-memory app that supplies
 * friends, chats and preferences and keeps the timer's callback instead of waiting. A test
 * therefore fills the app, builds the store and calls fire() to have the places given out; before
 * that, only stored or chosen places can be there. The app must outlive the store, and two stores
 * built one after the other on the same app act as a restart, with the preferences carrying over.
 */
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "toolkit_core/src/hooks.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// One fixed moment for the store's clock and for the lines' times, so that scores do not depend on
// when the test runs.
const Timestamp now = Timestamp::fromMillis(1714557600000);

// The chat engine, friends list, preferences and timer as the store sees them.
struct FakeApp {
    qint64 user = 1;
    QList<Conversation> chats;
    QList<FriendInfo> friends;
    QHash<QString, QString> prefs;
    std::function<void()> pending;
    qint64 pendingMs = 0;

    // Needed because declaring the copy constructor below takes away the implicit default one.
    FakeApp() = default;
    // appSources refers back to the app it sits in; a copy would still read and write the first
    // one.
    FakeApp(const FakeApp&) = delete;

    struct Sources final : FriendColourSources {
        explicit Sources(FakeApp& app) : app(app) {}
        qint64 userId() override { return app.user; }
        QList<Conversation> conversations() override { return app.chats; }
        QList<FriendInfo> friends() override { return app.friends; }
        // A missing key gives nullopt, which stays distinct from a stored empty text.
        std::optional<QString> readPreference(const QString& key) override {
            if (!app.prefs.contains(key)) return std::nullopt;
            return app.prefs.value(key);
        }
        bool writePreference(const QString& key, const QString& value) override {
            app.prefs.insert(key, value);
            return true;
        }
        // The leading colons are needed: a plain now here would name this method, not the
        // constant.
        Timestamp now() override { return ::now; }
        // Only the newest callback is kept, as a restarted timer drops its earlier run. The delay
        // is noted for the test and never waited for.
        void restartTimer(qint64 ms, std::function<void()> fire) override {
            app.pendingMs = ms;
            app.pending = std::move(fire);
        }
        FakeApp& app;
    };
    Sources appSources{*this};
    FriendColourSources& sources() { return appSources; }
    // The callback is moved out and the slot cleared before it runs, so a callback that restarts
    // the timer leaves its new one in place. Without the check an empty function would throw when
    // called.
    void fire() {
        auto run = std::move(pending);
        pending = nullptr;
        if (run) run();
    }
    // Adds a friend together with a chat of the given number of lines, one hour apart going back:
    // 3 lines lie at now, one hour ago and two hours ago. Zero lines still adds a chat, an empty
    // one.
    void addFriend(qint64 id, int lines, std::optional<int> preferred = std::nullopt, QString name = {}) {
        friends.append({.userId = id, .preferredColour = preferred, .displayName = name});
        std::vector<ChatLine> history;
        for (int i = 0; i < lines; ++i) {
            history.push_back(ChatLine{.id = QStringLiteral("r%1").arg(i), .text = "x", .at = now.plusSeconds(-3600 * i)});
        }
        chats.append(Conversation({.key = Conversation::keyFor(id), .userId = id, .lines = ChatLines(history)}));
    }
};

}  // namespace

TEST(VeltoFriendColours, TopSixteenHoldPlacesAndPinsWin) {
    FakeApp app;
    // Each friend gets as many lines as its id, so with 20 friends for 16 places, ids 6 to 21 hold
    // one and 2 to 5 go without.
    for (int id = 2; id <= 21; ++id) app.addFriend(id, id);  // higher ids talk more
    VeltoFriendColours colours(app.sources(), 7);
    // The constructor itself asks for the first run, two seconds ahead.
    EXPECT_EQ(app.pendingMs, 2000);
    app.fire();
    int holders = 0;
    for (int id = 2; id <= 21; ++id) holders += colours.placeOf(id) ? 1 : 0;
    EXPECT_EQ(holders, 16);
    EXPECT_FALSE(colours.placeOf(2));
    // 21 is passed twice and comes back once.
    EXPECT_EQ(colours.byRank({2, 21, 20, 21}), QList<qint64>({21, 20, 2}));

    // Takes place 1 if the member's own is 0, and place 0 otherwise, because choosing the own
    // place for a friend changes nothing.
    colours.choose(2, 0 == colours.mine() ? 1 : 0);
    EXPECT_TRUE(colours.placeOf(2));
    EXPECT_TRUE(colours.isPinned(2));
    EXPECT_FALSE(colours.placeOf(6));  // the lowest unpinned friend that held a place made room
    QSet<int> places;
    for (int id = 2; id <= 21; ++id) {
        if (auto place = colours.placeOf(id)) places.insert(*place);
    }
    // A set drops duplicates, so 16 entries mean that no two friends share a place.
    EXPECT_EQ(places.size(), 16);
    EXPECT_FALSE(places.contains(colours.mine()));
}

// Friend 5's wish for 4 becomes its place, while friend 3's wish for 16 is not met. Friends 3 and
// 4 have no lines at all, which gives the tie for the ranking.
TEST(VeltoFriendColours, PreferredColoursAndTies) {
    FakeApp app;
    app.addFriend(5, 3, 4);
    app.addFriend(3, 0, 16);
    app.addFriend(4, 0, 99);
    VeltoFriendColours colours(app.sources(), 7);
    app.fire();
    EXPECT_EQ(colours.placeOf(5), 4);
    EXPECT_NE(colours.placeOf(3), 16);
    EXPECT_EQ(colours.byRank({4, 3, 5}), QList<qint64>({5, 3, 4}));  // equal scores: smaller id first
}

TEST(VeltoFriendColours, ChoicesSwapAndTakePlaces) {
    FakeApp app;
    // The stored document holds entries that conflict: friends 3 and 4 both claim 5, and friend 5
    // claims 16, the member's own. The key ends in the user id, 1 here.
    app.prefs.insert("velto.friend.colours.1", R"({"places":{"2":3,"3":5,"4":5,"5":16},"pinned":[3,4,9],"mine":16})");
    app.addFriend(2, 1);
    app.addFriend(3, 1);
    app.addFriend(4, 1);
    VeltoFriendColours colours(app.sources(), 7);
    app.fire();
    EXPECT_EQ(colours.placeOf(2), 3);
    EXPECT_EQ(colours.placeOf(3), 5);
    EXPECT_TRUE(colours.isPinned(3));
    // Friend 4 was listed as pinned too, but loses the pin along with the refused place.
    EXPECT_FALSE(colours.isPinned(4));
    EXPECT_NE(colours.placeOf(4), 5);  // the place was taken by the earlier entry

    colours.choose(2, 5);  // both hold places: they swap, the holder keeps its pin
    EXPECT_EQ(colours.placeOf(2), 5);
    EXPECT_EQ(colours.placeOf(3), 3);
    EXPECT_TRUE(colours.isPinned(3));

    colours.choose(3, 16);  // the member's own place
    EXPECT_EQ(colours.placeOf(3), 3);

    colours.chooseMine(5);  // friend 2 holds 5 and gets the old own place
    EXPECT_EQ(colours.mine(), 5);
    EXPECT_EQ(colours.placeOf(2), 16);
    // The member's own user id, 1, is answered with the own place.
    EXPECT_EQ(colours.placeOf(1), 5);
    EXPECT_TRUE(app.prefs.value("velto.friend.colours.1").contains(R"("mine":5)"));
}

// Unlike a swap, the chosen friend has no place to give in return, so the earlier holder loses
// both its place and its pin.
TEST(VeltoFriendColours, ChosenFriendWithoutPlaceTakesItFromTheHolder) {
    FakeApp app;
    app.prefs.insert("velto.friend.colours.1", R"({"places":{"2":3},"pinned":[2]})");
    app.addFriend(2, 1);
    app.addFriend(7, 1);
    VeltoFriendColours colours(app.sources(), 7);
    app.fire();
    // Added after fire() on purpose, so that no run has given this friend a place.
    app.friends.append(FriendInfo{.userId = 8});  // a new friend, not placed yet
    QSignalSpy changed(&colours, &VeltoFriendColours::changed);
    colours.choose(8, 3);
    EXPECT_EQ(colours.placeOf(8), 3);
    EXPECT_FALSE(colours.isPinned(2));
    // Holds whether friend 2 was given another place or has none.
    EXPECT_NE(colours.placeOf(2), 3);
    EXPECT_GE(changed.count(), 1);
}

TEST(VeltoFriendColours, ServerColourIsAdoptedUntilChosen) {
    // The hooks are static and shared by every test in the program; this puts them back when the
    // test ends.
    ScopedRestore veltoFriendColoursHooks(VeltoFriendColours::hooks);
    FakeApp app;
    std::vector<std::optional<int>> published;
    VeltoFriendColours::hooks.publishMine = [&](std::optional<int> place) -> QCoro::Task<> {
        published.push_back(place);
        co_return;
    };
    VeltoFriendColours colours(app.sources(), 7);
    colours.adoptServerMine(3, false);
    EXPECT_EQ(colours.mine(), 3);
    colours.adoptServerMine(6, false);  // an adopted colour is no choice: the next one is taken
    EXPECT_EQ(colours.mine(), 6);
    // A real choice, so the unforced 7 below is turned down. The false keeps it from being
    // published, which the empty list confirms later.
    colours.chooseMine(2, false);
    colours.adoptServerMine(7, false);
    EXPECT_EQ(colours.mine(), 2);
    // With true the service's colour wins even over a choice, and 20 is brought down to 16, the
    // highest place.
    colours.adoptServerMine(20, true);
    EXPECT_EQ(colours.mine(), 16);
    EXPECT_TRUE(published.empty());
    // Place 16 is published as nullopt, not as a number, and that happens although 16 is already
    // the own place.
    colours.chooseMine(16);
    EXPECT_EQ(published, (std::vector<std::optional<int>>{std::nullopt}));
}

TEST(VeltoFriendColours, FeminineNames) {
    // The first name decides, whatever its case or accents. Leading spaces are skipped and a comma
    // or full stop may end it, but a hyphenated name does not match by one of its halves, and a
    // leading full stop prevents a match.
    const std::pair<const char*, bool> cases[] = {
        {"Zoë Smith", true}, {"ANNA", true}, {"  Sofía, Ann", true}, {"Ann-Marie", false},
        {"Mary-Jane", false}, {".Mary", false}, {"Bob", false}, {"", false}, {"Lucía.", true},
    };
    for (const auto& [name, feminine] : cases) {
        EXPECT_EQ(VeltoFriendColours::isFeminineName(QString::fromUtf8(name)), feminine) << name;
    }
}

TEST(VeltoFriendColours, NewFriendsDrawFromTheirGroup) {
    FakeApp app;
    app.addFriend(2, 1, std::nullopt, "Olivia");
    app.addFriend(3, 1, std::nullopt, "Tom");
    VeltoFriendColours colours(app.sources(), 11);
    app.fire();
    // The two groups share no place, so a friend drawn from the wrong one fails the test.
    EXPECT_TRUE(QList<int>({6, 9, 10, 12, 14, 15}).contains(*colours.placeOf(2)));
    EXPECT_TRUE(QList<int>({3, 5, 7, 8, 11, 13}).contains(*colours.placeOf(3)));
}

// A colour changed on another device while this one was closed is taken at the next start, with
// or without an earlier pick here, whether the kept profile shows before the fresh one or the
// fresh one comes first. Unchanged, a pick made here stays.
TEST(VeltoFriendColours, AColourPickedElsewhereWhileClosedIsTakenAtTheNextStart) {
    // The first run always sees 9, so a later 11 is a change made elsewhere and a later 9 is none.
    // Only a pick made here with an unchanged 9 ends at 2.
    const struct {
        bool pickedHere;
        int serviceLater;
        bool keptFirst;
        int expected;
    } cases[] = {
        {false, 11, true, 11}, {false, 11, false, 11}, {true, 11, true, 11},
        {true, 11, false, 11}, {true, 9, true, 2},     {true, 9, false, 2},
        {false, 9, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "picked " << c.pickedHere << ", later " << c.serviceLater << ", kept first "
                                        << c.keptFirst);
        // A new app for each case, since preferences left by one would decide the next.
        FakeApp app;
        {
            // The inner scope ends this store before the second is built; only what it wrote to
            // the preferences remains.
            VeltoFriendColours colours(app.sources(), 7);
            colours.readServerProfile(9);
            EXPECT_EQ(colours.mine(), 9);
            if (c.pickedHere) colours.chooseMine(2, false);
            const QString document = app.prefs.value("velto.friend.colours.1");
            EXPECT_EQ(document.contains(R"("mine")"), c.pickedHere) << "an adopted colour is no choice made here";
        }
        VeltoFriendColours colours(app.sources(), 7);
        if (c.keptFirst) colours.readServerProfile(9);  // what this device kept of the profile
        colours.readServerProfile(c.serviceLater);
        EXPECT_EQ(colours.mine(), c.expected);
    }
}

// Having no profile forgets it; the next one seen counts as first again, and a colour the
// service changed meanwhile is taken over a pick made here.
TEST(VeltoFriendColours, ASignOutForgetsTheProfileSeen) {
    FakeApp app;
    VeltoFriendColours colours(app.sources(), 7);
    colours.readServerProfile(4);
    colours.chooseMine(2, false);
    colours.readServerProfile(std::nullopt);
    // The same 4 as before the sign-out is no change, so the pick of 2 stays.
    colours.readServerProfile(4);
    EXPECT_EQ(colours.mine(), 2);
    colours.readServerProfile(std::nullopt);
    // This differs from the 4 seen earlier, so it replaces the pick and leaves the member without
    // a place.
    colours.readServerProfile(-1);
    EXPECT_EQ(colours.mine(), VeltoFriendColours::noPlace);
}
