// The reactions row against the test service: the chips a member sees on each kind of post,
// toggles and picks shown at once and settled by the service's answer, refusals put back with
// their banners, and two quick changes that end on the second.
#include "broadcast/src/ui/broadcast_reactions.h"

#include "account/src/services/appear_offline.h"
#include "post_screen_fixture.h"
#include "toolkit/src/ui/chip.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/overlays/reaction_picker.h"

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// The heart is two code points, U+2764 followed by the variation selector U+FE0F. Tests also use
// the bare U+2764 to check that both forms lead to the same kind.
const QString lol = QStringLiteral("\U0001F602"), like = QStringLiteral("\U0001F44D"), heart = QStringLiteral("\u2764\uFE0F"),
              fire = QStringLiteral("\U0001F525");

// Puts one reactions row at a time on the home page and plays the part of its owner: changes the
// row announces are recorded in shown and handed back to it. Tests read the row through chips(),
// and the service's side through sent().
class ReactionsTest : public PostScreenTest {
protected:
    // The base goes first, since the account and preferences that AppearOffline is built on come
    // from it. The friend's account is called "sal", while show() gives the row the name "Sam",
    // which is the one banners and dialogs use.
    void SetUp() override {
        PostScreenTest::SetUp();
        offline = std::make_unique<AppearOffline>(*account, prefs);
        finish(offline->load());
        sam = friendOfRobin("sal");
        loadFriends();
    }
    // Pages close first because the row on them holds references to the posts, offline and account
    // services. AppearOffline therefore goes only after the window, and the base, which owns the
    // rest, comes last.
    void TearDown() override {
        window->closePages();
        row = nullptr;
        probe.reset();
        window.reset();
        offline.reset();
        PostScreenTest::TearDown();
    }

    // Sam's post as Robin's feed gets it.
    Broadcast samsPost(Json fields = Json::object()) {
        // The post is created at the service and reaches the feed only through the refresh, so the
        // returned copy has the fields as the feed parsed them. If the id is missing, the test is
        // marked failed and runs on with a default Broadcast.
        const qint64 id = post(sam, 1, std::move(fields));
        finish(posts->refresh());
        for (const Broadcast& held : posts->feed())
            if (held.id == id) return held;
        ADD_FAILURE() << "no post " << id << " in the feed";
        return {};
    }
    void show(const Broadcast& post, bool overMedia = false) {
        row = new BroadcastReactionsRow(
            post, QStringLiteral("Sam"),
            [this](const Broadcast& changed) {
                // One change that the service answers adds two entries: the value shown at once,
                // then the settled or rolled-back one. Tests wait for shown to reach 2, then 4, to
                // know that an answer has arrived. The callback reads the row member when called,
                // so it acts on the row shown last.
                shown.append(changed);
                row->setPost(changed);
            },
            overMedia, ReactionServices{*posts, *offline, *account}, window->home);
        row->setGeometry(0, 0, 360, 120);
        row->show();
    }
    // Each chip as "label" with "·off" while disabled and "·on" while selected, in the row's order.
    QStringList chips() const {
        QStringList seen;
        for (int i = 0; i < row->layout()->count(); ++i) {
            auto* chip = qobject_cast<Chip*>(row->layout()->itemAt(i)->widget());
            // Layout items that are not chips, such as spacers, are passed over and leave no gap
            // in the list.
            if (!chip) continue;
            seen.append(chip->label() + (chip->isEnabled() ? "" : "·off") + (chip->isSelected() ? "·on" : ""));
        }
        return seen;
    }
    Chip* chip(const QString& tip) const {
        for (int i = 0; i < row->layout()->count(); ++i)
            if (auto* found = qobject_cast<Chip*>(row->layout()->itemAt(i)->widget()); found && found->accessibleName() == tip)
                return found;
        return nullptr;
    }
    void tap(const QString& tip) {
        // A failed ASSERT leaves only this helper; the calling test is marked failed but continues
        // with its next line.
        ASSERT_TRUE(chip(tip)) << tip.toStdString() << " among " << chips().join(", ").toStdString();
        probe->click(tip, QAccessible::Button);
    }
    QString reactionPath(const Broadcast& post) const { return QStringLiteral("/api/statuses/%1/reaction").arg(post.id); }
    // Bodies come in the order the calls were made, so value(0) is the first change sent and
    // value(1) the second. A call that was refused or is still held counts too.
    QList<QByteArray> sent(const Broadcast& post) const {
        QList<QByteArray> bodies;
        for (const LoggedRequest& call : service.requestsTo("POST", reactionPath(post))) bodies.append(call.body);
        return bodies;
    }
    ReactionPicker* picker() const {
        for (ReactionPicker* found : window->window.findChildren<ReactionPicker*>())
            if (found->isVisible()) return found;
        return nullptr;
    }
    // The picker opens some time after the press that asks for it, hence the wait. Hidden buttons
    // are skipped even when their name matches, and a name that is not found fails the test.
    void pressInPicker(const QString& name) {
        ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
        for (QAbstractButton* button : picker()->findChildren<QAbstractButton*>())
            if (button->accessibleName() == name && button->isVisible()) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no " << name.toStdString() << " in the picker";
    }

    std::unique_ptr<AppearOffline> offline;
    BroadcastReactionsRow* row = nullptr;
    // Posts announced by the row, oldest first: first() is the value shown before any answer,
    // last() the newest.
    QList<Broadcast> shown;
    qint64 sam = 0;
};

}  // namespace

TEST(BroadcastReactionTest, KindsAndTheirEmojis) {
    EXPECT_EQ(broadcast_reaction::emojiOf("heart"), heart);
    EXPECT_EQ(broadcast_reaction::emojiOf(fire), fire);
    // The bare heart maps to the same kind as the one with the selector. An emoji without a
    // built-in kind, like fire, is its own kind in both directions.
    EXPECT_EQ(broadcast_reaction::kindOf(QStringLiteral("\u2764")), "heart");
    EXPECT_EQ(broadcast_reaction::kindOf(heart), "heart");
    EXPECT_EQ(broadcast_reaction::kindOf(lol), "lol");
    EXPECT_EQ(broadcast_reaction::kindOf(fire), fire);
    EXPECT_EQ(broadcast_reaction::label(BroadcastReaction::like), "Thumbs up");
}

TEST_F(ReactionsTest, TheChipsFollowWhoMayReact) {
    Broadcast own;
    own.id = 901;
    own.userId = robinId;
    own.reactions = {{"like", 2}};
    Broadcast ended;
    ended.id = 902;
    ended.userId = sam;
    ended.ended = true;
    Broadcast live;
    live.id = 903;
    live.userId = sam;
    Broadcast other = live;
    // Copied from the live post, so it is also Sam's and still open; only the id and the reactions
    // differ.
    other.id = 904;
    other.reactions = {{"heart", 1}, {fire, 2}};
    other.myReactions = {"heart"};
    const struct {
        const char* name;
        Broadcast post;
        QStringList chips;
    } cases[] = {
        {"own post: only what was given, nothing to tap", own, {like + " 2·off"}},
        {"ended post without reactions: an empty row", ended, {}},
        {"live post without reactions", live, {lol, like, heart, "Emoji"}},
        {"an emoji that is not built in, after the built-in kinds", other, {lol, like, heart + " 1·on", fire + " 2", "Emoji"}},
    };
    for (const auto& c : cases) {
        // Lying over media may change how the row looks, but not which chips it has, so both
        // variants are held to the same list.
        for (const bool overMedia : {false, true}) {
            show(c.post, overMedia);
            EXPECT_EQ(chips(), c.chips) << c.name;
            // Removes the row before the next case adds its own to the same page. The pointer is
            // stale after the last case until show(other) assigns it again.
            delete row;
        }
    }
    show(other);
    // The accessible name tells the direction of a tap: "Take back your" for a kind among
    // myReactions, "React" for one that only others gave.
    EXPECT_TRUE(chip("Take back your " + heart));
    EXPECT_TRUE(chip("React " + fire));
    QAccessibleInterface* given = probe->find("Take back your " + heart, QAccessible::Button);
    ASSERT_TRUE(given);
    EXPECT_TRUE(given->state().checkable);
    EXPECT_TRUE(given->state().checked);
    QAccessibleInterface* any = probe->find("React with any emoji", QAccessible::Button);
    ASSERT_TRUE(any);
    // The chip for any emoji opens the picker and stands for no reaction, so it stays unchecked
    // even though Robin's heart is on.
    EXPECT_FALSE(any->state().checked);
}

TEST_F(ReactionsTest, AToggleShowsAtOnceAndARefusalPutsTheRowBack) {
    const Broadcast post = samsPost();
    show(post);
    tap("React " + like);
    ASSERT_FALSE(shown.isEmpty()) << "the change shows before the service answers";
    EXPECT_EQ(shown.first().reactions, (QMap<QString, qint64>{{"like", 1}}));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(chips(), QStringList({lol, like + " 1·on", heart, "Emoji"}));
    // The body lists the whole set of Robin's kinds after the change, not the one that was tapped.
    EXPECT_EQ(sent(post).value(0), R"({"kinds":["like"]})");

    // Limited to one call, so only the next reaction fails; the like above is already settled.
    service.injectFault("POST", reactionPath(post), ServiceFault::answer(500).times(1));
    tap("React " + lol);
    // Checked without waiting, so this is the row before the refusal arrives. The fourth entry
    // then takes the lol away and leaves the earlier like in place.
    EXPECT_EQ(chips(), QStringList({lol + " 1·on", like + " 1·on", heart, "Emoji"}));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 4; }));
    EXPECT_EQ(chips(), QStringList({lol, like + " 1·on", heart, "Emoji"}));
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith("Not sent: ")) << NotificationBar::lastLoggedText().toStdString();
}

TEST_F(ReactionsTest, AppearingOfflineIsRememberedAndANoSendsNothing) {
    const Broadcast post = samsPost();
    show(post);
    // A refusal with this flag is treated differently from the plain 500: the row goes back as
    // well, but the banner names the reason and AppearOffline remembers that Robin hides from Sam.
    service.injectFault("POST", reactionPath(post), ServiceFault::answer(409, Json{{"appearOffline", true}}).times(1));
    tap("React " + heart);
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(chips(), QStringList({lol, like, heart, "Emoji"}));
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::lastLoggedText() == "You appear offline to Sam."; }))
        << NotificationBar::lastLoggedText().toStdString();
    EXPECT_TRUE(offline->hidesFrom(sam));

    // With the refusal remembered, the next tap asks first. After Cancel, shown still has 2
    // entries and the call count is unchanged, so the row neither showed the heart in advance nor
    // sent it.
    const int calls = int(sent(post).size());
    tap("React " + heart);
    ASSERT_TRUE(waitUntil([&] { return probe->shows("You appear offline to Sam"); }));
    ASSERT_TRUE(waitUntil([&] { return probe->widget("Cancel", QAccessible::Button) != nullptr; }));
    probe->click("Cancel", QAccessible::Button);
    ASSERT_TRUE(waitUntil([&] { return !probe->shows("You appear offline to Sam"); }));
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(int(sent(post).size()), calls);
    EXPECT_EQ(chips(), QStringList({lol, like, heart, "Emoji"}));
}

TEST_F(ReactionsTest, APickSendsTheKindsWithTheirTimes) {
    // Stores one lol under Robin's id, so the picker starts from a reaction already given once.
    const Broadcast post = samsPost({{"reactionsBy", {{std::to_string(robinId), Json::array({"lol"})}}}});
    ASSERT_EQ(post.myReactions, QStringList({"lol"}));
    show(post);
    // As a screen reader presses it.
    QAccessibleInterface* any = probe->find("React with any emoji", QAccessible::Button);
    ASSERT_TRUE(any && any->actionInterface());
    any->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Two presses raise the lol from 1 to 3.
    pressInPicker("One more");
    pressInPicker("One more");
    QLineEdit* typed = picker()->findChild<QLineEdit*>();
    ASSERT_TRUE(typed);
    typed->setText(QStringLiteral("\u2764"));
    // setText does not emit returnPressed, so the signal is sent by hand to hand over the typed
    // emoji. It lacks the selector and still ends up as the kind "heart".
    emit typed->returnPressed();
    pressInPicker("Send");
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().reactions, (QMap<QString, qint64>{{"heart", 1}, {"lol", 3}}));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    // The kinds keep the order in which they were given, while times is an object with its keys
    // sorted. It is sent because lol counts 3; the next body, where the remaining kind counts 1,
    // has no times.
    EXPECT_EQ(sent(post).value(0), R"({"kinds":["lol","heart"],"times":{"heart":1,"lol":3}})");
    EXPECT_EQ(chips(), QStringList({lol + " 3·on", like, heart + " 1·on", "Emoji"}));

    // Taking back the kind given three times lowers its count by three, and it leaves the map.
    tap("Take back your " + lol);
    EXPECT_EQ(shown.last().reactions, (QMap<QString, qint64>{{"heart", 1}}));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 4; }));
    EXPECT_EQ(sent(post).value(1), R"({"kinds":["heart"]})");
    EXPECT_EQ(chips(), QStringList({lol, like, heart + " 1·on", "Emoji"}));
}

TEST_F(ReactionsTest, AFailedFirstChangeLeavesTheSecondOnTheRow) {
    const Broadcast post = samsPost();
    show(post);
    // Holds the first call until answerDelayed() releases it, so the second tap certainly falls
    // while the first is still open.
    service.injectFault("POST", reactionPath(post), ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    tap("React " + like);
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    tap("React " + lol);
    EXPECT_EQ(chips(), QStringList({lol + " 1·on", like + " 1·on", heart, "Emoji"}));
    EXPECT_EQ(sent(post).size(), 1) << "the second change waits for the first";

    // The first answer fails: the post is out of Robin's sight when it is answered.
    Json& stored = *broadcast_book::find(service, post.id);
    stored["audience"] = "me";
    // Set before the first call is released, since the second one leaves as soon as the first is
    // answered and would otherwise go through unheld.
    service.injectFault("POST", reactionPath(post), ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    service.answerDelayed();
    // One held call again, but now it is the second: the first has been answered and failed.
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    EXPECT_EQ(chips(), QStringList({lol + " 1·on", like + " 1·on", heart, "Emoji"})) << "the first rollback is dropped";
    // Visible again before the second answer, so that change is accepted.
    stored["audience"] = "zavevid";
    service.answerDelayed();
    // Three entries: one for each tap shown at once, and one for the second answer. A rollback of
    // the first change would have made it four.
    ASSERT_TRUE(waitUntil([&] { return sent(post).size() == 2 && service.heldCalls() == 0 && shown.size() == 3; }));
    // The second body carries the like as well, because it sends the full set shown on the row.
    // That is how the like gets stored although its own call failed.
    EXPECT_EQ(sent(post).value(1), R"({"kinds":["like","lol"]})");
    EXPECT_EQ(chips(), QStringList({lol + " 1·on", like + " 1·on", heart, "Emoji"}));
    EXPECT_FALSE(NotificationBar::lastLoggedText().startsWith("Not sent: "));
}
