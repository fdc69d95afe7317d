// The message menu's content for lines made through a real chat engine on the local test
// service, and the menu sheet as the member sees and uses it: the collapsed groups, the
// reactions already given, and the answers it closes with.
#include "line_menu_fixture.h"

#include "chat_ui/src/line_menu/message_menu.h"
#include "chat_ui/src/line_menu/message_menu_sheet.h"
#include "toolkit_core/src/hooks.h"

namespace velto::testing {
namespace {

// Compares the menu offered for different lines by the titles of its entries, in order. A line is
// put into the chat, LineActions works out the inputs for it, and messageMenuPlan turns those into
// tiles and further entries. The inputs can depend on the other lines in the chat, so the merge
// test adds lines step by step and plans again. The last test makes its inputs by hand and clicks
// through the sheet, whose chosen signal delivers each answer.
QStringList titles(const std::vector<MessageMenuEntry>& entries) {
    QStringList list;
    for (const MessageMenuEntry& entry : entries) list << entry.title;
    return list;
}

class MessageMenuTest : public LineMenuTest {
protected:
    // When there are no inputs the expectation fails, and the empty inputs let the test run on
    // instead of throwing on an empty optional.
    MessageMenuPlan planFor(const QString& key, const ChatLine& line, bool quick = false) {
        LineActions* actions = actionsFor(key);
        const std::optional<MessageMenuInputs> inputs = actions->menuInputs(line, quick);
        EXPECT_TRUE(inputs.has_value());
        return messageMenuPlan(line, inputs.value_or(MessageMenuInputs{}), lineWords(line, std::nullopt));
    }

    // Leaves text and status as they are by default, so each test sets what makes its line
    // special.
    ChatLine own(const QString& id) {
        ChatLine line;
        line.id = id;
        line.fromMe = true;
        line.at = Clock::nowUtc();
        return line;
    }
};

TEST_F(MessageMenuTest, OffersWhatEachKindOfLineAllows) {
    chat->conversationWith(42);
    const ChatLine text = sent("u42", "See you at the lake");

    // Set after the first text has gone, and for one request only, so just the next send is
    // refused.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"message", "No."}}).times(1));
    ChatLine failed = sent("u42", "This one fails");
    ScreenProbe probe(root.get());
    // A refused line gets no server id, so sent gives up waiting and may return a copy from before
    // the failure. The line is read again once its status is failed.
    probe.waitFor([&] { return lineOf("u42", failed.id) && lineOf("u42", failed.id)->status == ChatStatus::failed; });
    failed = *lineOf("u42", failed.id);

    ChatLine voice;
    voice.id = "voice-1";
    voice.serverId = 901;
    voice.fromUserId = 42;
    voice.at = Clock::nowUtc();
    voice.audio = ChatAudio{"audio/mp4", 1200, 4};
    // The line has no text of its own, so "Copy" and "Select from transcript" rest on this. The
    // spaces around it are there to be trimmed.
    voice.editExtras().transcript = "  meet at noon  ";
    voice = added("u42", voice);

    // Starts from the voice line, so the missing transcript is what takes those two entries away.
    // It needs ids of its own to stand beside it in the chat.
    ChatLine silent = voice;
    silent.id = "voice-2";
    silent.serverId = 902;
    silent.editExtras().transcript.clear();
    silent = added("u42", silent);

    ChatLine held = own("held-1");
    held.text = "later";
    held.status = ChatStatus::scheduled;
    held.editExtras().scheduledId = 5;
    held.editExtras().sendAt = Clock::nowUtc().plusSeconds(600);
    held.editExtras().held = "offline";
    held = added("u42", held);

    // Differs from the held line by its ids and by having no `held` reason. That brings editing
    // and sending now, where the held one can only be cancelled. Both are in the same chat, yet no
    // merge is offered, so a held line does not count as a partner.
    ChatLine delayed = held;
    delayed.id = "delayed-1";
    delayed.editExtras().scheduledId = 6;
    delayed.editExtras().held.reset();
    delayed = added("u42", delayed);

    struct Case {
        const char* what;
        ChatLine line;
        bool quick;
        QStringList tiles;
        QStringList further;
    };
    // Whole lists are compared, so an extra entry or a changed order fails as well. The last case
    // uses the first one's line again: only the quick flag cuts it down to two tiles and nothing
    // further.
    const std::vector<Case> cases{
        {"a sent text", text, false, {"Reply", "Copy", "Info", "Delete"}, {"Select text", "Pin", "Edit", "Select messages", "Copy to…", "Move to…"}},
        {"a failed own line", failed, false, {"Copy", "Delete"}, {"Try again", "Select text", "Select messages", "Copy to…", "Move to…"}},
        {"a voice note with only a transcript", voice, false, {"Reply", "Copy", "Info", "Delete"},
         {"Select from transcript", "Pin", "Select messages", "Copy to…", "Move to…"}},
        {"a voice note with neither", silent, false, {"Reply", "Info", "Delete"}, {"Pin", "Select messages", "Copy to…", "Move to…"}},
        {"a held scheduled line", held, false, {"Copy", "Delete"}, {"Select text", "Cancel queued message", "Select messages", "Copy to…", "Move to…"}},
        {"a lone delayed line", delayed, false, {"Copy", "Delete"},
         {"Select text", "Edit delayed message", "Send now", "Cancel delayed message", "Select messages", "Copy to…", "Move to…"}},
        {"the quick form", text, true, {"Copy", "Info"}, {}},
    };
    for (const Case& c : cases) {
        const MessageMenuPlan plan = planFor("u42", c.line, c.quick);
        EXPECT_EQ(titles(plan.tiles), c.tiles) << c.what;
        EXPECT_EQ(titles(plan.further), c.further) << c.what;
    }
    // Words passed in win over the line's transcript, which is used, trimmed, when none are given.
    EXPECT_EQ(lineWords(voice, std::nullopt), "meet at noon");
    EXPECT_EQ(lineWords(voice, QStringLiteral("meet at noon by the jetty")), "meet at noon by the jetty");
}

TEST_F(MessageMenuTest, MergeIsOfferedFromTwoDelayedLinesThatCanGoTogether) {
    ChatLine first = own("d-1");
    first.text = "first";
    first.status = ChatStatus::scheduled;
    first.editExtras().scheduledId = 1;
    first.editExtras().sendAt = Clock::nowUtc().plusSeconds(60);
    first = added("u42", first);
    // Copies the first line's text and time, so the attachment alone is what rules it out; the
    // hidden flag does the same for the next copy.
    ChatLine picture = first;
    picture.id = "d-2";
    picture.editExtras().scheduledId = 2;
    picture.attachment = ChatAttachment{"image", "lake.jpg"};
    added("u42", picture);
    ChatLine hidden = first;
    hidden.id = "d-3";
    hidden.editExtras().scheduledId = 3;
    hidden.hidden = true;
    added("u42", hidden);
    EXPECT_FALSE(titles(planFor("u42", first).further).contains("Merge delayed messages")) << "a picture and a hidden line do not merge with it";

    ChatLine second = first;
    second.id = "d-4";
    second.editExtras().scheduledId = 4;
    // Thirty seconds earlier than the first line: lines need not share a time to merge. The
    // picture and the hidden line are still in the chat, so this line alone brings the offer.
    second.editExtras().sendAt = Clock::nowUtc().plusSeconds(30);
    added("u42", second);
    EXPECT_TRUE(titles(planFor("u42", first).further).contains("Merge delayed messages"));
}

TEST_F(MessageMenuTest, GroupLinesOfferPrivateRepliesAndReports) {
    // Puts the hooks back when the test ends, so that the report hook set here does not reach
    // other tests.
    ScopedRestore lineActionsHooks(LineActions::hooks);
    // Being set is enough for "Report" to be offered; no entry is chosen here, so it has nothing
    // to do.
    LineActions::hooks.reportMember = [](QWidget*, QString, qint64, qint64, QString) -> QCoro::Task<> { co_return; };
    GroupInfo group;
    group.id = 5;
    group.name = "Lake crew";
    group.kind = "open";
    chat->memberGroups().apply(group);
    ChatLine theirs;
    theirs.id = "g-1";
    theirs.serverId = 77;
    theirs.fromUserId = 42;
    theirs.text = "Who brings the boat?";
    theirs.at = Clock::nowUtc();
    theirs = added("g5", theirs);
    const MessageMenuPlan plan = planFor("g5", theirs);
    // Only the first four titles are compared, which leaves the entries after them open.
    EXPECT_EQ(titles(plan.further).mid(0, 4), QStringList({"Reply privately", "Select text", "Pin", "Report"}));
    EXPECT_EQ(plan.further[0].subtitle, "Only you and Mira see it, here in the group");
    // Empties the hooks for the rest of the test. The two restorers end in reverse order, so this
    // one brings back the report hook and the earlier one then brings back what stood before the
    // test.
    ScopedRestore noReports(LineActions::hooks, {});
    EXPECT_FALSE(titles(planFor("g5", theirs).further).contains("Report")) << "nothing takes a report";
}

TEST_F(MessageMenuTest, SheetCollapsesGroupsAndAnswersWhatWasPicked) {
    ChatLine line = own("s-1");
    line.text = "Bring the stove";
    line.serverId = 40;
    line.reactions = {ChatReaction{me, "👍", 1}, ChatReaction{42, "🔥", 1}};
    MessageMenuInputs inputs;
    inputs.reply = true;
    inputs.info = true;
    inputs.react = true;
    inputs.me = me;
    ChatMessageAction copyTo{"copy_all", "Copy to…", false, QStringLiteral("Threads")};
    ChatMessageAction moveTo{"drive_file_move", "Move to…", false, QStringLiteral("Threads")};
    // Both actions name the group "Threads", and two in a group are enough to fold it into one
    // row. That row lists their labels without the dots.
    inputs.extensionActions = {copyTo, moveTo};
    std::optional<MessageMenuAnswer> answer;
    auto* sheet = new MessageMenuSheet(messageMenuPlan(line, inputs, line.text), host);
    // Each answer replaces the last one, so every check below has to come right after its click.
    QObject::connect(sheet, &MessageMenuSheet::chosen, [&answer](const MessageMenuAnswer& picked) { answer = picked; });
    sheet->resize(400, 700);
    sheet->show();
    ScreenProbe probe(sheet);
    EXPECT_TRUE(probe.shows("Threads"));
    EXPECT_TRUE(probe.shows("Copy to, Move to"));
    EXPECT_TRUE(probe.find("Select text")) << "a group of one is a plain row";
    EXPECT_FALSE(probe.find("Copy to…"));
    // Opening a group shows its entries in place of the other rows, which is why "Select text" is
    // gone afterwards.
    ASSERT_TRUE(probe.click("Threads"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Copy to…") != nullptr; }));
    EXPECT_FALSE(probe.find("Select text"));
    ASSERT_TRUE(probe.click("Move to…"));
    ASSERT_TRUE(answer && answer->extension);
    EXPECT_EQ(answer->extension->label, "Move to…");

    auto* thumbs = qobject_cast<QAbstractButton*>(probe.widget("React 👍"));
    auto* fire = qobject_cast<QAbstractButton*>(probe.widget("React 🔥"));
    ASSERT_TRUE(thumbs && fire);
    EXPECT_TRUE(thumbs->isChecked()) << "the member's own reaction";
    EXPECT_FALSE(fire->isChecked()) << "someone else's";
    ASSERT_TRUE(probe.click("React 👍"));
    EXPECT_EQ(answer->emoji, "👍");
    // Answers with the react action, leaving the choice of emoji to whoever takes the answer.
    ASSERT_TRUE(probe.click("More emojis"));
    EXPECT_EQ(answer->action, ChatLineAction::react);
    ASSERT_TRUE(probe.click("Delete"));
    EXPECT_EQ(answer->action, ChatLineAction::delete_);
}

}  // namespace
}  // namespace velto::testing
