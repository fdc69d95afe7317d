// The session dialogs as a member meets them: pokes read and written, the unread notice, friend
// requests both ways and the unfriend question.
#include "session_share/src/ui/session_dialogs.h"

#include "members/src/ui/member_picture.h"
#include "session_screen_fixture.h"
#include "toolkit/src/ui/toggle_switch.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPlainTextEdit>

namespace velto {
namespace {

using namespace testing_support;

// Each test opens one dialog through watch, reads what the probe finds on screen, answers with a
// button or Escape, and looks at the outcome only once it is done. The poke tests need a joined
// controller to send a real message first, because the reading dialog is built from what the
// host's pokes hold. The unread notice, friend request and unfriend dialogs get their data
// straight from the test instead. The last test checks the wording of the waiting line on its own,
// without a window.
QByteArray pngPicture() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0xFF7E57C2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class SessionDialogsTest : public SessionScreenTest {
protected:
    // The message is dereferenced here, so a poke must have reached the host before this is
    // called. The queue size goes in as a callable rather than a number, so the open dialog can
    // ask again and change its waiting line.
    std::shared_ptr<Outcome<SessionMessageChoice>> readShown() {
        return watch(showIncomingSessionMessage(window.home, *host().pokes().message(), host(),
                                                [this] { return host().pokes().messageQueue().size(); }));
    }
    // findChild gives null while the window holds no such field, so a test has to see the dialog
    // on screen before it types.
    QPlainTextEdit* messageField() { return window.window.findChild<QPlainTextEdit*>(); }
};

TEST_F(SessionDialogsTest, APokeToEveryoneOffersNoReplyAndAPokeToOneDoes) {
    SessionController& ana = join("Ana");
    poke(ana, "Hi all");
    auto everyone = readShown();
    ASSERT_TRUE(showsSoon("Ana, to everyone"));
    EXPECT_TRUE(probe.shows("Hi all"));
    // A poke sent without a name goes to everyone and there is no single sender-to-receiver
    // exchange to continue, so the button must be absent, not merely disabled.
    EXPECT_FALSE(probe.widget("Reply", QAccessible::Button));
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return everyone->done; }));
    EXPECT_EQ(everyone->value, SessionMessageChoice::closed);

    // The first poke still counts as the current message after its dialog closes. Without this
    // call the next poke would queue behind it and readShown would open the old text again.
    host().pokes().clearMessage();
    poke(ana, "Just you", "Hosty");
    auto direct = readShown();
    ASSERT_TRUE(showsSoon("Poke from Ana"));
    QWidget* reply = probe.widget("Reply", QAccessible::Button);
    ASSERT_TRUE(reply);
    EXPECT_GE(reply->width(), sessionButtonWidth);
    EXPECT_GE(reply->height(), sessionButtonHeight);
    press("Reply");
    ASSERT_TRUE(probe.waitFor([&] { return direct->done; }));
    EXPECT_EQ(direct->value, SessionMessageChoice::reply);
}

TEST_F(SessionDialogsTest, TheWaitingLineFollowsThePokesQueuedBehind) {
    SessionController& ana = join("Ana");
    poke(ana, "one", "Hosty");
    auto reading = readShown();
    ASSERT_TRUE(showsSoon("one"));
    // The message being read does not count as waiting: with one poke open and none behind it the
    // line stays away.
    EXPECT_FALSE(probe.shows("One more message is waiting."));
    poke(ana, "two", "Hosty");
    EXPECT_TRUE(showsSoon("One more message is waiting."));
    poke(ana, "three", "Hosty");
    EXPECT_TRUE(showsSoon("2 more messages are waiting."));
    // Ana takes back a poke from her own side, and the host's line has to follow from 2 to 1 while
    // the dialog stays open.
    ana.pokes().dropQueuedMessage();
    session.settle();
    EXPECT_TRUE(showsSoon("One more message is waiting."));
    // Clearing moves the remaining queued poke up, so the count falls from 1 to 0 and the line
    // goes. The open dialog keeps the text it was opened with, which is why "one" is still
    // expected below.
    host().pokes().clearMessage();
    EXPECT_TRUE(goneSoon("One more message is waiting."));
    EXPECT_TRUE(probe.shows("one"));
    press("Close");
    ASSERT_TRUE(probe.waitFor([&] { return reading->done; }));
}

TEST_F(SessionDialogsTest, TheUnreadNoticeLeavesThePokeQueuedUnlessTakenBack) {
    const QueuedNotice notice{.from = "p1", .name = "Ana", .waiting = 1};
    auto dismissed = watch(askToLeaveQueued(window.home, notice));
    ASSERT_TRUE(showsSoon("Not read yet"));
    EXPECT_TRUE(probe.shows("Ana has not opened your last message yet. Yours is waiting behind it and they will see "
                            "it when they close the one they have. Leave it queued?"));
    // Dismissing the notice counts as leaving the poke queued: the value is true, the same as
    // agreeing. Taking it back needs its own button, which gives false.
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return dismissed->done; }));
    EXPECT_EQ(dismissed->value, true);

    auto takenBack = watch(askToLeaveQueued(window.home, notice));
    press("Take it back");
    ASSERT_TRUE(probe.waitFor([&] { return takenBack->done; }));
    EXPECT_EQ(takenBack->value, false);
}

TEST_F(SessionDialogsTest, AFriendRequestShowsItsPhotoOrTheMembersPicture) {
    struct Case {
        std::optional<QByteArray> photo;
        qint64 userId;
        int memberPictures;
    };
    // The photo sent along wins over the member picture. With no photo and user id 0 there is
    // nothing to show, with no photo and id 12 one MemberPicture appears, and with both the photo
    // replaces it, so the count is 0 again.
    const Case cases[] = {{std::nullopt, 0, 0}, {std::nullopt, 12, 1}, {pngPicture(), 12, 0}};
    for (const Case& one : cases) {
        auto asking = watch(showIncomingFriendRequest(
            window.home, {.from = "p1", .name = "Ana", .text = QString(), .photo = one.photo, .userId = one.userId}));
        ASSERT_TRUE(showsSoon("Ana asks to be your Velto One friend"));
        EXPECT_TRUE(probe.shows("Wants to be your Velto One friend."));
        EXPECT_EQ(window.window.findChildren<MemberPicture*>().size(), one.memberPictures) << one.userId;
        probe.press(Qt::Key_Escape);
        ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
        // Two optionals are nested here. The outer one says the dialog returned, the inner one
        // holds the answer: empty after Escape, which decides nothing, and true after "Yes, be
        // friends".
        ASSERT_TRUE(asking->value);
        EXPECT_FALSE(asking->value->has_value());
    }
    auto yes = watch(showIncomingFriendRequest(window.home, {.name = "Bo", .text = "From the climbing wall"}));
    ASSERT_TRUE(showsSoon("From the climbing wall"));
    press("Yes, be friends");
    ASSERT_TRUE(probe.waitFor([&] { return yes->done; }));
    EXPECT_EQ(*yes->value, std::optional<bool>(true));
}

TEST_F(SessionDialogsTest, AFriendRequestOffersOnlyAPictureWithinTheLimit) {
    // One byte over the limit is enough for the picture to be treated as if there were none: the
    // hint to add one appears and the switch does not.
    auto tooLarge = watch(composeFriendRequest(window.home, "Ana", QByteArray(friendPictureLimit + 1, 'x')));
    ASSERT_TRUE(showsSoon("Velto One friend request to Ana"));
    EXPECT_TRUE(probe.shows("Add a profile picture and it goes with your requests."));
    EXPECT_FALSE(probe.widget("Send my profile picture"));
    // The field must take the focus by itself, so that a member can type at once.
    ASSERT_TRUE(probe.waitFor([&] { return messageField() && QApplication::focusWidget() == messageField(); }));
    press("Send request");
    ASSERT_TRUE(probe.waitFor([&] { return tooLarge->done; }));
    ASSERT_TRUE(tooLarge->value && tooLarge->value->has_value());
    // Nothing was typed, so this is the text the field was prefilled with.
    EXPECT_EQ((*tooLarge->value)->text, QStringLiteral("Be my Velto One friend?"));
    EXPECT_FALSE((*tooLarge->value)->picture);

    const QByteArray picture = pngPicture();
    auto withPicture = watch(composeFriendRequest(window.home, "Ana", picture));
    ASSERT_TRUE(showsSoon("Send my profile picture"));
    auto* toggle = window.window.findChild<ToggleSwitch*>();
    ASSERT_TRUE(toggle);
    // The switch starts on, so a picture within the limit goes along unless the member turns it
    // off.
    EXPECT_TRUE(toggle->isOn());
    // The spaces around the text are trimmed before sending, while the apostrophe and inner spaces
    // stay.
    messageField()->setPlainText("  It's Ana from the wall  ");
    press("Send request");
    ASSERT_TRUE(probe.waitFor([&] { return withPicture->done; }));
    EXPECT_EQ((*withPicture->value)->text, QStringLiteral("It's Ana from the wall"));
    EXPECT_EQ((*withPicture->value)->picture, picture);
}

TEST_F(SessionDialogsTest, ARequestOfOnlySpacesStaysOpenWithItsError) {
    auto asking = watch(composeFriendRequest(window.home, "Ana", std::nullopt));
    ASSERT_TRUE(probe.waitFor([&] { return messageField() != nullptr; }));
    // Spaces and a line break trim down to nothing. Sending must then leave the dialog open with
    // its error rather than complete with an empty request or fall back to the prefilled text.
    messageField()->setPlainText("   \n ");
    press("Send request");
    EXPECT_TRUE(showsSoon("Write a few words first."));
    EXPECT_FALSE(asking->done);
    EXPECT_TRUE(probe.shows("Velto One friend request to Ana"));
    press("Cancel");
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    // Cancelling completes the dialog with an empty inner optional, which a caller can tell apart
    // from a request.
    EXPECT_FALSE(asking->value->has_value());
}

TEST_F(SessionDialogsTest, UnfriendAsksFirst) {
    auto asking = watch(confirmUnfriend(window.home, "Ana"));
    ASSERT_TRUE(showsSoon("Unfriend Ana?"));
    EXPECT_TRUE(probe.shows("Ana will no longer be your Velto One friend, for both of you. Meeting in a session will "
                            "not make you friends again; Add Friend asks them."));
    press("Unfriend");
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    EXPECT_EQ(asking->value, true);
}

// Zero gives an empty string, so there is no line at all; one has its own singular sentence;
// larger counts are written as digits, as in "4 more messages are waiting."
TEST(SessionWaitingLine, CountsInWords) {
    EXPECT_EQ(waitingLine(0), QString());
    EXPECT_EQ(waitingLine(1), QStringLiteral("One more message is waiting."));
    EXPECT_EQ(waitingLine(4), QStringLiteral("4 more messages are waiting."));
}

}  // namespace
}  // namespace velto
