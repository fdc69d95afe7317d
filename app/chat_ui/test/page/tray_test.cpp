// The send-more tray: which tiles it lists in which section for the caller and the chat, how
// the tiles share a row, and that choosing a tile closes the sheet before its action runs.
#include "chat_page_fixture.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "chat_ui/src/page/tray/chat_tray_sheet.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

namespace velto::testing {
namespace {

using Listed = std::vector<std::pair<QString, QString>>;  // section, label

// Reduces the tray to its section and label pairs in tray order, so one comparison catches a
// missing tile, an extra one, a wrong section and a wrong order.
Listed listed(const std::vector<ChatTrayItem>& items) {
    Listed out;
    for (const ChatTrayItem& item : items) out.emplace_back(item.section(), item.label);
    return out;
}

// The action does nothing, because the tests using these options look at where a tile is listed or
// whether it refuses, not at what it does.
ChatSendOption option(const QString& label, bool needsText = false) {
    ChatSendOption made{"bolt", label, needsText};
    made.run = [](QWidget*, const ChatHandle&) -> QCoro::Task<> { co_return; };
    return made;
}

ChatComposerTool tool(const QString& label, bool firstInTray, bool mode, bool beforePickers = false) {
    // The hint differs from the label, so a tile that listed its hint ("Camera hint") would not
    // match the expected "Camera".
    ChatComposerTool made{"build", label + " hint", [](QWidget*, const ChatHandle&) -> QCoro::Task<> { co_return; }, label,
                          firstInTray};
    // Only a mode gets isOn; for the others it stays empty. Bold, the one mode here, is expected
    // under the ways to send, while the other tools are expected under attach.
    if (mode) made.isOn = [](const ChatHandle&) { return true; };
    made.beforePickers = beforePickers;
    return made;
}

class TrayTest : public ChatPageTest {
protected:
    TrayTest() {
        VeltoChatHooks::hooks.selfieCamera = [] { return std::shared_ptr<SelfieCamera>(); };
        // The order given is not the order expected: Camera comes first through firstInTray, Scan
        // stands ahead of Photos and Attach through beforePickers, and Sticker, with neither,
        // follows them.
        VeltoChatExtensions::hooks.composerTools = {tool("Sticker", false, false), tool("Camera", true, false),
                                              tool("Scan", false, false, true), tool("Bold", false, true)};
        VeltoChatExtensions::hooks.photosTool = tool("Photos", false, false);
        VeltoChatExtensions::hooks.attachTool = tool("Attach", false, false);
        // The second option appears in none of the expected lists, so each exact comparison also
        // checks that it is left out.
        VeltoChatExtensions::hooks.addOptions = {option("Contact"), option("Velto One Ve Vudari")};
        chat->conversationWith(42);
        chat->here();
    }

    // Builds the tray from fresh inputs on each call. The editor gets the text tools and the
    // trackpad; the page gets the leading and further options instead, which is why Video note,
    // Poke and Send later are missing from the editor's lists.
    std::vector<ChatTrayItem> itemsFor(const QString& key, bool editor) {
        ChatTrayInputs inputs;
        inputs.handle = ChatHandle::outsideChat(key, root.get());
        // Must follow the line above, which replaces the whole handle.
        inputs.handle.chat = chat.get();
        inputs.composer = &composer;
        if (editor) {
            inputs.textTools = true;
            // Points at the fixture's own notifier, so a flip made through one tray's tile is seen
            // by the next tray built in the same test.
            inputs.trackpad = &trackpad;
        } else {
            inputs.leadingOptions = {option("Video note")};
            inputs.fullScreen = []() -> QCoro::Task<> { co_return; };
            inputs.sendOnce = []() -> QCoro::Task<> { co_return; };
            inputs.moreOptions = {option("Send later", true), option("Poke"), option("Ask for a selfie (3-2-1)")};
        }
        return composerTrayItems(root.get(), std::move(inputs));
    }

    ChatComposerState composer;
    ValueNotifier<bool> trackpad{false};
};

TEST_F(TrayTest, SortsItsTilesForThePageAndForTheEditor) {
    const QString a = traySections::attach, f = traySections::fun, w = traySections::waysToSend;
    const Listed page{{a, "Video note"},     {a, "Camera"},  {a, "Scan"},     {a, "Attach Photos"},
                      {a, "Attach"},         {a, "Sticker"}, {a, "Contact"},  {f, "Poke"},
                      {f, "Ask for a selfie (3-2-1)"},       {f, "Request Reaction Video"},
                      {w, "Guarantee read"}, {w, "Bold"},    {w, "Send later"}};
    EXPECT_EQ(listed(itemsFor("u42", false)), page);

    const Listed editor{{a, "Camera"},        {a, "Scan"},           {a, "Attach Photos"}, {a, "Attach"},
                        {a, "Sticker"},       {a, "Contact"},        {f, "Request Reaction Video"},
                        {w, "Trackpad"},      {w, "Paste"},          {w, "Save as draft"}, {w, "Guarantee read"},
                        {w, "Bold"}};
    EXPECT_EQ(listed(itemsFor("u42", true)), editor);

    // Kept on this device: no Guarantee read, no draft, no reaction request.
    const Listed here{{a, "Camera"}, {a, "Scan"},  {a, "Attach Photos"}, {a, "Attach"}, {a, "Sticker"},
                      {a, "Contact"}, {w, "Trackpad"}, {w, "Paste"},     {w, "Bold"}};
    EXPECT_EQ(listed(itemsFor("here", true)), here);
}

// Of the page's 13 tiles 7 remain: the four composer tools, Photos and Attach go, while Contact,
// which comes from addOptions, stays.
TEST_F(TrayTest, TheSimpleInterfaceKeepsOnlyTheUngatedTiles) {
    ChatStyle::hooks.forced = ChatInterface::simple;
    const QString a = traySections::attach, f = traySections::fun, w = traySections::waysToSend;
    const Listed page{{a, "Video note"}, {a, "Contact"}, {f, "Poke"}, {f, "Ask for a selfie (3-2-1)"},
                      {f, "Request Reaction Video"}, {w, "Guarantee read"}, {w, "Send later"}};
    EXPECT_EQ(listed(itemsFor("u42", false)), page);
}

TEST_F(TrayTest, AnOptionThatNeedsTextIsFadedAndRefusesWithoutIt) {
    std::vector<ChatTrayItem> items = itemsFor("u42", false);
    auto later = std::find_if(items.begin(), items.end(), [](const ChatTrayItem& item) { return item.label == "Send later"; });
    ASSERT_NE(later, items.end());
    EXPECT_TRUE(later->isDim());
    // A faded tile can still be run; with the composer empty it answers with a notice that names
    // the tile's own label.
    waitForTask(later->run());
    EXPECT_TRUE(NotificationBar::showing("Write something first, then choose Send later."));
}

TEST_F(TrayTest, TheTrackpadTileFlipsTheEditorsTrackpad) {
    std::vector<ChatTrayItem> items = itemsFor("u42", true);
    auto pad = std::find_if(items.begin(), items.end(), [](const ChatTrayItem& item) { return item.label == "Trackpad"; });
    ASSERT_NE(pad, items.end());
    EXPECT_FALSE(pad->isOn());
    waitForTask(pad->run());
    EXPECT_TRUE(trackpad.value());
    // The same item is asked again and must report the new state, whereas the changed label is
    // looked for in a newly built tray.
    EXPECT_TRUE(pad->isOn());
    const Listed now = listed(itemsFor("u42", true));
    EXPECT_NE(std::find(now.begin(), now.end(), std::pair<QString, QString>(traySections::waysToSend, "Put the trackpad away")),
              now.end());
}

TEST(TrayTileSize, TilesShareTheRowWithinTheirLimits) {
    struct Case {
        double width;
        int count;
        double tile, circle;
        bool compact;
    };
    // 600 / 3 would be 200 but is held to 110; 420 / 4 gives 105 and 420 / 6 gives 70, already
    // compact, while 760 / 10 = 76 is not. At 300 / 10 = 30 the circle shrinks with the tile
    // instead of keeping its 52.
    const std::vector<Case> cases{{600, 3, 110, 52, false}, {420, 4, 105, 52, false}, {420, 6, 70, 52, true},
                                  {300, 10, 30, 30, true},   {760, 10, 76, 52, false}};
    for (const Case& c : cases) {
        const TrayTileSize size = trayTileSize(c.width, c.count);
        EXPECT_DOUBLE_EQ(size.width, c.tile) << c.width << "/" << c.count;
        EXPECT_DOUBLE_EQ(size.circle, c.circle) << c.width << "/" << c.count;
        EXPECT_EQ(size.compact, c.compact) << c.width << "/" << c.count;
    }
}

TEST_F(TrayTest, TheSheetLaysTheTilesOutForItsWidthAndRunsTheChosenOneAfterClosing) {
    bool ran = false;
    bool sheetGoneWhenRun = false;
    std::vector<ChatTrayItem> items = itemsFor("u42", false);
    for (ChatTrayItem& item : items) {
        if (item.label != "Poke") continue;
        item.run = [&]() -> QCoro::Task<> {
            ran = true;
            // Looked up inside the action, since after it the sheet would be gone in either order.
            sheetGoneWhenRun = !ScreenProbe().shows("Velto Fun");
            co_return;
        };
    }
    // Less the margins, a third of the row is about 129 at 420 and 56 at 200, one on each side of
    // the compact limit.
    for (const int width : {420, 200}) {
        std::unique_ptr<QWidget> content(chatTrayContent(nullptr, items, nullptr, [](QWidget*, int) {}));
        content->resize(width, 600);
        content->show();
        // The condition never holds, so this simply gives the layout 20 ms to settle before the
        // tile is measured.
        ScreenProbe(content.get()).waitFor([] { return false; }, std::chrono::milliseconds(20));
        auto* tile = qobject_cast<TrayTileView*>(ScreenProbe(content.get()).widget("Poke"));
        ASSERT_NE(tile, nullptr);
        // Velto Fun holds three tiles across the width less the section's margins.
        EXPECT_EQ(tile->tileSize().width, trayTileSize(width - 32, 3).width) << width;
        EXPECT_EQ(tile->tileSize().compact, width == 200) << width;
    }

    // Started rather than waited for, because the tile has to be clicked while the sheet is still
    // open.
    startTask("tray", showChatTray(root.get(), ChatHandle::outsideChat("u42", root.get()), items));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Velto Fun"); }));
    EXPECT_TRUE(probe.shows("Attach"));
    EXPECT_TRUE(probe.shows("Ways to send"));
    probe.click("Poke");
    // The action runs some time after the click, so its flags are read only once it has run.
    ASSERT_TRUE(probe.waitFor([&] { return ran; }));
    EXPECT_TRUE(sheetGoneWhenRun);
}

}  // namespace
}  // namespace velto::testing
