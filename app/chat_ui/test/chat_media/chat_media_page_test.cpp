// The chat media page: which media it lists, from where, and what its tabs show, over a real
// engine and a chat media store whose downloads a fake source plays.
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/test/media/fake_media_source.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "chat_ui/src/chat_media/chat_media_button.h"
#include "chat_ui/src/chat_media/chat_media_items.h"
#include "chat_ui/src/chat_media/chat_media_listing.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/chat_media/media_tile_grid.h"
#include "media/src/ui/inline_audio.h"
#include "screen_probe.h"
#include "tests/support/wait_on_events.h"
#include "ui/src/bars/velto_app_bar.h"
#include "words/src/velto_when.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

namespace velto::testing {
namespace {

// Builds the line that the tests here list as media. The size is fixed at 2048 bytes, which is
// what the audio tab later shows as "2 KB". `fromMe` matters for reaction pictures and for the
// "You" under a sound.
ChatLine mediaLine(qint64 serverId, const QString& kind, const QString& name, qint64 seconds, bool fromMe = false) {
    ChatLine line = lineOf(QStringLiteral("m") + QString::number(serverId), seconds, serverId, fromMe);
    ChatAttachment attachment;
    attachment.kind = kind;
    attachment.name = name;
    attachment.bytes = 2048;
    line.attachment = attachment;
    return line;
}

// An item as the store would hand it over. It sits in chat u5 with kind "image", so a line of u5
// with the same server id is its twin.
ChatMedia kept(qint64 serverId, const QString& name, qint64 seconds) {
    ChatMedia item;
    item.serverId = serverId;
    item.chatKey = QStringLiteral("u5");
    item.kind = QStringLiteral("image");
    item.name = name;
    item.at = at(seconds);
    return item;
}

// Takes a vector as well as what `ChatMediaListing::items()` or the page's `items()` gives; a
// range of `ChatMedia` is enough. The order is kept, so comparing names also checks the sorting.
template <typename Items>
QStringList namesOf(const Items& items) {
    QStringList names;
    for (const ChatMedia& item : items) names << item.name;
    return names;
}

// Takes the lines by value, so a test can go on changing its own vector and build the conversation
// again from it.
Conversation chatWith(const QString& key, std::vector<ChatLine> lines) {
    ConversationFields fields;
    fields.key = key;
    fields.lines = ChatLines(std::move(lines));
    return Conversation(std::move(fields));
}

// Server id 41 comes in twice, once kept and once as a line, under different names. One entry must
// remain, with the kept name.
TEST(ChatMediaItems, KeptMediaWinAndTheLinesFillInNewestFirst) {
    ChatLine sentPicture = mediaLine(41, QStringLiteral("image"), QStringLiteral("as sent.png"), 10, true);
    ChatLine notKept = mediaLine(42, QStringLiteral("image"), QStringLiteral("not kept.png"), 30);
    // A voice line has no attachment and so no file name. The list gives it one from its server
    // id: id 43 with audio/mp4 becomes "voice_43.m4a".
    ChatLine voice = lineOf(QStringLiteral("v"), 20, 43);
    ChatAudio audio;
    audio.mime = QStringLiteral("audio/mp4");
    voice.audio = audio;
    const Conversation chat = chatWith(QStringLiteral("u5"), {sentPicture, notKept, voice});
    const std::vector<ChatMedia> items =
        chat_media_items::merged({kept(41, QStringLiteral("kept.png"), 10)}, {&chat}, at(100));
    // The times are 30, 20 and 10 seconds, the reverse of the order in which 41, 43 and 42 would
    // sort by id or by source, so the order can come from the time alone.
    EXPECT_EQ(namesOf(items), (QStringList{QStringLiteral("not kept.png"), QStringLiteral("voice_43.m4a"), QStringLiteral("kept.png")}));
    EXPECT_EQ(items[0].chatKey, QStringLiteral("u5"));
    EXPECT_TRUE(items[1].voice);
}

// Each case is merged alone with the time now at 100 seconds, so a count of one or zero says
// whether that very line is listed.
TEST(ChatMediaItems, WhatIsNeverListed) {
    struct Case {
        const char* what;
        ChatLine line;
        bool listed;
    };
    ChatLine hidden = mediaLine(1, QStringLiteral("image"), QStringLiteral("hidden.png"), 1);
    hidden.hidden = true;
    ChatLine expired = mediaLine(2, QStringLiteral("image"), QStringLiteral("expired.png"), 2);
    // Ends at 50 with now at 100, so it is over.
    expired.editExtras().expiresAt = at(50);
    ChatLine stillOn = mediaLine(3, QStringLiteral("image"), QStringLiteral("still on.png"), 3);
    // The end equals now, 100 against 100. This pins the border: a line drops out after its end,
    // not at it.
    stillOn.editExtras().expiresAt = at(100);
    // The two reaction pictures are told apart by who sent them, not by name. The ids cover the
    // border too: zero, an unsent line, is left out, while a negative id, a line of this device,
    // is listed. A check for ids above zero would lose it.
    const std::vector<Case> cases{
        {"a hidden line", hidden, false},
        {"an expired line", expired, false},
        {"a line whose end is now", stillOn, true},
        {"a selfie", mediaLine(4, QStringLiteral("image"), QStringLiteral("selfie-send-1.jpg"), 4), false},
        {"a file", mediaLine(5, QStringLiteral("file"), QStringLiteral("notes.pdf"), 5), false},
        {"their reaction picture", mediaLine(6, QStringLiteral("image"), QStringLiteral("reaction-picture-1.jpg"), 6), false},
        {"my reaction picture", mediaLine(7, QStringLiteral("image"), QStringLiteral("reaction-picture-2.jpg"), 7, true), true},
        {"an unsent line", mediaLine(0, QStringLiteral("image"), QStringLiteral("unsent.png"), 8), false},
        {"a line kept on this device", mediaLine(-3, QStringLiteral("video"), QStringLiteral("here.mp4"), 9), true},
    };
    for (const Case& c : cases) {
        const Conversation chat = chatWith(QStringLiteral("u5"), {c.line});
        EXPECT_EQ(chat_media_items::merged({}, {&chat}, at(100)).size(), c.listed ? 1u : 0u) << c.what;
    }
    // No chats are passed, so an empty result can only mean that the hidden mark is honoured on
    // kept items too.
    ChatMedia keptHidden = kept(8, QStringLiteral("kept hidden.png"), 1);
    keptHidden.hidden = true;
    EXPECT_TRUE(chat_media_items::merged({keptHidden}, {}, at(100)).empty());
}

// `rebuild` sets the starting list and takes the kept items; `update` then gets just the chats and
// the time and must report the difference. After each step the listing is held against `merged` on
// the same input, so the two ways of building the list cannot drift apart.
TEST(ChatMediaListing, EachUpdateGivesWhatAFullMergeWouldAndOnlyWhatChanged) {
    const Timestamp now = at(1000);
    std::vector<ChatLine> first, second;
    for (int i = 1; i <= 6; ++i) first.push_back(mediaLine(i, QStringLiteral("image"), QStringLiteral("a%1.png").arg(i), i * 10));
    // The times come out at 5, 15 and 25 seconds, which fall between those of the first chat (10,
    // 20, 30 and so on). The chats are thus interleaved, and an update has to put items in the
    // right place, not just append a chat.
    for (int i = 7; i <= 9; ++i) second.push_back(mediaLine(i, QStringLiteral("image"), QStringLiteral("b%1.png").arg(i), i * 10 - 65));
    Conversation u5 = chatWith(QStringLiteral("u5"), first);
    Conversation u6 = chatWith(QStringLiteral("u6"), second);
    // The kept twin of a3.png: same server id 3, same time, another name.
    const std::vector<ChatMedia> keptItems{kept(3, QStringLiteral("kept.png"), 30)};
    ChatMediaListing listing;
    listing.rebuild(keptItems, {&u5, &u6}, now);
    // Copied into a vector so that whole items are compared here, not just their names.
    const std::vector<ChatMedia> listed(listing.items().begin(), listing.items().end());
    EXPECT_EQ(listed, chat_media_items::merged(keptItems, {&u5, &u6}, now));

    // Same id and time as a2.png with a new name. A changed line is reported as one item removed
    // and one added.
    const ChatLine renamed = mediaLine(2, QStringLiteral("image"), QStringLiteral("renamed.png"), 20);
    ChatLine expiring = mediaLine(12, QStringLiteral("image"), QStringLiteral("soon gone.png"), 5);
    expiring.editExtras().expiresAt = at(1500);
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList added, removed;
        Timestamp now;
    };
    // The steps build on each other and their order matters, since the indexes count on what came
    // before. After "a line goes" the first chat starts with renamed.png, so `begin() + 1` is
    // a3.png, whose id 3 is kept; the kept item stays listed and nothing changes. The line that
    // ends at 1500 is added with now at 1000 and falls out at 2000 with no line touched, so the
    // passing of time alone must be noticed.
    const std::vector<Step> steps{
        {"a line arrives", [&] { first.push_back(mediaLine(10, QStringLiteral("image"), QStringLiteral("new.png"), 75)); }, {"new.png"}, {}, now},
        {"a line changes", [&] { first[1] = renamed; }, {"renamed.png"}, {"a2.png"}, now},
        {"a line goes", [&] { first.erase(first.begin()); }, {}, {"a1.png"}, now},
        {"its kept twin changes nothing", [&] { first.erase(first.begin() + 1); }, {}, {}, now},
        {"a line that expires later", [&] { second.push_back(expiring); }, {"soon gone.png"}, {}, now},
        {"its end comes", [] {}, {}, {"soon gone.png"}, at(2000)},
        {"a chat goes", [&] { second.clear(); }, {}, {"b7.png", "b8.png", "b9.png"}, at(2000)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Built anew in each step, even when its lines are the same, so the listing also has to
        // find that nothing changed in lines it has not seen as this object.
        u5 = chatWith(QStringLiteral("u5"), first);
        // An unchanged chat keeps its lines, as the engine's snapshots do.
        if (u6.lines().size() != qsizetype(second.size())) u6 = chatWith(QStringLiteral("u6"), second);
        std::vector<const Conversation*> chats{&u5};
        // A chat goes by being left out of the list passed to `update`. The three names expected
        // then are what remained of it, since soon gone.png had already left.
        if (!second.empty()) chats.push_back(&u6);
        const ChatMediaListing::Change change = listing.update(chats, step.now);
        EXPECT_EQ(namesOf(change.added), step.added);
        // The order in which removed items are reported is not part of the check, so they are
        // sorted first.
        QStringList removed = namesOf(change.removed);
        removed.sort();
        EXPECT_EQ(removed, step.removed);
        EXPECT_EQ(namesOf(listing.items()), namesOf(chat_media_items::merged(keptItems, chats, step.now)));
    }
}

class ChatMediaPageTest : public ChatEngineTest {
protected:
    // Opens the chat with friend 5, which the tests fill under the key u5, and finishes loading
    // the store before a page can read it.
    ChatMediaPageTest() : chat(makeEngine()) {
        chat->conversationWith(5);
        store = std::make_unique<ChatMediaStore>(
            source, std::make_unique<ChatMediaFolder>(folder.filePath(QStringLiteral("support")), folder.filePath(QStringLiteral("tmp"))),
            prefs);
        waitForTask(store->load());
    }

    // Fetches answer a path at once and are counted; the pictures behind them do not exist, so
    // they draw as broken.
    struct CountingPictures final : TilePictureSource {
        // Holds the fixture by reference, to write into its `fetched` list.
        explicit CountingPictures(ChatMediaPageTest& test) : test(test) {}
        // The name is noted before the path is answered, so `fetched` holds the requests in order,
        // repeats included.
        QCoro::Task<QString> file(ChatMedia item) override {
            test.fetched << item.name;
            co_return test.folder.filePath(item.name);
        }
        // Videos ask for posters instead of files. Both poster calls answer nothing and count
        // nothing, so a video never shows up in `fetched`.
        std::optional<QByteArray> posterNow(qint64) override { return std::nullopt; }
        QCoro::Task<std::optional<QByteArray>> poster(qint64, std::optional<QString>, bool) override { co_return std::nullopt; }
        ChatMediaPageTest& test;
    };

    // No key means the page of all chats. The page uses the fixture's engine, store and picture
    // source, so it must go before the fixture does; as a local of the test it does.
    std::unique_ptr<ChatMediaPage> show(std::optional<QString> key, QString title) {
        auto page = std::make_unique<ChatMediaPage>(std::move(key), std::move(title), *chat, *store, &countingPictures);
        page->resize(420, 760);
        page->show();
        ScreenProbe probe(page.get());
        // The condition never holds, so this waits the full 100 milliseconds, time for the page to
        // lay out, paint and ask for its pictures.
        probe.waitFor([] { return false; }, std::chrono::milliseconds(100));
        return page;
    }

    // Gives an empty text when the stack shows something other than a label, such as the grid, so
    // a comparison with a message fails instead of crashing.
    static QString shownText(QStackedWidget* stack) {
        auto* label = qobject_cast<QLabel*>(stack->currentWidget());
        return label ? label->text() : QString();
    }

    // The order of the members counts: they are built from the top and destroyed from the bottom.
    // The virtual time is there before `makeEngine()` runs, and the source outlives the store that
    // was given it.
    VirtualTime time;
    // The engine is stopped and waited for here, while the store, the source and the picture
    // counter still exist.
    ~ChatMediaPageTest() override { waitForTask(chat->stop()); }

    FakeMediaSource source;
    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<ChatMediaStore> store;
    QStringList fetched;
    CountingPictures countingPictures{*this};
};

// Every tenth line is a video, so p400.png, the newest, is a video and fetches no file. The first
// request is therefore for p399.png.
TEST_F(ChatMediaPageTest, OnlyTheTilesOnScreenAreFetchedAndEachIsAButtonNamedForIt) {
    std::vector<ChatLine> lines;
    for (int i = 1; i <= 400; ++i)
        lines.push_back(mediaLine(i, i % 10 == 0 ? QStringLiteral("video") : QStringLiteral("image"), QStringLiteral("p%1.png").arg(i), i));
    putLines(*chat, QStringLiteral("u5"), lines);
    auto page = show(QStringLiteral("u5"), QStringLiteral("Ann"));
    EXPECT_EQ(page->findChild<VeltoAppBar*>()->title(), QStringLiteral("Media · Ann"));
    MediaTileGrid* grid = page->grid();
    // The model knows all 400 items; the limit on fetching below comes from what is drawn, not
    // from a shortened list.
    ASSERT_EQ(grid->tiles().rowCount(), 400);
    EXPECT_LE(grid->tileSize(), MediaTileGrid::maxTile);
    // A screen of 420 by about 650 holds a few dozen tiles; the newest come first.
    EXPECT_GT(fetched.size(), 0);
    EXPECT_LT(fetched.size(), 60);
    EXPECT_EQ(fetched.value(0), QStringLiteral("p399.png"));
    const QModelIndex first = grid->tiles().index(0);
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Video p400.png"));
    EXPECT_EQ(grid->tiles().index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Picture p399.png"));
    // Exactly the pictures of the tiles on screen: none of a layout the first frame replaced.
    QStringList onScreen;
    // Works out anew, from the grid's geometry, which pictures touch the viewport. Videos are
    // skipped because they are not in `fetched`.
    for (int row = 0; row < grid->tiles().rowCount(); ++row) {
        const ChatMedia& item = grid->tiles().item(row);
        if (!item.isVideo() && grid->visualRect(grid->tiles().index(row)).intersects(grid->viewport()->rect()))
            onScreen << item.name;
    }
    // Sorted copies, as the order of the requests does not matter here. Repeats are kept, so the
    // lists are equal only if no picture was asked for twice.
    QStringList asked(fetched.begin(), fetched.end());
    asked.sort();
    onScreen.sort();
    EXPECT_EQ(asked, onScreen);
}

// Where the first tile was drawn in each frame of a grid, from its first.
class FramesOfGrid : public QObject {
public:
    // Watches the viewport and not the grid, because a Qt scroll area receives its paint events
    // there.
    explicit FramesOfGrid(MediaTileGrid& grid) : grid_(grid) { grid.viewport()->installEventFilter(this); }
    std::vector<QRect> firstTile;

protected:
    // A filter runs before the widget handles the event, so this notes the layout the frame is
    // about to be drawn with. Returning false lets the paint go on as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) firstTile.push_back(grid_.visualRect(grid_.tiles().index(0)));
        return false;
    }

private:
    MediaTileGrid& grid_;
};

// A layout that first ignores the scroll bar and then makes room for it would move the tiles after
// the first frame. The test catches that by comparing the frames, and by comparing the tile size
// with that of a grid without a bar.
TEST_F(ChatMediaPageTest, TheGridIsLaidOutOnceWhetherOrNotItsScrollBarShows) {
    std::vector<ChatLine> many;
    for (int i = 1; i <= 400; ++i) many.push_back(mediaLine(i, QStringLiteral("image"), QStringLiteral("p%1.png").arg(i), i));
    putLines(*chat, QStringLiteral("u5"), many);
    chat->conversationWith(6);
    putLines(*chat, QStringLiteral("u6"), {mediaLine(401, QStringLiteral("image"), QStringLiteral("few.png"), 1)});
    // Made by hand and not through `show()`, since the filter has to be in place before the page
    // is first shown or the first frame would be missed.
    ChatMediaPage page(QStringLiteral("u5"), QStringLiteral("Ann"), *chat, *store, &countingPictures);
    page.resize(420, 760);
    FramesOfGrid frames(*page.grid());
    page.show();
    ScreenProbe(&page).waitFor([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_TRUE(page.grid()->verticalScrollBar()->isVisible());
    // Without this the loop over the frames would pass having checked nothing.
    ASSERT_FALSE(frames.firstTile.empty());
    // Every frame, the first included, draws the tiles where they stay.
    const QRect settled = page.grid()->visualRect(page.grid()->tiles().index(0));
    for (const QRect& drawn : frames.firstTile) EXPECT_EQ(drawn, settled);
    // A grid too short for a scroll bar keeps the same tiles.
    auto few = show(QStringLiteral("u6"), QStringLiteral("Bo"));
    ASSERT_FALSE(few->grid()->verticalScrollBar()->isVisible());
    EXPECT_EQ(few->grid()->tileSize(), page.grid()->tileSize());
}

// The new line must reach the view as a single inserted row. A model reset would show the right
// tiles too, but the grid would lose its scroll position.
TEST_F(ChatMediaPageTest, AnArrivingLineIsOneNewTileAndTheGridKeepsItsPlace) {
    std::vector<ChatLine> lines;
    for (int i = 1; i <= 400; ++i) lines.push_back(mediaLine(i, QStringLiteral("image"), QStringLiteral("p%1.png").arg(i), i));
    putLines(*chat, QStringLiteral("u5"), lines);
    auto page = show(std::nullopt, ChatMediaPage::allTitle);
    MediaTileGrid* grid = page->grid();
    // Halfway down, so that a jump to either end can be told from staying in place.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    const int scrolled = grid->verticalScrollBar()->value();
    int inserted = 0, reset = 0;
    QObject::connect(&grid->tiles(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&grid->tiles(), &QAbstractItemModel::modelReset, [&] { ++reset; });
    lines.push_back(mediaLine(401, QStringLiteral("image"), QStringLiteral("p401.png"), 401));
    putLines(*chat, QStringLiteral("u5"), lines);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(grid->tiles().rowCount(), 401);
    EXPECT_EQ(grid->tiles().item(0).name, QStringLiteral("p401.png"));
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    // The new tile goes in at the front and pushes the others on by one, which can move what is in
    // view by a row at most. One tile and its gap is the room allowed for that.
    EXPECT_NEAR(grid->verticalScrollBar()->value(), scrolled, grid->tileSize() + MediaTileGrid::gap);
}

TEST_F(ChatMediaPageTest, ScrollingThroughThousandsOfPicturesKeepsTheTilesHeldAtTheirBound) {
    std::vector<ChatLine> lines;
    for (int i = 1; i <= 5000; ++i) lines.push_back(mediaLine(i, QStringLiteral("image"), QStringLiteral("p%1.png").arg(i), i));
    putLines(*chat, QStringLiteral("u5"), lines);
    auto page = show(QStringLiteral("u5"), QStringLiteral("Ann"));
    MediaTileGrid* grid = page->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    // Moves on by one viewport height at a time so that each stop shows new tiles. `repaint()`
    // paints at once, without the event loop, so the bound is checked after each screen and not
    // just at the end.
    for (int value = 0; value <= bar->maximum(); value += grid->viewport()->height()) {
        bar->setValue(value);
        grid->viewport()->repaint();
        ASSERT_LE(page->pictures().held(), MediaTilePictures::maxTiles);
    }
    // Shows that the bound was really put to the test: more pictures were asked for than may be
    // held.
    EXPECT_GT(fetched.size(), MediaTilePictures::maxTiles);  // every screen was drawn
    // A tile scrolled far away and back is fetched again.
    const qsizetype before = fetched.size();
    bar->setValue(0);
    grid->viewport()->repaint();
    ScreenProbe(page.get()).waitFor([&] { return fetched.size() > before; }, std::chrono::milliseconds(500));
    EXPECT_GT(fetched.size(), before);
}

TEST_F(ChatMediaPageTest, ThePageOfAllChatsReadsTheLinesOfListedChatsOnly) {
    putLines(*chat, QStringLiteral("u5"), {mediaLine(1, QStringLiteral("image"), QStringLiteral("friend.png"), 1)});
    // These two calls open the chats that are filled just below under the keys "self" and "here".
    // Their pictures must stay off the page although the chats have lines.
    chat->yourself();
    chat->here();
    putLines(*chat, QStringLiteral("self"), {mediaLine(2, QStringLiteral("image"), QStringLiteral("mine.png"), 2, true)});
    putLines(*chat, QStringLiteral("here"), {mediaLine(-1, QStringLiteral("image"), QStringLiteral("here.png"), 3, true)});
    auto page = show(std::nullopt, ChatMediaPage::allTitle);
    EXPECT_EQ(page->findChild<VeltoAppBar*>()->title(), QStringLiteral("Media on this device"));
    EXPECT_EQ(namesOf(page->items()), QStringList{QStringLiteral("friend.png")});
    // On the page of all chats an item is labelled with the name of its chat.
    EXPECT_EQ(page->byOf(page->items()[0]), chat->nameOf(*chat->conversation(QStringLiteral("u5"))));
}

TEST_F(ChatMediaPageTest, EmptyTabsSaySoEvenOnThePageOfAllChats) {
    auto page = show(std::nullopt, ChatMediaPage::allTitle);
    // The grid sits in a stack with the message for an empty tab, so its parent tells which of the
    // two is showing.
    auto* photos = qobject_cast<QStackedWidget*>(page->grid()->parentWidget());
    EXPECT_EQ(shownText(photos), QStringLiteral("No photos or videos in this chat yet."));
    page->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(ScreenProbe(page.get()).shows(QStringLiteral("No audio in this chat yet.")));
}

// The sound is sent by the member, hence "You" and not the friend's name.
TEST_F(ChatMediaPageTest, AudioEntriesNameWhoSentThemAndTheButtonCountsKeptMedia) {
    ChatLine sound = mediaLine(9, QStringLiteral("audio"), QStringLiteral("song.mp3"), 5, true);
    putLines(*chat, QStringLiteral("u5"), {sound});
    auto page = show(QStringLiteral("u5"), QStringLiteral("Ann"));
    page->tabs()->setCurrentIndex(1);
    ScreenProbe probe(page.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("You · ") + velto_when::chatWhen(at(5))));
    EXPECT_TRUE(probe.shows(QStringLiteral("song.mp3 · 2 KB")));
    ChatMediaButton button(QStringLiteral("u5"), QStringLiteral("Ann"), false, *store);
    // The chat does hold a sound, but the store has kept nothing, and the button counts the store.
    // With a count of zero the subtitle has no number.
    EXPECT_EQ(button.subtitle(), QStringLiteral("Photos, videos and audio in the chat"));
    EXPECT_EQ(ChatMediaButton::subtitleFor(3), QStringLiteral("Photos, videos and audio in the chat · 3 on this device"));
}

TEST_F(ChatMediaPageTest, AKeptPictureRewritesTheButtonsCountAndLeavesItsFocus) {
    QWidget root;
    auto* column = new QVBoxLayout(&root);
    // A second widget that can take the focus, so that the focus has somewhere else to go if the
    // button's row is replaced.
    auto* other = new QLineEdit(&root);
    column->addWidget(other);
    column->addWidget(new ChatMediaButton(QStringLiteral("u5"), QStringLiteral("Ann"), false, *store, &root));
    root.show();
    ScreenProbe probe(&root);
    // A `QPointer` turns null when its widget is destroyed, which is how the check further down
    // tells a rewritten row from a new one.
    QPointer<QWidget> row = probe.widget(QStringLiteral("View media"));
    ASSERT_TRUE(row);
    row->setFocus();
    // `focusWidget()` of the window remembers the focused child even while the window is not
    // active, so the check does not depend on the desktop giving it the focus.
    ASSERT_EQ(root.focusWidget(), row.data());

    store->install();
    // The test plays the source and reports a picture sent to u5 with server id 41. The store is
    // installed first, and the wait is for the item itself since keeping it takes a while.
    source.sentListener(SentFile{QStringLiteral("u5"), 41, "sent bytes", QStringLiteral("photo.png"), QStringLiteral("image/png"),
                                 QStringLiteral("image"), false, false});
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return store->has(41); }, std::chrono::seconds(30)));
    EXPECT_TRUE(probe.shows(QStringLiteral("Photos, videos and audio in the chat · 1 on this device"))) << probe.describe().toStdString();
    ASSERT_TRUE(row) << "the row was made anew";
    EXPECT_EQ(root.focusWidget(), row.data());
}

// When a sound arrives the list may add a player but must not rebuild the ones it has, or playback
// and focus would be lost.
TEST_F(ChatMediaPageTest, ANewSoundLeavesTheFocusedPlayerAsItWas) {
    const ChatLine first = mediaLine(9, QStringLiteral("audio"), QStringLiteral("song.mp3"), 5, true);
    putLines(*chat, QStringLiteral("u5"), {first});
    auto page = show(QStringLiteral("u5"), QStringLiteral("Ann"));
    page->tabs()->setCurrentIndex(1);
    ASSERT_EQ(page->findChildren<InlineAudio*>().size(), 1);
    QPointer<InlineAudio> player = page->findChildren<InlineAudio*>().front();
    player->setFocus();
    putLines(*chat, QStringLiteral("u5"), {first, mediaLine(10, QStringLiteral("audio"), QStringLiteral("later.mp3"), 6, true)});
    ASSERT_EQ(page->findChildren<InlineAudio*>().size(), 2);
    // Looks for the old player anywhere among the two, as its place may change when the newer
    // sound comes in.
    EXPECT_TRUE(page->findChildren<InlineAudio*>().contains(player.data()));
    EXPECT_EQ(page->window()->focusWidget(), player.data());
}

TEST_F(ChatMediaPageTest, APictureLeavesTheSoundsAsTheyWereAndANewNameShowsUnderThem) {
    QString label = QStringLiteral("Ann");
    // The hook is static and shared by all engines, so the old one is copied before it is replaced
    // and put back at the end. The guard stands after `label` and before the page: the page goes
    // first, then the hook that refers to `label`, then `label` itself.
    const auto restore = qScopeGuard([labels = VeltoChat::hooks.labelOf] { VeltoChat::hooks.labelOf = labels; });
    VeltoChat::hooks.labelOf = [&label](qint64) { return label; };
    const ChatLine sound = mediaLine(9, QStringLiteral("audio"), QStringLiteral("song.mp3"), 5);
    putLines(*chat, QStringLiteral("u5"), {sound});
    auto page = show(std::nullopt, ChatMediaPage::allTitle);
    page->tabs()->setCurrentIndex(1);
    ScreenProbe probe(page.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("Ann · ") + velto_when::chatWhen(at(5))));
    ASSERT_EQ(page->findChildren<InlineAudio*>().size(), 1);
    QPointer<InlineAudio> player = page->findChildren<InlineAudio*>().front();

    putLines(*chat, QStringLiteral("u5"), {sound, mediaLine(10, QStringLiteral("image"), QStringLiteral("p10.png"), 6)});
    EXPECT_EQ(page->grid()->tiles().rowCount(), 1);
    ASSERT_EQ(page->findChildren<InlineAudio*>().size(), 1);
    // Had the player been rebuilt, the old pointer would be null or another object and would not
    // match.
    EXPECT_EQ(page->findChildren<InlineAudio*>().front(), player.data());

    // The chat's lines are read again and nothing in them changed, but its name did.
    label = QStringLiteral("Annie");
    putLines(*chat, QStringLiteral("u5"), {sound, mediaLine(10, QStringLiteral("image"), QStringLiteral("p10.png"), 6)});
    // The items are the same as before, so the listing has no change to report; the name under the
    // sound has to be refreshed all the same.
    EXPECT_TRUE(probe.shows(QStringLiteral("Annie · ") + velto_when::chatWhen(at(5))));
    EXPECT_FALSE(probe.shows(QStringLiteral("Ann · ") + velto_when::chatWhen(at(5))));
}

}  // namespace
}  // namespace velto::testing
