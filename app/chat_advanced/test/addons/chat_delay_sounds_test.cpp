// A chat's automatic delay (its words, the engine's send delay, the remembered minutes), its message
// sound (chosen, stored, shown, picked for new lines) and the member page's notifications card.
#include "chat_advanced/src/addons/chat_delay_sounds.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "words/src/velto_when.h"

#include <QPointer>
#include <QTest>
#include <algorithm>
#include <QVBoxLayout>

namespace velto::testing {
namespace {

// Adds shortcuts that write a chat's delay or sound straight into the engine, so a test can start
// from a given state without going through the dialogs.
class ChatDelaySoundsTest : public ChatPageTest {
protected:
    // Only autoDelayMinutes is filled in the changes, and the updater returns a copy, so the rest
    // of the conversation stays as it was. Zero stands for no delay.
    void setMinutes(const QString& key, qint64 minutes) {
        chat->updateConversation(key, [minutes](const Conversation& conversation) {
            ConversationChanges changes;
            changes.autoDelayMinutes = minutes;
            return conversation.copyWith(changes);
        });
    }
    // The same value goes in twice, so a tone set here has no readable name of its own. An empty
    // optional means the default sound.
    void setRingtone(const QString& key, std::optional<QString> tone) {
        chat->updateConversation(key, [tone](const Conversation& conversation) { return conversation.withRingtone(tone, tone); });
    }
    // Waits for the label before clicking, because dialogs and redrawn cards may appear only after
    // pending work has run. False means that the label never came or the click failed, so callers
    // wrap it in ASSERT_TRUE.
    bool press(const QString& label) {
        ScreenProbe probe(root.get());
        return probe.waitFor([&] { return probe.find(label) != nullptr; }) && probe.click(label);
    }
    // The hooks are static, so one assigned by a test would outlive it and change how later tests
    // in the same process send. The value from before the test is held here and put back when the
    // fixture goes.
    ScopedRestore<VeltoChat::Hooks> engineHooks{VeltoChat::hooks};
};

TEST(ChatDelayWords, TheChipAndTheBannerNameMinutesOrWholeHours) {
    // The chip shortens to hours only when the minutes divide evenly by 60: 120 becomes 2 h and
    // 10080 becomes 168 h, while 61 and 90 stay in minutes. The banner's words stay in minutes
    // throughout, and only 1 takes the singular.
    const std::vector<std::tuple<qint64, QString, QString>> cases{
        {1, "Delayed 1 min", "1 minute"},   {59, "Delayed 59 min", "59 minutes"}, {60, "Delayed 1 h", "60 minutes"},
        {61, "Delayed 61 min", "61 minutes"}, {90, "Delayed 90 min", "90 minutes"}, {120, "Delayed 2 h", "120 minutes"},
        {10080, "Delayed 168 h", "10080 minutes"}};
    for (const auto& [minutes, chip, words] : cases) {
        EXPECT_EQ(delayedLabel(minutes), chip) << minutes;
        EXPECT_EQ(minutesWords(minutes), words) << minutes;
    }
}

TEST_F(ChatDelaySoundsTest, TheRememberedDelayIsOfferedOnlyWithinItsBounds) {
    EXPECT_EQ(lastDelayMinutes(prefs), 5) << "nothing kept";
    // The accepted range is 1 to 10080 with both ends included. A kept value outside it is not
    // moved to the nearest bound: 10081 gives 5, not 10080.
    for (const auto& [kept, offered] : std::vector<std::pair<qint64, qint64>>{{0, 5}, {-3, 5}, {10081, 5}, {1, 1}, {10080, 10080}}) {
        prefs.setInt(chat_delay::lastMinutesKey, kept);
        EXPECT_EQ(lastDelayMinutes(prefs), offered) << kept;
    }
}

TEST_F(ChatDelaySoundsTest, TheEngineDelaysEverySendByTheChatsMinutesWhileAdvanced) {
    const QString key = chat->conversationWith(5).key();
    // The engine asks this hook for the delay when it sends. The loop below calls the function
    // directly, while the two sends further down reach it through the engine.
    VeltoChat::hooks.autoDelayFor = autoDelayFor;
    for (const qint64 minutes : {0, 3, 90}) {
        setMinutes(key, minutes);
        const std::optional<std::chrono::milliseconds> delay = autoDelayFor(*chat->conversation(key));
        // No delay is an empty optional and not a duration of zero; 90 minutes must come out as
        // 5400000 ms.
        EXPECT_EQ(delay, minutes > 0 ? std::optional<std::chrono::milliseconds>(std::chrono::minutes(minutes)) : std::nullopt);
    }
    // The loop left the chat at 90 minutes, so the delay is set anew, and the log is emptied so
    // that the one POST counted is this send.
    setMinutes(key, 3);
    service.clearRequests();
    waitForTask(chat->send(key, QStringLiteral("Later")));
    QList<LoggedRequest> posts = service.requestsTo("POST", "/api/messages");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(json::integerOr(*json::parse(posts.front().body), "delayMinutes"), 3);

    // The chat still holds its 3 minutes; only the interface changes. The delay must therefore be
    // decided from the current interface as well as from the stored number.
    ChatStyle::hooks.forced = ChatInterface::simple;
    EXPECT_FALSE(autoDelayFor(*chat->conversation(key))) << "the simple interface has no auto delay";
    service.clearRequests();
    waitForTask(chat->send(key, QStringLiteral("Now")));
    posts = service.requestsTo("POST", "/api/messages");
    ASSERT_EQ(posts.size(), 1);
    // The field has to be absent, not sent as 0.
    EXPECT_FALSE(json::parse(posts.front().body)->contains("delayMinutes"));
}

TEST_F(ChatDelaySoundsTest, TheDelayToolIsOnWithItsChipAndTurnsTheDelayOff) {
    const QString key = chat->conversationWith(5).key();
    // This handle is built outside a chat page, so the test fills in the engine itself and
    // replaces say with a collector to compare the notice.
    ChatHandle handle = ChatHandle::outsideChat(key, root.get());
    handle.chat = chat.get();
    QStringList said;
    handle.say = [&said](const QString& text) { said << text; };
    const ChatComposerTool tool = delayedTool();
    EXPECT_EQ(tool.label, "Delay every message");
    EXPECT_EQ(tool.hint, "Delay messages");
    EXPECT_FALSE(tool.isOn(handle));
    setMinutes(key, 120);
    EXPECT_TRUE(tool.isOn(handle));
    EXPECT_EQ(tool.onLabel(handle), "Delayed 2 h");
    // With a delay on, running the tool clears it and finishes without an answer from the user, so
    // the test can simply wait for the task.
    waitForTask(tool.run(root.get(), handle));
    EXPECT_EQ(chat->conversation(key)->fields().autoDelayMinutes, 0);
    EXPECT_EQ(said, QStringList{"Delayed off: messages here go at once."});
    // The chat that here() returns takes neither a delay nor a sound of its own, so the tool and
    // both menu items are withheld there.
    ChatHandle here = ChatHandle::outsideChat(chat->here().key(), root.get());
    here.chat = chat.get();
    EXPECT_FALSE(tool.offered(here));
    EXPECT_FALSE(autoDelayMenuItem().offered(here));
    EXPECT_FALSE(messageSoundMenuItem().offered(here));
    EXPECT_TRUE(autoDelayMenuItem().offered(handle));
}

TEST_F(ChatDelaySoundsTest, NewLinesSoundThroughTheFirstChatThatIsNotSilenced) {
    // The second chat is created but given no ringtone, which makes it the one on the default
    // sound.
    for (const qint64 id : {1, 2, 3}) chat->conversationWith(id);
    setRingtone("u1", QStringLiteral("none"));
    setRingtone("u3", QStringLiteral("tone:bell"));
    // The result has three states: an empty outer optional means play nothing, a filled one around
    // an empty inner optional means the default sound, and a filled inner one names the tone. Here
    // u1 is passed over as silenced and u2 decides, so the bell of u3 is not reached.
    EXPECT_EQ(newsSoundOf({"u1", "u2", "u3"}, *chat), std::optional<std::optional<QString>>(std::optional<QString>()))
        << "the chat without a sound plays the default, not the later tone";
    EXPECT_EQ(newsSoundOf({"u1", "u3", "u2"}, *chat), std::optional<std::optional<QString>>(QStringLiteral("tone:bell")));
    EXPECT_EQ(newsSoundOf({"u1"}, *chat), std::nullopt) << "all silenced: nothing plays";
    // A key with no conversation counts as a chat without a chosen sound, so news for it still
    // plays the default.
    EXPECT_EQ(newsSoundOf({"u404"}, *chat), std::optional<std::optional<QString>>(std::optional<QString>()));
}

TEST_F(ChatDelaySoundsTest, TheMessageSoundIsStoredAndShownAndTheDefaultStoresNone) {
    const QString key = chat->conversationWith(5).key();
    QWidget* page = root->current()->widget();
    auto* layout = new QVBoxLayout(page);
    // The card is built once, while the chat has no ringtone. The same card must then follow the
    // changes made below.
    QWidget* card = messageSoundCard(page, key, *chat);
    ASSERT_TRUE(card);
    layout->addWidget(card);
    card->show();
    ScreenProbe probe(root.get());
    // Folded, as a first visit finds it: the subtitle names the sound.
    if (auto* folded = page->findChild<VeltoFoldCard*>(); folded && folded->isOpen()) folded->toggle();
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Default"); }));

    // Started and not waited for: the chooser needs a press to finish, so waiting here would block
    // the test before it could answer.
    startTask(QStringLiteral("sound"), chooseMessageSound(root.get(), key, *chat));
    ASSERT_TRUE(press("Silenced"));
    ASSERT_TRUE(probe.waitFor([&] { return chat->conversation(key)->fields().ringtone.has_value(); }));
    EXPECT_EQ(chat->conversation(key)->fields().ringtone, "none");
    EXPECT_EQ(chat->conversation(key)->fields().ringtoneName, "Silenced");
    // The choice lives in two places, the conversation and the map held by the notifications, and
    // both must change together.
    EXPECT_EQ(ChatNotifications::instance().sounds().value(key), "none");
    EXPECT_TRUE(NotificationBar::showing("Messages from " + chat->nameOf(*chat->conversation(key)) + " are silenced."));
    auto* fold = page->findChild<VeltoFoldCard*>();
    ASSERT_TRUE(fold);
    // A click on the header flips the fold, so it is sent only while the card is closed; an open
    // one would be shut.
    if (!fold->isOpen()) QTest::mouseClick(fold->header(), Qt::LeftButton);
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Now: Silenced"); })) << probe.describe().toStdString();

    startTask(QStringLiteral("sound"), chooseMessageSound(root.get(), key, *chat));
    ASSERT_TRUE(press("Default"));
    // Default is stored as no ringtone at all: the tone, its name and the entry in the
    // notifications map all go, and no marker value stays behind.
    ASSERT_TRUE(probe.waitFor([&] { return !chat->conversation(key)->fields().ringtone.has_value(); }));
    EXPECT_FALSE(chat->conversation(key)->fields().ringtoneName.has_value());
    EXPECT_FALSE(ChatNotifications::instance().sounds().contains(key));
    EXPECT_FALSE(messageSoundCard(root.get(), "u404", *chat)) << "no card for a chat that does not exist";
}

TEST_F(ChatDelaySoundsTest, TheNotificationsCardMutesTheirChatAndCreatesIt) {
    EXPECT_FALSE(profileNotificationsCard(root.get(), 0, *chat));
    EXPECT_FALSE(profileNotificationsCard(root.get(), me, *chat)) << "none on the member's own page";
    QWidget* page = root->current()->widget();
    auto* layout = new QVBoxLayout(page);
    QWidget* card = profileNotificationsCard(page, 5, *chat);
    ASSERT_TRUE(card);
    layout->addWidget(card);
    card->show();
    ScreenProbe probe(root.get());
    // Building and showing the card must not create a chat; the first mute does. The wait after
    // that press therefore checks that the conversation exists before reading its fields.
    ASSERT_FALSE(chat->conversation("u5")) << "no chat yet";
    if (auto* folded = page->findChild<VeltoFoldCard*>(); folded && folded->isOpen()) folded->toggle();
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Announced · Default"); })) << probe.describe().toStdString();
    auto* fold = page->findChild<VeltoFoldCard*>();
    ASSERT_TRUE(fold);
    if (!fold->isOpen()) QTest::mouseClick(fold->header(), Qt::LeftButton);
    ASSERT_TRUE(press("1 hour"));
    ASSERT_TRUE(probe.waitFor([&] { return chat->conversation("u5") && chat->conversation("u5")->fields().muted; }));
    const std::optional<Timestamp> end = chat->chatSettings().muteEnd("u5");
    ASSERT_TRUE(end);
    // One hour is 3600000 ms. The end was worked out at the press and the clock is read again
    // here, so a minute of slack is allowed.
    EXPECT_NEAR(double(end->millis() - Clock::nowUtc().millis()), 3600'000.0, 60'000.0);
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Muted until " + velto_when::chatWhen(end)); })) << probe.describe().toStdString();

    ASSERT_TRUE(press("Always"));
    // A permanent mute has no end time, so a missing end alone does not mean that the chat is
    // unmuted; the muted field has to be read with it.
    ASSERT_TRUE(probe.waitFor([&] { return !chat->chatSettings().muteEnd("u5"); }));
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Muted always"); }));
    // Hidden chips are skipped. Among the visible ones the permanent mute must be the sole
    // selection, so the chip pressed earlier has to give up its own.
    for (Chip* chip : page->findChildren<Chip*>())
        if (chip->isVisible()) {
            EXPECT_EQ(chip->isSelected(), chip->label() == "Always") << chip->label().toStdString();
        }
    ASSERT_TRUE(press("Off"));
    EXPECT_TRUE(probe.waitFor([&] { return !chat->conversation("u5")->fields().muted; }));
}

// Lines arriving in any chat change the engine; the cards of a member page redraw only for a
// change of what they show, and the control that had the focus keeps it.
TEST_F(ChatDelaySoundsTest, ArrivingLinesRebuildNoCardAndAMuteRedrawsWithTheFocusKept) {
    chat->conversationWith(5);
    // A second chat lets the test tell a change elsewhere in the engine from one in the chat the
    // cards show.
    chat->conversationWith(6);
    QWidget* page = root->current()->widget();
    auto* layout = new QVBoxLayout(page);
    for (QWidget* card : {autoDelayCard(page, "u5", *chat, prefs), messageSoundCard(page, "u5", *chat),
                          profileNotificationsCard(page, 5, *chat)}) {
        ASSERT_TRUE(card);
        layout->addWidget(card);
        card->show();
    }
    // The cards are unfolded first so that their inner controls belong to the widgets recorded
    // below.
    for (VeltoFoldCard* fold : page->findChildren<VeltoFoldCard*>())
        if (!fold->isOpen()) QTest::mouseClick(fold->header(), Qt::LeftButton);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("1 hour") != nullptr; }));
    // A QPointer turns null when its widget is destroyed. Holding one for each widget on the page
    // makes a rebuild countable: no nulls means that none of them was replaced.
    std::vector<QPointer<QWidget>> drawn;
    for (QWidget* widget : page->findChildren<QWidget*>()) drawn.emplace_back(widget);
    const auto rebuilt = [&] { return std::count_if(drawn.begin(), drawn.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }); };
    // Counts on across calls, so no two arriving lines share an id: the first is in-1 with server
    // id 1001, and the 110th is in-110 with 1110.
    int serial = 0;
    const auto arrive = [&](const QString& key, int count) {
        for (int i = 0; i < count; ++i) {
            chat->updateConversation(key, [&](const Conversation& conversation) {
                // The changes carry the full list, so the existing lines are copied first; passing
                // the new line alone would drop them.
                std::vector<ChatLine> lines(conversation.lines().begin(), conversation.lines().end());
                ChatLine line;
                line.id = QStringLiteral("in-%1").arg(++serial);
                line.serverId = 1000 + serial;
                line.text = QStringLiteral("Hello");
                line.at = Clock::nowUtc();
                lines.push_back(line);
                ConversationChanges changes;
                changes.lines = ChatLines(std::move(lines));
                return conversation.copyWith(changes);
            });
        }
        // Lets pending redraws run, so that a rebuild is seen by the count that follows.
        settle();
    };
    arrive("u6", 100);
    arrive("u5", 10);
    EXPECT_EQ(rebuilt(), 0) << "no card widget is made again for lines";

    Chip* hour = nullptr;
    for (Chip* chip : page->findChildren<Chip*>())
        if (chip->label() == "1 hour") hour = chip;
    ASSERT_TRUE(hour);
    hour->setFocus();
    QTest::keyClick(hour, Qt::Key_Space);
    ASSERT_TRUE(probe.waitFor([&] { return chat->conversation("u5")->fields().muted; }));
    settle();
    EXPECT_GT(rebuilt(), 0) << "a mute redraws the notifications card";
    // The pointer hour may be dangling by now, since the redraw destroys widgets. The chip is
    // therefore looked up through the window's focus and recognised by its label.
    auto* focused = qobject_cast<Chip*>(root->window()->focusWidget());
    ASSERT_TRUE(focused) << "the focus stays on a chip";
    EXPECT_EQ(focused->label(), "1 hour");
    EXPECT_TRUE(focused->isSelected() || probe.shows("Muted until " + velto_when::chatWhen(chat->chatSettings().muteEnd("u5"))));

    // Taken after the redraw, so it follows the chip that has the focus now and turns null if the
    // next line causes another rebuild.
    const QPointer<Chip> kept(focused);
    arrive("u5", 1);
    EXPECT_TRUE(kept) << "Ben's next line redraws nothing";
    EXPECT_EQ(root->window()->focusWidget(), kept.data());
}

TEST_F(ChatDelaySoundsTest, TheDelayDialogSetsRemembersAndAnnouncesTheMinutes) {
    const QString key = chat->conversationWith(5).key();
    prefs.setInt(chat_delay::lastMinutesKey, 10081);
    bool done = false;
    // The lambda captures nothing and takes everything as parameters, because the lambda object
    // dies at the end of this statement while the coroutine goes on. Parameters are copied into
    // the coroutine's frame; captures are not. What the pointers refer to must outlive the task.
    startTask("delay", [](bool* done, QWidget* context, QString key, VeltoChat* chat, Preferences* prefs) -> QCoro::Task<> {
        co_await askAutoDelay(context, key, *chat, *prefs);
        *done = true;
    }(&done, root.get(), key, chat.get(), &prefs));
    ScreenProbe probe(root.get());
    // The role is part of the search so that a plain caption with the same text cannot match in
    // place of the input field.
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Minutes", QAccessible::EditableText) != nullptr; })) << probe.describe().toStdString();
    EXPECT_EQ(probe.value("Minutes", QAccessible::EditableText), "5") << "a remembered 10081 is offered as 5";
    auto* dialog = root->findChild<VeltoTextDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isOn()) << "the switch starts off while the chat has no delay";
    QTest::mouseClick(dialog->switchButton(), Qt::LeftButton);
    // The typed 1 differs from the offered 5, so the checks below can tell a saved answer from the
    // suggestion, and it also calls for the singular in the banner.
    dialog->controller()->setText(QStringLiteral("1"));
    ASSERT_TRUE(press("Save"));
    // The flag turns true only after askAutoDelay has returned, so the chat, the preference and
    // the banner can be read next without further waits.
    ASSERT_TRUE(probe.waitFor([&] { return done; })) << probe.describe().toStdString();
    EXPECT_EQ(chat->conversation(key)->fields().autoDelayMinutes, 1);
    EXPECT_EQ(prefs.getInt(chat_delay::lastMinutesKey), 1);
    EXPECT_TRUE(NotificationBar::showing("Every message here now waits 1 minute."));
}

}  // namespace
}  // namespace velto::testing
