// "Edit video" and "Quick edit": offered only on the member's own video lines in the own-devices chat whose file
// is here, and an edited copy going into that chat as a new video under its edited name.
#include "chat_advanced/src/addons/message_actions.h"
#include "chat_advanced/src/addons/uploads.h"
#include "chat_advanced/src/addons/video_edit_actions.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"

#include <QFile>
#include <QTest>

namespace velto::testing {
namespace {

class VideoEditActionsTest : public ChatPageTest {
protected:
    VideoEditActionsTest() {
        Uploads::of(root.get());
        VideoEditActions::hooks.editVideo = [this](QWidget*, QString path) -> QCoro::Task<std::optional<QString>> {
            // The value of edited is read when the editor runs, so a test has to set it before it
            // starts an action.
            opened << path;
            co_return edited;
        };
        VideoEditActions::hooks.editVideoAdvanced = [this](QWidget*, QString path) -> QCoro::Task<std::optional<QString>> {
            // The prefix tells the two editors apart in the shared list, so a test can see which
            // one opened and in what order.
            opened << QStringLiteral("advanced ") + path;
            co_return edited;
        };
    }

    // Gives a handle for a chat with no page open. Messages to the member land in said, where a
    // test can wait for them.
    ChatHandle outside(const QString& key) {
        ChatHandle handle = ChatHandle::outsideChat(key, root.get());
        handle.chat = chat.get();
        handle.say = [this](const QString& text) { said << text; };
        return handle;
    }

    // Writes 2048 filler bytes, not a playable video. That is enough here because the editors are
    // replaced and the offer needs a file that exists.
    QString file(const QString& name) {
        const QString path = folder.filePath(name);
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(QByteArray(2048, 'v'));
        return path;
    }

    // By default an own video that qualifies for editing; the arguments change one condition at a
    // time. The attachment's name stays "clip.mov" whatever the path is.
    ChatLine videoLine(const QString& path, bool fromMe = true, const QString& kind = QStringLiteral("video")) {
        ChatLine line;
        line.id = QStringLiteral("l1");
        line.fromMe = fromMe;
        ChatAttachment attachment;
        attachment.kind = kind;
        attachment.name = QStringLiteral("clip.mov");
        attachment.path = path;
        line.attachment = attachment;
        return line;
    }

    ScopedRestore<VideoEditActions::Hooks> scope{VideoEditActions::hooks};
    QStringList opened;
    QStringList said;
    // Empty until a test sets it, and both editors return it.
    std::optional<QString> edited;
};

TEST_F(VideoEditActionsTest, OfferedOnlyOnOwnVideosOfTheOwnDevicesChatThatAreHere) {
    const QString here = file("clip.mov");
    struct Case {
        const char* what;
        QString key;
        ChatLine line;
        bool offered;
    };
    // The same qualifying line with just the notice flag set, so a refusal can only come from that
    // flag.
    ChatLine notice = videoLine(here);
    notice.notice = true;
    // The first row qualifies and the others differ from it in a single point, so a failing row
    // names the condition that broke. The path of gone.mov is one that was not written.
    const std::vector<Case> cases{
        {"own video here", "self", videoLine(here), true},
        {"in a friend chat", "u5", videoLine(here), false},
        {"their video", "self", videoLine(here, false), false},
        {"a picture", "self", videoLine(here, true, "image"), false},
        {"not on this device", "self", videoLine(folder.filePath("gone.mov")), false},
        {"a notice", "self", notice, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canEditVideo(outside(c.key), c.line), c.offered) << c.what;
        EXPECT_EQ(canEditVideoAdvanced(outside(c.key), c.line), c.offered) << c.what;
    }

    // Emptying one hook at a time shows that the two offers are independent: the advanced action
    // remains while its own editor is set.
    VideoEditActions::hooks.editVideo = {};
    EXPECT_FALSE(canEditVideo(outside("self"), videoLine(here))) << "no editor, no offer";
    EXPECT_TRUE(canEditVideoAdvanced(outside("self"), videoLine(here))) << "each action follows its own editor";
    VideoEditActions::hooks.editVideoAdvanced = {};
    EXPECT_FALSE(canEditVideoAdvanced(outside("self"), videoLine(here)));
}

TEST_F(VideoEditActionsTest, AnEditedCopyIsSentAsANewVideoAndAnUnchangedOneIsNot) {
    const QString source = file("clip.mov");
    // Uses the key the chat itself gives for Yourself, so the copy is sent into the conversation
    // the actions are meant for.
    const ChatHandle self = outside(chat->yourself().key());
    const std::vector<ChatMessageAction> actions = selfVideoEditActions();
    ASSERT_EQ(actions.size(), 2u);
    const ChatMessageAction& advanced = actions[0];
    EXPECT_EQ(advanced.label, "Edit video");
    EXPECT_EQ(advanced.subtitle, "The advanced editor: a timeline, sounds and photos");
    const ChatMessageAction& quick = actions[1];
    EXPECT_EQ(quick.label, "Quick edit");
    EXPECT_EQ(quick.subtitle, "Trim, mute, words and captions");

    // An editor that returns the path it was given means nothing was changed, so neither action
    // may send a message.
    edited = source;
    waitForTask(quick.run(root.get(), self, videoLine(source)));
    waitForTask(advanced.run(root.get(), self, videoLine(source)));
    // Quick edit ran first although it is second in the menu, so its plain path comes first.
    EXPECT_EQ(opened, (QStringList{source, "advanced " + source}));
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty()) << "unchanged: nothing is sent";

    // A path other than the source counts as an edited copy, and this one must be uploaded.
    edited = file("edited.mp4");
    startTask("quick edit", quick.run(root.get(), self, videoLine(source)));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return said.contains("Sent to Yourself as a new video."); }, std::chrono::seconds(20)))
        << said.join("|").toStdString();
    const QList<LoggedRequest> posts = service.requestsTo("POST", "/api/messages");
    // Exactly one post: the two unchanged runs before it added nothing and the edited one is sent
    // once.
    ASSERT_EQ(posts.size(), 1);

    // The stem comes from the old name and the extension from the edited file, so clip.mov with
    // x.mp4 gives "clip (edited).mp4". Without an extension it is .mp4, a leading dot belongs to
    // the name, and a blank stem becomes "Video".
    EXPECT_EQ(editedVideoName("clip.mov", "/t/x.mp4"), "clip (edited).mp4");
    EXPECT_EQ(editedVideoName(".hidden", "/t/x"), ".hidden (edited).mp4");
    EXPECT_EQ(editedVideoName(" .mov", "/t/x.webm"), "Video (edited).webm");
}

// The member's own video in Yourself, through the page's real message menu with the add-ons'
// actions installed: "Quick edit" opens the editor on its file and the edited copy goes out.
TEST_F(VideoEditActionsTest, QuickEditFromTheMessageMenuSendsTheEditedCopy) {
    // Put in place before the page opens, so its message menu has the add-ons' actions to show.
    VeltoChatExtensions::hooks.messageActions = advancedMessageActions();
    const QString source = file("clip.mov");
    ChatLine line = videoLine(source);
    line.serverId = 81;
    chat->addLine(chat->yourself().key(), line);
    VeltoChatPage yourself;
    yourself.yourself = true;
    ChatPageView* view = openPage(yourself);
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<ChatLineList*>();
    ASSERT_NE(list, nullptr);
    ScreenProbe probe(root.get());
    // The row is negative until the list has taken in the line, and the index built below needs a
    // real one.
    ASSERT_TRUE(probe.waitFor([&] { return list->lines().rowOfLine(line.id) >= 0; }));
    list->view().setFocus();
    // The Menu key acts on the current row of the focused view, so both focus and current row are
    // set before it is pressed.
    list->view().setCurrentIndex(list->view().model()->index(list->lines().rowOfLine(line.id), 0));
    QTest::keyClick(&list->view(), Qt::Key_Menu);
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(QStringLiteral("Quick edit")) != nullptr; })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.find(QStringLiteral("Edit video")));

    edited = file("edited.mp4");
    ASSERT_TRUE(probe.click(QStringLiteral("Quick edit"))) << probe.describe().toStdString();
    // On a real page the message goes to the notification bar, not to said, because this handle
    // comes from the page and not from outside().
    ASSERT_TRUE(probe.waitFor([] { return NotificationBar::showing(QStringLiteral("Sent to Yourself as a new video.")); },
                              std::chrono::seconds(60)));
    // The single entry has no "advanced " prefix, so the menu item opened the simple editor, once,
    // on the line's own file.
    EXPECT_EQ(opened, QStringList{source});
    EXPECT_EQ(service.requestsTo("POST", "/api/messages").size(), 1);
}

}  // namespace
}  // namespace velto::testing
