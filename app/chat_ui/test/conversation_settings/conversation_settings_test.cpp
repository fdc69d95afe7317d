// The chat settings page of friend 5 over a real engine and the local test service: what it
// reads, what each control sends (seen in the service's request log), and what it then shows.
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chat_ui/src/conversation_settings/ask_who.h"
#include "chat_ui/src/conversation_settings/conversation_settings_page.h"
#include "chat_ui/src/conversation_settings/settings_words.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/controls/velto_folds.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace velto::testing {
namespace {

TEST(ConversationSettingsWords, HourWordsAndSummaries) {
    // Whole days are worded as days from 24 hours up: 48 / 24 gives "2 days". 36 leaves a
    // remainder and 12 is under a day, so both stay in hours. 1 and 24 check the singular.
    const std::vector<std::pair<qint64, QString>> hours{{1, "1 hour"}, {8, "8 hours"}, {24, "1 day"}, {48, "2 days"},
                                                        {168, "7 days"}, {720, "30 days"}, {36, "36 hours"}, {12, "12 hours"}};
    for (const auto& [h, words] : hours) EXPECT_EQ(settings_words::hours(h), words) << h;
    // Untouched limits have to read as no limit and nothing refused, so the defaults carry
    // meaning.
    ConversationLimits limits;
    EXPECT_EQ(settings_words::limitsSummary(limits), QStringLiteral("No limit · No limit"));
    EXPECT_EQ(settings_words::refusalsSummary(limits), QStringLiteral("All allowed"));
    limits.maxPerMinute = 3;
    limits.unreadLimit = 5;
    limits.noMessages = true;
    limits.noPings = true;
    EXPECT_EQ(settings_words::limitsSummary(limits), QStringLiteral("3 a minute · 5 unseen"));
    // A refusal that is off is left out of the summary, whereas an unset limit above still gets
    // its "No limit". The noPings flag reads as pokes on screen.
    EXPECT_EQ(settings_words::refusalsSummary(limits), QStringLiteral("No messages · No pokes"));
    EXPECT_EQ(settings_words::refusalLine(QStringLiteral("Calls"), false, std::nullopt), QStringLiteral("Their calls reach you"));
}

TEST(ConversationSettingsWords, AskWhoAnswers) {
    // The cast picks the number alternative of AskedWho; a leading # is dropped before the digits
    // are read.
    EXPECT_EQ(whoOf(QStringLiteral("123")), std::optional<AskedWho>(qint64(123)));
    EXPECT_EQ(whoOf(QStringLiteral("#123")), std::optional<AskedWho>(qint64(123)));
    // Only whole numbers from 1 up are user ids; anything else is a pin or handle for the service to judge.
    for (const char* typed : {"T1001", "@ann", "#0", "0", "-5", "#-5"})
        EXPECT_EQ(whoOf(QString::fromUtf8(typed)), std::optional<AskedWho>(QString::fromUtf8(typed))) << typed;
    // Blank input, spaces included, gives no answer at all, which callers can tell apart from a
    // handle made of text.
    EXPECT_EQ(whoOf(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(whoOf(QStringLiteral("  ")), std::nullopt);
}

class ConversationSettingsTest : public ChatEngineTest {
protected:
    // The base fixture is built first, so prefs, which the folds are built on, already exists
    // here.
    ConversationSettingsTest() : chat(makeEngine()), folds(prefs) {
        root = std::make_unique<Navigator>();
        Navigator::setRoot(root.get());
        root->resize(420, 900);
        // An empty page lies at the bottom, and open() puts the settings page over it.
        root->open(PageRoute::of([] { return new QWidget; }));
        root->show();
    }
    ~ConversationSettingsTest() override {
        // The order matters: the window goes first, because its page was handed the engine, the
        // folds and the people. Deferred work is drained next, while the engine still exists, and
        // the engine is then stopped and waited for before its member is destroyed.
        root.reset();
        Deferred::drain();
        waitForTask(chat->stop());
    }

    // Friend 5, Ann, whose public nickname is "Annie"; any other user is no friend.
    struct AnnOnly final : ConversationPeople {
        QString labelOf(qint64 userId) const override { return userId == 5 ? QStringLiteral("Ann") : QStringLiteral("Velto member"); }
        // Having no record is what makes a user no friend here; labelOf still gives such a user a
        // label.
        std::optional<VeltoFriend> byId(qint64 userId) const override {
            if (userId != 5) return std::nullopt;
            VeltoFriend ann;
            ann.userId = 5;
            // The spaces around the nickname are deliberate input: the button that offers it must
            // read "(Annie)", without them.
            ann.publicNickname = QStringLiteral(" Annie ");
            return ann;
        }
    };
    const ConversationPeople& people() const { return annOnly; }
    // Declared ahead of root and so destroyed after it, which keeps the reference from people()
    // good for as long as a page may use it.
    AnnOnly annOnly;

    // Cards are folded at first, showing their summaries; open, they show their controls.
    void openFolds() {
        // The tests call this before open(), so the page finds these folds already open when it is
        // built.
        for (const char* key : {"chat.settings.name", "chat.settings.limits", "chat.settings.refusals", "chat.settings.disappear"})
            folds.set(QString::fromLatin1(key), true);
    }

    // Returns the text selected in the visible choice with that accessible name. An empty result
    // means the choice exists with nothing selected, which is why a missing one answers with words
    // instead.
    QString chosen(const QString& choice) const {
        for (QComboBox* box : page->findChildren<QComboBox*>())
            if (box->accessibleName() == choice && box->isVisibleTo(page)) return box->currentText();
        return QStringLiteral("(no such choice)");
    }

    ConversationSettingsPage* open(qint64 userId = 5) {
        // The route builds the page through this lambda, which also records it in the page member;
        // userId is captured by value so the lambda does not depend on this call's argument.
        root->open(PageRoute::of([this, userId] { return page = new ConversationSettingsPage(userId, *chat, folds, people()); }));
        settle();
        return page;
    }

    void settle() {
        waitForCalls();
        // The condition never holds, so the probe spends its whole 100 ms letting the window work.
        // Calls started in that time are waited for by the second waitForCalls().
        ScreenProbe(root.get()).waitFor([] { return false; }, std::chrono::milliseconds(100));
        waitForCalls();
    }

    // The bodies of the settings changes the page sent.
    std::vector<Json> changesSent() const {
        // Read afresh from the service's log at each call, so counts add up over a test. The path
        // names user 5, so changes for another user are not seen. A body that does not parse
        // becomes an empty Json and still counts as one request.
        std::vector<Json> bodies;
        for (const LoggedRequest& request : service.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/conversations/5/settings")))
            bodies.push_back(json::parse(request.body).value_or(Json()));
        return bodies;
    }

    // Replaces the whole record kept for user 5. Call it before open(), since the page reads its
    // settings on opening.
    void storeOnService(Json record) { service.store(QStringLiteral("conversation_settings"))["7"]["5"] = std::move(record); }

    // Members are built in the order declared here: animations are off and virtual time is in
    // force before the engine and the window exist, and both outlast them.
    AnimationsOff still;
    VirtualTime time;
    std::unique_ptr<VeltoChat> chat;
    VeltoFolds folds;
    std::unique_ptr<Navigator> root;
    // Owns nothing, and stays null until open() has had a page built.
    ConversationSettingsPage* page = nullptr;
};

TEST_F(ConversationSettingsTest, RefusingCallsUntilTurnedOffSendsZeroHoursAndSaysSo) {
    openFolds();
    open();
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.shows(QStringLiteral("Their calls reach you"))) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click(QStringLiteral("No calls"), QAccessible::CheckBox));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("No calls for how long?")); }));
    ASSERT_TRUE(probe.click(QStringLiteral("Until I turn it off")));
    settle();
    ASSERT_EQ(changesSent().size(), 1u);
    // Zero hours stands for a refusal without an end. The whole body is compared, so an extra
    // field would fail the test too.
    EXPECT_EQ(changesSent()[0], (Json{{"noCalls", true}, {"noCallsHours", 0}}));
    EXPECT_TRUE(probe.shows(QStringLiteral("Refused until you turn it off")));
    EXPECT_TRUE(probe.shows(QStringLiteral("No calls")));
    EXPECT_FALSE(page->busy());

    // A dismissed question changes nothing.
    ASSERT_TRUE(probe.click(QStringLiteral("No pokes"), QAccessible::CheckBox));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("No pokes for how long?")); }));
    probe.press(Qt::Key_Escape);
    settle();
    // Still the one request from the first half: the log is never cleared, so a second entry would
    // mean that Escape had sent something.
    EXPECT_EQ(changesSent().size(), 1u);
    EXPECT_TRUE(probe.shows(QStringLiteral("Their pokes reach you")));
}

TEST_F(ConversationSettingsTest, AnAnsweredRefusalLeavesTheOtherCardsAndTheNameBeingTyped) {
    openFolds();
    open();
    ScreenProbe probe(root.get());
    const auto choice = [&](const QString& name) {
        // A QPointer turns null when its widget is destroyed, so it later tells a card that was
        // kept from one rebuilt with the same look.
        QPointer<QComboBox> found;
        for (QComboBox* box : page->findChildren<QComboBox*>())
            if (box->accessibleName() == name && box->isVisibleTo(page)) found = box;
        return found;
    };
    const QPointer<QComboBox> perMinute = choice(QStringLiteral("Messages a minute"));
    const QPointer<QComboBox> disappearing = choice(QStringLiteral("Disappearing after"));
    ASSERT_TRUE(perMinute && disappearing);
    // The field starts with the label "Ann" and typing adds to it, giving "Annbel", which is not
    // yet saved.
    ASSERT_TRUE(probe.type(QStringLiteral("Display name"), QStringLiteral("bel")));
    QPointer<QLineEdit> field = page->findChild<QLineEdit*>(QStringLiteral("displayNameField"));
    ASSERT_TRUE(field);

    ASSERT_TRUE(probe.click(QStringLiteral("No calls"), QAccessible::CheckBox));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("No calls for how long?")); }));
    ASSERT_TRUE(probe.click(QStringLiteral("Until I turn it off")));
    settle();
    // One request, the refusal: the half-typed name must not go out with it.
    ASSERT_EQ(changesSent().size(), 1u);
    EXPECT_TRUE(probe.shows(QStringLiteral("Refused until you turn it off")));
    EXPECT_TRUE(perMinute) << "the limits card was made anew";
    EXPECT_TRUE(disappearing) << "the disappearing card was made anew";
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("Annbel"));
    // Back in the field, the member types on.
    ASSERT_TRUE(probe.type(QStringLiteral("Display name"), QStringLiteral("e")));
    // The new letter lands after the kept text, so returning to the field neither selects nor
    // replaces what was there.
    EXPECT_EQ(field->text(), QStringLiteral("Annbele"));
}

TEST_F(ConversationSettingsTest, ALineInAnotherChatLeavesAnOpenChoiceAndTheNameBeingTypedAlone) {
    openFolds();
    open();
    QPointer<QComboBox> box;
    for (QComboBox* each : page->findChildren<QComboBox*>())
        if (each->isVisibleTo(page)) box = each;
    ASSERT_TRUE(box);
    QPointer<QLineEdit> field = page->findChild<QLineEdit*>(QStringLiteral("displayNameField"));
    ASSERT_TRUE(field);
    field->setFocus();
    // Position 1 lies inside "Ann". Setting the text again would move the cursor to the end, at 3,
    // so the later check catches even a refill with the same words.
    field->setCursorPosition(1);
    box->showPopup();
    ASSERT_TRUE(box->view()->isVisible());

    // The chat with user 9 is opened first, so that the line has a conversation, keyed "u9", to go
    // to.
    chat->conversationWith(9);
    chat->addLine(QStringLiteral("u9"), lineOf(QStringLiteral("elsewhere"), 10, 900));
    settle();
    ASSERT_TRUE(box && field) << "the cards were made anew";
    EXPECT_TRUE(box->view()->isVisible()) << "the drop-down stays open";
    EXPECT_EQ(field->cursorPosition(), 1);
    // The drop-down is a window of its own, so it is closed before the fixture takes the page
    // down.
    box->hidePopup();
}

TEST_F(ConversationSettingsTest, TheirDisappearingTimeChangingLeavesTheNameBeingTypedAndItsFocus) {
    // Unread settings: the disappearing card shows the chat's time.
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/api/conversations/:id/settings"),
                        ServiceFault::answer(500, Json{{"error", "settings are resting"}}));
    chat->conversationWith(5);
    openFolds();
    open();
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.type(QStringLiteral("Display name"), QStringLiteral("bel")));
    QPointer<QLineEdit> field = page->findChild<QLineEdit*>(QStringLiteral("displayNameField"));
    ASSERT_TRUE(field && field->hasFocus());
    ASSERT_EQ(field->text(), QStringLiteral("Annbel"));

    // The copy differs from the shown conversation in its disappearing time alone, so the card for
    // that time is the one with something new to show.
    chat->updateConversation(QStringLiteral("u5"), [](const Conversation& shown) { return shown.copyWith({.disappearHours = 8}); });
    settle();
    EXPECT_EQ(chosen(QStringLiteral("Disappearing after")), QStringLiteral("8 hours"));
    ASSERT_TRUE(field) << "the name card was made anew";
    EXPECT_EQ(field->text(), QStringLiteral("Annbel"));
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(ConversationSettingsTest, UsingTheirOwnNameSendsNullAndEmptiesTheField) {
    openFolds();
    open();
    ScreenProbe probe(root.get());
    EXPECT_EQ(probe.value(QStringLiteral("Display name"), QAccessible::EditableText), QStringLiteral("Ann"));
    ASSERT_TRUE(probe.click(QStringLiteral("Use their own name (Annie)")));
    settle();
    ASSERT_EQ(changesSent().size(), 1u);
    // An explicit null clears the name on the service; it is not the same as leaving the field
    // out.
    EXPECT_EQ(changesSent()[0], (Json{{"displayName", nullptr}}));
    // The field goes empty instead of taking over "Annie"; the nickname is not a name the member
    // chose.
    EXPECT_EQ(probe.value(QStringLiteral("Display name"), QAccessible::EditableText), QString());
    EXPECT_TRUE(probe.shows(QStringLiteral("Their own name is shown again.")));
}

TEST_F(ConversationSettingsTest, TimesTheChoicesDoNotListShowInTheSummaries) {
    // No unread limit is stored, hence the "No limit" in the second half of the summary; "unread"
    // is the count of unseen messages, shown below as "2 unseen now".
    storeOnService(Json{{"maxPerMinute", 3}, {"disappearHours", 12}, {"unread", 2}, {"noMessages", false}});
    // The folds stay shut here, because a folded card is what shows its summary.
    open();
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("3 a minute · No limit"))) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows(QStringLiteral("After 12 hours")));
    // The list holds no 3: its "No limit" entry stands selected; nothing is for 12 hours, whose
    // words stand in the choice instead.
    ASSERT_TRUE(probe.click(QStringLiteral("Slow them down"), QAccessible::Button));
    ASSERT_TRUE(probe.click(QStringLiteral("Disappearing messages"), QAccessible::Button));
    settle();
    EXPECT_TRUE(probe.shows(QStringLiteral("2 unseen now")));
    EXPECT_EQ(chosen(QStringLiteral("Messages a minute")), QStringLiteral("No limit"));
    // Empty, not the "(no such choice)" words: the box is there with no entry selected.
    EXPECT_EQ(chosen(QStringLiteral("Disappearing after")), QString());
    // Kept in a variable because each findChildren call returns a new list, and begin and end must
    // come from the same one.
    auto boxes = page->findChildren<QComboBox*>();
    const auto disappearing = std::find_if(boxes.begin(), boxes.end(), [&](QComboBox* box) {
        return box->accessibleName() == QStringLiteral("Disappearing after") && box->isVisibleTo(page);
    });
    ASSERT_NE(disappearing, boxes.end());
    EXPECT_EQ((*disappearing)->placeholderText(), QStringLiteral("12 hours"));
}

TEST_F(ConversationSettingsTest, AFailedReadStaysSaidAndTheDisappearingCardUsesTheChat) {
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/api/conversations/:id/settings"),
                        ServiceFault::answer(500, Json{{"error", "settings are resting"}}));
    // User 6 is not a friend to AnnOnly, and the faulted path matches any id, so this page has
    // neither a friend record nor settings.
    open(6);
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("settings are resting"))) << probe.describe().toStdString();
    // With no settings read, the time comes from the chat: 48 hours, worded as "2 days".
    EXPECT_TRUE(probe.shows(QStringLiteral("After 2 days")));
    // Unread settings must not pass for defaults, which would tell the member that nothing is
    // refused.
    EXPECT_FALSE(probe.shows(QStringLiteral("All allowed")));
    // No friend: no colour card, every other card.
    EXPECT_FALSE(probe.shows(QStringLiteral("Colour")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Safety number")));
    EXPECT_TRUE(probe.shows(QStringLiteral("View media")));
}

}  // namespace
}  // namespace velto::testing
