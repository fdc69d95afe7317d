// The message menu's further actions and the two extra ways to send: which lines and chats get
// which entries, the read receipt "Mark as seen" posts, the disappearing send and the silent
// ping, and names from senders reduced to plain file names before they are written.
#include "chat_advanced/src/addons/message_actions.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "media/src/platform_sharing.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QFileInfo>
#include <set>

namespace velto::testing {
namespace {

// Runs the message actions and send options against the page fixture's chat and its
// request-logging service, while the fixture itself answers the calls that go to
// MessageActionServices. A test builds a line and a handle, picks an action or option by its
// position, runs its coroutine and reads the outcome from the collected messages, the logged
// requests or the chat's lines. Where a picker opens, the task is started in the background and a
// screen probe clicks it through. Hooks that a test replaces are put back when its scope ends.
class MessageActionsTest : public ChatPageTest, public MessageActionServices {
protected:
    MessageActionsTest() {
        MessageActions::useServices(this);
        chat->conversationWith(5);
        chat->yourself();
        chat->here();
        // Group 7 is one the member still writes in and group 8 one they left, so the same kind of
        // line can be tried in both.
        for (const auto& [id, status] : {std::pair<qint64, QString>{7, "member"}, {8, "left"}}) {
            GroupInfo group;
            group.id = id;
            group.name = QStringLiteral("Group ") + QString::number(id);
            chat->memberGroups().apply(group);
            // The status belongs to the conversation and not to the GroupInfo, so applying the
            // group alone would leave it unset here.
            chat->updateConversation(Conversation::keyForGroup(id), [status](const Conversation& conversation) {
                ConversationChanges changes;
                changes.groupStatus = status;
                return conversation.copyWith(changes);
            });
        }
    }
    // The registered pointer is this fixture, so it is withdrawn before the object goes; otherwise
    // the next user of the services would reach a destroyed test.
    ~MessageActionsTest() override { MessageActions::useServices(nullptr); }

    QString deviceToken() const override { return QStringLiteral("token-7"); }
    // Answers at once with mayAppear, which lets a test play a member who agrees to be seen online
    // or one who declines.
    QCoro::Task<bool> appearOnline(const QWidget*, qint64, QString, QString) override { co_return mayAppear; }
    // Notes each ping as key and user id, such as "u5/5", then hands back pingAnswer. An empty
    // optional means the ping went well, and a text is the failure to be told.
    QCoro::Task<std::optional<QString>> pingSecretly(QString key, qint64 userId) override {
        pinged << key + QLatin1Char('/') + QString::number(userId);
        co_return pingAnswer;
    }

    // The key need not belong to an existing conversation, which the "u404" row relies on.
    // Whatever an action tells the member is appended to said instead of being shown.
    ChatHandle handleFor(const QString& key) {
        ChatHandle handle = ChatHandle::outsideChat(key, root.get());
        handle.chat = chat.get();
        handle.say = [this](const QString& text) { said << text; };
        return handle;
    }

    // A serverId of 0 stands for a line the service does not hold yet. Text and time are fixed, so
    // later checks can look for "Lunch?" in what was shared or forwarded.
    static ChatLine line(const QString& id, bool fromMe, qint64 serverId) {
        ChatLine made;
        made.id = id;
        made.fromMe = fromMe;
        made.serverId = serverId;
        made.text = QStringLiteral("Lunch?");
        made.at = Timestamp::fromMillis(1704067200000);
        return made;
    }

    // Works on its own copy of the line and sets no path, so a test that really shares the file
    // has to add one.
    static ChatLine withFile(ChatLine made, const QString& name, const QString& kind = QStringLiteral("file")) {
        ChatAttachment attachment;
        attachment.kind = kind;
        attachment.name = name;
        made.attachment = attachment;
        return made;
    }

    void putLine(const QString& key, const ChatLine& made) { chat->addLine(key, made); }

    // Asks each action its own predicate and keeps the list's order, so comparing the joined
    // labels checks both which entries appear and where they stand.
    static QStringList offered(const ChatHandle& handle, const ChatLine& made) {
        QStringList labels;
        for (const ChatMessageAction& action : advancedMessageActions())
            if (action.offered(handle, made)) labels << action.label;
        return labels;
    }

    bool mayAppear = true;
    // Empty for a ping that succeeds; otherwise the words the member should be told.
    std::optional<QString> pingAnswer;
    QStringList pinged;
    QStringList said;
};

TEST_F(MessageActionsTest, EachLineAndChatIsOfferedItsActionsAndNeverTheVideoEdits) {
    ChatLine notice = line("n", false, 30);
    notice.notice = true;
    ChatLine invitation = line("i", false, 31);
    invitation.editExtras().groupInvite = 4;
    const ChatLine theirSelfieTagged = withFile(line("s", false, 32), "selfie-send-1704067200000.jpg", "image");
    // Has the same name and kind as their selfie, so the different entries for the two come from
    // who sent it.
    const ChatLine ownSelfie = withFile(line("o", true, 33), "selfie-send-1704067200000.jpg", "image");
    // What another person's plain text line gets in a friend chat. Their selfie is held to the
    // same list, which lacks "Save to phone", while other received files have it.
    const QString all = "Reply full screen|Share|Add to thread|Mark as seen|Send a copy of this chat";
    struct Case {
        const char* what;
        QString key;
        ChatLine line;
        QString labels;
    };
    // The rows differ in few things at a time. Server id 0 takes away the reply and the copy;
    // "Mark as seen" appears only on their lines in a friend chat; "Add to message" needs an own
    // line with a server id, and is gone in a group they left. Yourself and "here" offer no
    // threads.
    const std::vector<Case> cases{
        {"a notice", "u5", notice, ""},
        {"an invitation", "u5", invitation, "Reply full screen|Add to thread|Mark as seen|Send a copy of this chat"},
        {"own, not on the service yet", "u5", line("a", true, 0), "Share|Add to thread"},
        {"own in a friend chat", "u5", line("b", true, 40),
         "Reply full screen|Share|Add to message|Add to thread|Send a copy of this chat"},
        {"theirs in a friend chat", "u5", line("c", false, 41), all},
        {"their file", "u5", withFile(line("d", false, 42), "notes.pdf"),
         "Reply full screen|Share|Save to phone|Add to thread|Mark as seen|Send a copy of this chat"},
        {"their selfie", "u5", theirSelfieTagged, all},
        {"own selfie", "u5", ownSelfie,
         "Reply full screen|Share|Save to phone|Add to message|Add to thread|Send a copy of this chat"},
        {"own in a group they write in", "g7", line("e", true, 43), "Reply full screen|Share|Add to message|Add to thread"},
        {"theirs in a group they write in", "g7", line("f", false, 44), "Reply full screen|Share|Add to thread"},
        {"own in a group they left", "g8", line("g", true, 45), "Share|Add to thread"},
        {"own in Yourself", "self", line("h", true, 46), "Reply full screen|Share|Add to message"},
        {"theirs on this device", "here", line("j", false, 47), "Reply full screen|Share"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offered(handleFor(c.key), c.line).join(QLatin1Char('|')), c.labels) << c.what;
    }
    // Tells a changed rule apart from a changed fixture: if this name stopped counting as a
    // selfie, the selfie rows above would no longer test selfies.
    ASSERT_TRUE(theirSelfieTagged.attachment->isSelfie()) << "the fixture's selfie is one";
}

TEST_F(MessageActionsTest, MarkAsSeenPostsTheReadReceiptAndLeavesTheLine) {
    const ChatLine theirs = line("c", false, 41);
    putLine("u5", theirs);
    // Copied from the chat after adding, so the later comparison is with the line as stored and
    // not with the one built here.
    const ChatLine before = chat->conversation("u5")->lines().back();
    // The position is in the full list, before any entry is filtered out: reply, share, save,
    // message and thread take 0 to 4. The label check below stops the test if the order changes,
    // before a different action runs.
    const ChatMessageAction seen = advancedMessageActions()[5];
    ASSERT_EQ(seen.label, "Mark as seen");
    // Drops whatever the setup requested, so the counts below cover the receipts alone.
    service.clearRequests();

    mayAppear = false;
    waitForTask(seen.run(root.get(), handleFor("u5"), theirs));
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty()) << "staying offline to them sends nothing";
    EXPECT_TRUE(said.isEmpty());

    mayAppear = true;
    waitForTask(seen.run(root.get(), handleFor("u5"), theirs));
    const QList<LoggedRequest> posts = service.requestsTo("POST", "/api/messages");
    ASSERT_EQ(posts.size(), 1);
    const std::optional<Json> body = json::parse(posts.front().body);
    ASSERT_TRUE(body);
    // Takes the recipient from "toUserId" and falls back to "to", so either spelling of the field
    // passes.
    EXPECT_EQ(json::integerOr(*body, "toUserId", json::integerOr(*body, "to")), 5);
    // The receipt names the line by its server id, 41, and not by its local id "c".
    EXPECT_TRUE(posts.front().body.contains("BWREAD1 41"));
    EXPECT_EQ(said, QStringList{chat->nameOf(*chat->conversation("u5")).prepend("Marked as seen; ") + " is told."});
    EXPECT_EQ(chat->conversation("u5")->lines().back(), before) << "the line itself is not changed";

    // The third run fails at the service. Exactly one message must still be said, so the failure
    // is neither silent nor announced as a success.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(500));
    said.clear();
    waitForTask(seen.run(root.get(), handleFor("u5"), theirs));
    ASSERT_EQ(said.size(), 1);
    EXPECT_FALSE(said.front().startsWith("Marked as seen")) << "a failure is not reported as done";
}

TEST_F(MessageActionsTest, TheSendOptionsAreOfferedInFriendChatsOnly) {
    const std::vector<ChatSendOption> options = advancedSendOptions();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].label, "Disappearing message");
    EXPECT_TRUE(options[0].needsText);
    EXPECT_EQ(options[1].label, "Check if online");
    EXPECT_FALSE(options[1].needsText);
    // Opens a conversation keyed by the member's own id for the last row: a disappearing message
    // is offered there, but asking whether oneself is online is not.
    chat->conversationWith(me);
    // Each row holds the key, whether the disappearing message is offered and whether the online
    // check is. No conversation is set up here for "u404", and it gets neither.
    const std::vector<std::tuple<QString, bool, bool>> cases{
        {"u5", true, true}, {"g7", false, false}, {"self", false, false}, {"here", false, false},
        {"u404", false, false}, {Conversation::keyFor(me), true, false}};
    for (const auto& [key, disappearing, online] : cases) {
        EXPECT_EQ(options[0].offered(handleFor(key)), disappearing) << key.toStdString();
        EXPECT_EQ(options[1].offered(handleFor(key)), online) << key.toStdString();
    }
}

TEST_F(MessageActionsTest, ADisappearingMessageGoesIntoItsThreadAndNamesTheHours) {
    const ChatSendOption disappearing = advancedSendOptions()[0];
    ChatHandle handle = handleFor("u5");
    bool replyCleared = false;
    handle.clearReply = [&replyCleared] { replyCleared = true; };

    // The composer is still empty, so the run must end in a hint.
    waitForTask(disappearing.run(root.get(), handle));
    EXPECT_EQ(said, QStringList{"Write the message first, then choose Disappearing message."});

    // One hour and 48 hours cover the singular and the plural. The words carry the full stop
    // because they end the sentence that is compared below.
    for (const auto& [hours, words] : {std::pair<qint64, QString>{1, "1 hour."}, {48, "48 hours."}}) {
        chat->updateConversation("u5", [hours](const Conversation& conversation) {
            ConversationChanges changes;
            changes.disappearHours = hours;
            return conversation.copyWith(changes);
        });
        said.clear();
        // The outer spaces check trimming: "  Gone soon " has to arrive as "Gone soon", and the
        // composer has to be empty afterwards.
        handle.composerText->setText(QStringLiteral("  Gone soon "));
        waitForTask(disappearing.run(root.get(), handle));
        EXPECT_TRUE(handle.composerText->text().isEmpty());
        EXPECT_TRUE(replyCleared);
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.front(), "Sent in Disappearing: it self-destructs for both of you after " + words);
        const ChatLine sent = chat->conversation("u5")->lines().back();
        EXPECT_EQ(sent.text, "Gone soon");
        // The thread sets the line apart, while it stays unhidden in the conversation.
        EXPECT_TRUE(sent.threads.contains(ChatThread::disappearing));
        EXPECT_FALSE(sent.hidden);
    }
}

TEST_F(MessageActionsTest, CheckIfOnlinePingsTheFriendAndSaysOnlyAFailure) {
    const ChatSendOption online = advancedSendOptions()[1];
    waitForTask(online.run(root.get(), handleFor("u5")));
    EXPECT_EQ(pinged, QStringList{"u5/5"});
    EXPECT_TRUE(said.isEmpty());
    // With an answer present the text is repeated word for word. The first run had none, so
    // nothing was said.
    pingAnswer = QStringLiteral("They are not reachable now.");
    waitForTask(online.run(root.get(), handleFor("u5")));
    EXPECT_EQ(said, QStringList{"They are not reachable now."});
}

TEST_F(MessageActionsTest, NamesFromSendersAreWrittenAsPlainFileNames) {
    // Pairs of the file name the share sheet was given and the text that went with it.
    std::vector<std::pair<QString, QString>> shared;
    ScopedRestore<ShareSheet::Hooks> sheet(ShareSheet::hooks);
    // Replaces the share sheet. It notes the name of each file, and for a share without files it
    // adds one entry with no name, so a text-only share can also be counted as one.
    ShareSheet::hooks.backend = [&shared](std::vector<SharedFile> files, QString text) -> QCoro::Task<> {
        for (const SharedFile& file : files) shared.emplace_back(QFileInfo(file.path).fileName(), text);
        if (files.empty()) shared.emplace_back(QString(), text);
        co_return;
    };
    // A real file is needed to share from. Its name, kept.bin, matches none of the expected names,
    // so a match must come from the attachment's name and not from the path.
    const QString source = folder.filePath(QStringLiteral("kept.bin"));
    QFile made(source);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("bytes");
    made.close();
    struct Case {
        QString name;
        QString plain;
    };
    // Only the part after the last separator survives: "notes/../../x.txt" becomes "x.txt". "../"
    // has nothing after it and falls back to "file".
    const std::vector<Case> cases{
        {"../../evil.sh", "evil.sh"}, {"/etc/passwd", "passwd"}, {"notes/../../x.txt", "x.txt"}, {"../", "file"},
        {"report.pdf", "report.pdf"}};
    for (const Case& c : cases) {
        ChatLine sent = withFile(line("f", false, 50), c.name);
        ChatAttachment attachment = *sent.attachment;
        attachment.path = source;
        sent.attachment = attachment;
        shared.clear();
        said.clear();
        waitForTask(shareLineOut(root.get(), handleFor("u5"), sent));
        // Stops here if nothing was shared, since front() on an empty vector is undefined; the
        // messages said so far help explain the failure.
        ASSERT_EQ(shared.size(), 1u) << c.name.toStdString() << " " << said.join(" ").toStdString();
        EXPECT_EQ(shared.front().first, c.plain) << c.name.toStdString();
        // Saving audio follows the same naming rule as sharing, so each name is tried on both
        // paths.
        EXPECT_EQ(savedAudioName(withFile(line("a", true, 51), c.name, "audio")), c.plain) << c.name.toStdString();
    }
    ChatLine voice = line("v", true, 52);
    // With no attachment to take a name from, the line's time in milliseconds makes it, down to
    // the final 123.
    voice.at = Timestamp::fromMillis(1704067200123);
    EXPECT_EQ(savedAudioName(voice), "Velto voice note 1704067200123.m4a");

    // A place has no file, so its text goes out followed by a link on the next line. Server id 0
    // shows that sharing does not wait for the service.
    ChatLine place = line("p", false, 0);
    ChatLocation location;
    location.latitude = 51.5;
    location.longitude = -0.12;
    place.location = location;
    shared.clear();
    waitForTask(shareLineOut(root.get(), handleFor("u5"), place));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(shared.front().second.startsWith("Lunch?\nhttps://")) << shared.front().second.toStdString();
    // Spaces alone count as no text, and there is no file or place either, so the member is told
    // instead.
    ChatLine empty = line("e", false, 0);
    empty.text = QStringLiteral("   ");
    waitForTask(shareLineOut(root.get(), handleFor("u5"), empty));
    EXPECT_EQ(said.back(), "There is nothing in it to share.");
}

TEST_F(MessageActionsTest, SendACopyFromThisMessageOnGoesToThePickedViewer) {
    ScopedRestore<ChatPicker::Hooks> picker(ChatPicker::hooks);
    ScopedRestore<VeltoChat::Hooks> engineHooks(VeltoChat::hooks);
    // User 6 is Bo and everyone else Anna, which is why the copy of the chat with user 5 is
    // expected to be named after Anna.
    VeltoChat::hooks.labelOf = [](qint64 userId) { return userId == 6 ? QStringLiteral("Bo") : QStringLiteral("Anna"); };
    ChatPicker::hooks.friends = [] {
        VeltoFriend bo;
        bo.userId = 6;
        bo.displayName = QStringLiteral("Bo");
        return QList<VeltoFriend>{bo};
    };
    chat->updateConversation("u5", [](const Conversation& conversation) {
        ConversationChanges changes;
        // The chosen line is 41, with 40 before it and 42 after it, so "From this message on"
        // starts in the middle of the chat.
        changes.lines = ChatLines(std::vector<ChatLine>{line("old", false, 40), line("c", false, 41), line("d", true, 42)});
        changes.historyDone = true;
        return conversation.copyWith(changes);
    });
    // Last of the seven entries when counted in the full list; the label is checked for the same
    // reason as with "Mark as seen".
    const ChatMessageAction copy = advancedMessageActions()[6];
    ASSERT_EQ(copy.label, "Send a copy of this chat");
    bool done = false;
    // Started without waiting, because the action pauses for clicks that come further down. The
    // lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, whereas captures would go with the temporary lambda at the first
    // suspension.
    startTask("copy", [](bool* done, ChatMessageAction action, QWidget* context, ChatHandle handle, ChatLine line) -> QCoro::Task<> {
        co_await action.run(context, handle, line);
        *done = true;
    }(&done, copy, root.get(), handleFor("u5"), line("c", false, 41)));
    ScreenProbe probe(root.get());
    // Waits for the label before clicking, as each step of the dialog may appear only after more
    // events have run. A wait that fails skips the click.
    const auto press = [&](const QString& label) {
        return probe.waitFor([&] { return probe.find(label) != nullptr; }) && probe.click(label);
    };
    ASSERT_TRUE(press("From this message on")) << probe.describe().toStdString();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Share from this message on with…"); })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Bo", QAccessible::CheckBox) != nullptr; }));
    ASSERT_TRUE(probe.click("Bo", QAccessible::CheckBox));
    // Ticking Bo may finish the task or bring up a Share button, so either ends the wait. The
    // button is clicked only while the task is still running.
    if (probe.waitFor([&] { return done || probe.find("Share", QAccessible::Button) != nullptr; }) && !done) {
        ASSERT_TRUE(probe.click("Share", QAccessible::Button)) << probe.describe().toStdString();
    }
    ASSERT_TRUE(probe.waitFor([&] { return done; }, std::chrono::seconds(20)))
        << said.join("|").toStdString() << probe.describe().toStdString();
    EXPECT_EQ(said, QStringList{"Bo has a copy of this conversation as it is now."});
    // The copy arrives as a file in the chat with Bo, so the last line of "u6" must carry the
    // attachment.
    const Conversation* viewer = chat->conversation("u6");
    ASSERT_TRUE(viewer);
    ASSERT_FALSE(viewer->lines().empty());
    const ChatLine sent = viewer->lines().back();
    ASSERT_TRUE(sent.attachment);
    EXPECT_EQ(sent.attachment->name, "Anna - Velto Chat.veltochat");
}

TEST_F(MessageActionsTest, ForwardingSendsOneCopyToEachPickedChatAndCountsThem) {
    ScopedRestore<ChatPicker::Hooks> picker(ChatPicker::hooks);
    ScopedRestore<VeltoChat::Hooks> engineHooks(VeltoChat::hooks);
    VeltoChat::hooks.labelOf = [](qint64 userId) { return userId == 6 ? QStringLiteral("Bo") : QStringLiteral("Cy"); };
    ChatPicker::hooks.friends = [] {
        QList<VeltoFriend> list;
        for (const auto& [id, name] : {std::pair<qint64, const char*>{6, "Bo"}, {8, "Cy"}}) {
            VeltoFriend one;
            one.userId = id;
            one.displayName = QString::fromUtf8(name);
            list << one;
        }
        return list;
    };
    // Nothing clicks a picker here, so this wait can end only if their selfie is refused before
    // anyone has to be picked.
    waitForTask(forwardLine(root.get(), handleFor("u5"), withFile(line("s", false, 32), "selfie-send-1.jpg", "image")));
    EXPECT_EQ(said, QStringList{"Their selfie cannot be forwarded."});
    said.clear();

    bool done = false;
    // The same pattern as for the copy: a captureless coroutine with its values passed in, running
    // while the probe works the picker.
    startTask("forward", [](bool* done, QWidget* context, ChatHandle handle, ChatLine line) -> QCoro::Task<> {
        co_await forwardLine(context, handle, line);
        *done = true;
    }(&done, root.get(), handleFor("u5"), line("c", false, 41)));
    ScreenProbe probe(root.get());
    // Both friends are ticked before Forward is pressed, so a single run has two targets to count.
    for (const char* name : {"Bo", "Cy"}) {
        ASSERT_TRUE(probe.waitFor([&] { return probe.find(name, QAccessible::CheckBox) != nullptr; })) << probe.describe().toStdString();
        ASSERT_TRUE(probe.click(name, QAccessible::CheckBox));
    }
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Forward", QAccessible::Button) != nullptr; })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Forward", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }, std::chrono::seconds(20))) << said.join("|").toStdString();
    EXPECT_EQ(said, (QStringList{"Forwarding…", "Forwarded to 2 chats."}));
    // Neither chat is opened by this fixture's constructor, so each is checked to exist before its
    // last line is read.
    for (const QString key : {"u6", "u8"}) {
        ASSERT_TRUE(chat->conversation(key)) << key.toStdString();
        EXPECT_EQ(chat->conversation(key)->lines().back().text, "Lunch?") << key.toStdString();
    }
}

}  // namespace
}  // namespace velto::testing
