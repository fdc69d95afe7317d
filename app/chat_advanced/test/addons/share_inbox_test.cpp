// The share inbox against the test service: what is offered from texts and files, that items
// stay on the service until the member answers the sheet, and a chat destination opening that
// chat with the words in its composer and the files in the attach flow.
#include "chat_advanced/src/addons/share_inbox.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "platform/src/app_folders.h"
#include "routes/feature_routes.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/friendly_error.h"
#include "zavevid/src/velto_zavevid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace velto::testing {
namespace {

// Encodes a 64 by 48 picture in memory and returns real PNG bytes, so the tests can store an image
// that decodes without reading a file from disk.
QByteArray pngBytes() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts a real ShareInbox, the real share sheet and a real chat page around the test service. The
// friends list holds just Ann, user 5, and the chat route builds a ChatPageView, so a test can
// follow an item from the service through the sheet and the picker into the composer.
class ShareInboxTest : public ChatPageTest {
protected:
    // The ScopedRestore members below are built before this body runs, so they take hold of the
    // hooks before the assignments here change them.
    ShareInboxTest() : api(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)) {
        ChatPicker::hooks.friends = [] {
            VeltoFriend ann;
            ann.userId = 5;
            ann.displayName = QStringLiteral("Ann");
            return QList<VeltoFriend>{ann};
        };
        VeltoChat::hooks.labelOf = [](qint64 userId) { return userId == 5 ? QStringLiteral("Ann") : QString(); };
        VeltoShareIn::installSendShared();
        RouteRegistry::add(appRoutes::chat, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
            VeltoChatPage page;
            // The route carries the chat as a key: "u5" loses its first character and "5" becomes
            // user 5. A missing or unreadable key gives 0.
            page.userId = settings.arguments.toMap().value(QStringLiteral("key")).toString().mid(1).toLongLong();
            return new ChatPageView(page, parent);
        });
    }

    // Builds a fresh inbox with the same token each time. Nothing carries over from one call to
    // the next except what the service still holds, which lets a second call play the next run of
    // the app.
    std::unique_ptr<ShareInbox> inbox() {
        return std::make_unique<ShareInbox>(api, [] { return QStringLiteral("token-7"); }, [](QString text, std::vector<PickedFile> files) {
            return VeltoShareIn::offer(QStringLiteral("Sent from your iPhone"),
                                       QStringLiteral("Pick where it goes. Closing this lets it go."), text, files);
        });
    }

    // Counts straight in the service's store and not over the API, so asking adds nothing to the
    // request log that some tests count. Zero can mean emptied or nothing stored yet, so it proves
    // a deletion only after items were put in.
    qsizetype waitingOnService() const {
        // store() is called on a non-const service, while this method is const; the cast bridges
        // the two and the store is only read here.
        TestService& kept = const_cast<TestService&>(service);
        const Json& mine = kept.store("share_inbox")["7"]["items"];
        return mine.is_array() ? qsizetype(mine.size()) : 0;
    }

    // Waits for the title that inbox() hands to the sheet and returns false if it does not come up
    // in time. The title must stay the same in both places.
    bool sheetShown() {
        ScreenProbe probe(root.get());
        return probe.waitFor([&] { return probe.shows("Sent from your iPhone"); });
    }

    ApiClient api;
    RouteRegistry::Scope routes;
    ScopedRestore<ChatPicker::Hooks> picker{ChatPicker::hooks};
    ScopedRestore<VeltoChat::Hooks> chatHooks{VeltoChat::hooks};
    ScopedRestore<VeltoShareIn::Hooks> shareIn{VeltoShareIn::hooks};
};

// Two of the five entries survive: "junk" is not an object, "4" is text and 5.5 is not whole,
// which leaves 3 and 6. Entry 6 also shows the defaults, "file" for a missing name and an empty
// type. An answer with no item list at all gives an empty result.
TEST(ShareInboxItems, SkipsEntriesWithoutAWholeNumberId) {
    const Json answer = Json::parse(R"({"items": [{"id": 3, "name": "a.txt", "mime": "text/plain", "size": 4},
        "junk", {"id": "4"}, {"id": 5.5}, {"id": 6}]})");
    const std::vector<ShareInboxItem> items = shareInboxItemsOf(answer);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 3);
    EXPECT_EQ(items[0].name, "a.txt");
    EXPECT_EQ(items[1].id, 6);
    EXPECT_EQ(items[1].name, "file");
    EXPECT_EQ(items[1].mime, "");
    EXPECT_TRUE(shareInboxItemsOf(Json::object()).empty());
}

TEST_F(ShareInboxTest, ItemsStayUntilTheSheetIsAnsweredAndAChatGetsTheWordsAndTheFiles) {
    // The type carries a charset and the text has spaces around it. It still counts as words, and
    // the composer ends up with the trimmed "hello".
    putInShareInbox(service, me, "note.txt", "text/plain; charset=utf-8", "  hello  ");
    // Plain text of 4001 characters is not put among the words: it arrives as the attachment
    // long.txt, which the pending list at the end confirms.
    putInShareInbox(service, me, "long.txt", "text/plain", QByteArray(4001, 'x'));
    // The name tries to climb out of its folder; what reaches the composer is the last part,
    // "evil.png".
    putInShareInbox(service, me, "../../evil.png", "image/png", pngBytes());

    // The app ends while the sheet is open: nothing is deleted.
    auto first = inbox();
    // Started and not waited for, because check() stays unfinished while the sheet is open.
    // Waiting here would block before the test could answer it.
    startTask("check", first->check());
    ASSERT_TRUE(sheetShown());
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows("Pick where it goes. Closing this lets it go."));
    for (const char* row : {"Yourself", "Yourself: On This Device", "A chat"}) EXPECT_TRUE(probe.shows(row)) << row;
    EXPECT_FALSE(probe.shows("A post to your friends")) << "no post composer here";
    startTask("second check", first->check());
    settle();
    EXPECT_EQ(service.requestsTo("GET", "/api/share-inbox").size(), 1) << "no second check while the sheet is open";
    // The inbox has to go before Escape is pressed. With the inbox alive, Escape is an answer and
    // lets the items go; with it gone, nobody is left to delete them, and the three items stay.
    first.reset();
    probe.press(Qt::Key_Escape);
    settle();
    EXPECT_EQ(waitingOnService(), 3);

    // The next check offers them again; "A chat" and Ann take them.
    auto second = inbox();
    startTask("check", second->check());
    ASSERT_TRUE(sheetShown());
    ASSERT_TRUE(probe.click("A chat"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Ann", QAccessible::CheckBox) != nullptr; }));
    ASSERT_TRUE(probe.click("Ann", QAccessible::CheckBox));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Attach 2 files as an album?"); }));
    // The items leave the service as soon as the chat has taken them. The attach dialog is still
    // open at this point, so deletion does not wait for "Attach".
    EXPECT_TRUE(probe.waitFor([&] { return waitingOnService() == 0; })) << "answered: they go from the service";

    ChatPageView* shown = nullptr;
    for (ChatPageView* view : root->findChildren<ChatPageView*>()) shown = view;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->state().key, "u5");
    EXPECT_EQ(shown->state().composerText->text(), "hello");
    ASSERT_TRUE(probe.click("Attach", QAccessible::Button));
    // Files enter the pending list after the dialog is confirmed, so this waits for both before
    // looking at their names. They keep the order in which they were put in the inbox.
    ASSERT_TRUE(probe.waitFor([&] { return shown->state().composer->pending().size() == 2; }));
    EXPECT_EQ(shown->state().composer->pending()[0].name, "long.txt");
    EXPECT_EQ(shown->state().composer->pending()[1].name, "evil.png");
}

// Covers the two ways an item can miss its destination, a refused send and a file that could not
// be stored locally. In both cases the item must outlive the check, while anything that did go is
// removed.
TEST_F(ShareInboxTest, ItemsOfAFailedSendAndFilesThatCouldNotBeKeptStayOnTheService) {
    putInShareInbox(service, me, "first.png", "image/png", pngBytes());
    putInShareInbox(service, me, "second.png", "image/png", pngBytes());
    // The fault has no times() limit, so it holds for both pictures and stays in force until
    // clearFaults().
    service.injectFault("POST", "/api/messages", ServiceFault::answer(500));
    ScreenProbe probe(root.get());

    // "Yourself" with the upload refused: the member is told, and both pictures stay.
    auto refused = inbox();
    startTask("check", refused->check());
    ASSERT_TRUE(sheetShown());
    ASSERT_TRUE(probe.click("Yourself"));
    // The count below means something only after the check has ended. While it is still running,
    // two items could just mean that the deletion has not happened yet.
    ASSERT_TRUE(probe.waitFor([&] { return !refused->checking(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(NotificationBar::showing("Not shared: " + friendly_error::serverProblem))
        << NotificationBar::lastLoggedText().toStdString();
    EXPECT_EQ(waitingOnService(), 2);
    // The count alone would not tell a kept item from a refused deletion, so the request log is
    // also asked whether one was tried.
    EXPECT_TRUE(service.requestsTo("DELETE", "/api/share-inbox/1").empty());

    // The next check offers them again; once they went, they are gone from the service.
    service.clearFaults();
    auto working = inbox();
    startTask("check", working->check());
    ASSERT_TRUE(sheetShown());
    ASSERT_TRUE(probe.click("Yourself"));
    ASSERT_TRUE(probe.waitFor([&] { return waitingOnService() == 0; }, std::chrono::seconds(20)));

    // A file that cannot be kept on this device (something else holds its folder's place) stays;
    // the words beside it are offered and go.
    const qint64 blocked = putInShareInbox(service, me, "blocked.png", "image/png", pngBytes());
    putInShareInbox(service, me, "note.txt", "text/plain", "hello");
    // The file for an item with id 3 would belong under shared/3. A plain file of that name makes
    // it impossible to create the folder.
    QFile holder(QDir(AppFolders::temporaryChild(QStringLiteral("shared"))).filePath(QString::number(blocked)));
    // Clears a folder that may already have this name, since a directory cannot be opened for
    // writing as a file.
    QDir(holder.fileName()).removeRecursively();
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly));
    holder.close();
    QString offered;
    std::vector<PickedFile> offeredFiles;
    // This inbox gets a recording callback in place of the sheet. It answers at once with an empty
    // ShareMisses, meaning that nothing was missed, so the check can be waited for directly.
    ShareInbox partial(api, [] { return QStringLiteral("token-7"); },
                       [&](QString text, std::vector<PickedFile> files) -> QCoro::Task<std::optional<ShareMisses>> {
                           offered = text;
                           offeredFiles = files;
                           co_return ShareMisses{};
                       });
    waitForTask(partial.check());
    holder.remove();
    EXPECT_EQ(offered, "hello");
    EXPECT_TRUE(offeredFiles.empty());
    // Two items went in and one is left. Its id shows that the words were deleted and the blocked
    // picture was kept, not the other way round.
    ASSERT_EQ(waitingOnService(), 1);
    EXPECT_EQ(json::integerOr(service.store("share_inbox")["7"]["items"][0], "id"), blocked);

    // With no words beside it, nothing is offered and it still stays.
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly));
    holder.close();
    ShareInbox nothing(api, [] { return QStringLiteral("token-7"); },
                       [&](QString, std::vector<PickedFile>) -> QCoro::Task<std::optional<ShareMisses>> {
                           // Reaching this callback is itself the failure: with the one file
                           // blocked and no words, there is nothing to put on a sheet.
                           ADD_FAILURE() << "nothing to offer";
                           co_return ShareMisses{};
                       });
    waitForTask(nothing.check());
    holder.remove();
    EXPECT_EQ(waitingOnService(), 1);
}

// Both cases use the name "file", which has no extension. The dialog therefore cannot take its
// wording from the name: the PNG must be announced as a photo and the PDF as a file.
TEST_F(ShareInboxTest, ASharedFileKeepsItsTypeOnItsWayToTheChat) {
    struct Case {
        const char* name;
        const char* mime;
        QByteArray bytes;
        const char* dialog;
    };
    const Case cases[] = {
        {"file", "image/png", pngBytes(), "Attach this photo?"},
        {"file", "application/pdf", "%PDF-1.4", "Attach file?"},
    };
    ScreenProbe probe(root.get());
    for (const Case& c : cases) {
        putInShareInbox(service, me, c.name, c.mime, c.bytes);
        auto sharing = inbox();
        startTask("check", sharing->check());
        ASSERT_TRUE(sheetShown()) << c.mime;
        ASSERT_TRUE(probe.click("A chat"));
        ASSERT_TRUE(probe.waitFor([&] { return probe.find("Ann", QAccessible::CheckBox) != nullptr; }));
        ASSERT_TRUE(probe.click("Ann", QAccessible::CheckBox));
        EXPECT_TRUE(probe.waitFor([&] { return probe.shows(c.dialog); })) << c.mime;
        probe.press(Qt::Key_Escape);
        // The inbox is destroyed at the end of the round, so its check has to be over by then, and
        // the service must be empty or the next sheet would also offer this item.
        ASSERT_TRUE(probe.waitFor([&] { return waitingOnService() == 0 && !sharing->checking(); }));
        // Takes the opened chat page away, so that the next round starts from the first page and
        // finds its own sheet and dialog.
        root->popUntilFirst();
        settle();
    }
}

TEST_F(ShareInboxTest, AfterAColdStartTheChatPickerNamesTheKeptFriends) {
    // The friends list an earlier run kept, not read yet in this process (it is read once per
    // process); the picker reads it as the app's wiring does.
    if (VeltoZavevid::instance().restored()) GTEST_SKIP() << "an earlier test of this process read the friends list";
    QFile kept(QDir(AppFolders::support()).filePath(VeltoZavevid::kFileName));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Bea, user 9, is not in the fixture's friends list, so a row with her name can only come from
    // this file. It has to be written before the first read.
    kept.write(R"({"zavevid": [{"userId": 9, "displayName": "Bea", "mutual": true}]})");
    kept.close();
    ChatPicker::hooks.friends = [] { return VeltoZavevid::instance().zavevid(); };
    putInShareInbox(service, me, "note.txt", "text/plain", "hi");
    auto sharing = inbox();
    startTask("check", sharing->check());
    ASSERT_TRUE(sheetShown());
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("A chat"));
    EXPECT_TRUE(probe.waitFor([&] { return probe.find("Bea", QAccessible::CheckBox) != nullptr; }));
    probe.press(Qt::Key_Escape);
    kept.remove();
}

// The counterpart to the interrupted check: here the inbox is alive when the sheet is closed, so
// closing counts as an answer and the item is deleted.
TEST_F(ShareInboxTest, AClosedSheetLetsThemGoAndOnlyBlankWordsOfferNothing) {
    putInShareInbox(service, me, "blank.txt", "text/plain", "   ");
    auto quiet = inbox();
    // Can be waited for directly, because three spaces trim down to nothing and no sheet opens
    // that would need an answer.
    waitForTask(quiet->check());
    EXPECT_EQ(waitingOnService(), 0) << "blank words are deleted and nothing is offered";

    putInShareInbox(service, me, "note.txt", "text/plain", "hi");
    auto closing = inbox();
    startTask("check", closing->check());
    ASSERT_TRUE(sheetShown());
    ScreenProbe(root.get()).press(Qt::Key_Escape);
    ASSERT_TRUE(ScreenProbe(root.get()).waitFor([&] { return waitingOnService() == 0; }));
}

TEST_F(ShareInboxTest, AMissingItemIsDroppedAndAnyOtherFailureKeepsThemAll) {
    const qint64 gone = putInShareInbox(service, me, "gone.txt", "text/plain", "gone");
    putInShareInbox(service, me, "kept.txt", "text/plain", "kept");
    // Fails the first item's download once with a 500. The second item could be read, yet the
    // check ends without a sheet and both stay, so nothing is offered from a half-read inbox.
    service.injectFault("GET", "/api/share-inbox/" + QString::number(gone), ServiceFault::answer(500).times(1));
    DebugLineCapture lines;
    auto failing = inbox();
    waitForTask(failing->check());
    EXPECT_EQ(waitingOnService(), 2);
    EXPECT_TRUE(lines.contains("share inbox: "));

    // The same request now answers 404, which concerns this item alone. The check goes on with
    // "kept", and after Escape both entries are gone, the missing one included.
    service.injectFault("GET", "/api/share-inbox/" + QString::number(gone), ServiceFault::answer(404).times(1));
    auto missing = inbox();
    startTask("check", missing->check());
    ASSERT_TRUE(sheetShown());
    ScreenProbe probe(root.get());
    ScreenProbe(root.get()).press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return waitingOnService() == 0; }));
    // A dropped item is logged with its id, as in "share inbox 1: ", while a failed check is
    // logged without one.
    EXPECT_TRUE(lines.contains("share inbox " + QString::number(gone) + ": "));
}

TEST_F(ShareInboxTest, TheFirstCheckWaitsForATokenAndAReturnToTheFrontChecksAgain) {
    putInShareInbox(service, me, "note.txt", "text/plain", "hi");
    QString token;
    int offers = 0;
    // The token is captured by reference, so a value assigned later in the test is seen the next
    // time the inbox asks for it.
    ShareInbox watching(api, [&] { return token; }, [&](QString text, std::vector<PickedFile>) -> QCoro::Task<std::optional<ShareMisses>> {
        EXPECT_EQ(text, "hi");
        ++offers;
        co_return std::nullopt;  // unanswered: the note stays for the next check
    });
    AppLifecycle lifecycle;
    watching.start(lifecycle, [] () -> QCoro::Task<> { co_return; });
    // Stops one second short of five minutes with no token. The token then appears and the last
    // second is enough for the check to find it, so the wait includes the 300-second mark.
    time.advance(std::chrono::seconds(299));
    token = QStringLiteral("token-7");
    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(ScreenProbe(root.get()).waitFor([&] { return offers == 1; }));

    // The second inbox must start without a token. The first one is still alive, but it listens to
    // its own lifecycle and left the note on the service by answering nullopt.
    token.clear();
    ShareInbox late(api, [&] { return token; }, [&](QString, std::vector<PickedFile>) -> QCoro::Task<std::optional<ShareMisses>> {
        ++offers;
        co_return ShareMisses{};
    });
    AppLifecycle lateLifecycle;
    late.start(lateLifecycle, [] () -> QCoro::Task<> { co_return; });
    time.advance(std::chrono::seconds(301));
    settle();
    EXPECT_EQ(offers, 1) << "five minutes without a token: the first check gives up";
    token = QStringLiteral("token-7");
    // Going through hidden first makes the resumed state a real return to the front. That starts a
    // check even though the first one gave up, and this time the offer is answered, so the note
    // goes.
    lateLifecycle.setState(AppLifecycleState::hidden);
    lateLifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(ScreenProbe(root.get()).waitFor([&] { return offers == 2; }));
    ASSERT_TRUE(ScreenProbe(root.get()).waitFor([&] { return waitingOnService() == 0; }));
}

}  // namespace
}  // namespace velto::testing
