// The cursor trackpad as a member uses it: dragging the pad, arrows that repeat while held,
// deleting whole user-perceived characters, copy and cut with their banners, paste, the
// read-only set of buttons and the guard against outside caret moves.
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/text/velto_trackpad.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The text field and the pad share one controller, and the tests read text and caret from it. The
// callbacks record what the pad reports: the changed texts in order, and the number of copies.
struct TrackpadTest : ::testing::Test {
    VirtualTime time;
    Navigator nav;
    TextController controller;
    VeltoTextHistory history;
    QPlainTextEdit* field = nullptr;
    VeltoTrackpad* pad = nullptr;
    std::vector<QString> told;
    int copies = 0;

    TrackpadTest() {
        Navigator::setRoot(&nav);
        nav.resize(520, 800);
        nav.show();
        // Emptied before each test, so that a test which needs something to paste has to put it
        // there itself.
        QGuiApplication::clipboard()->clear();
    }
    ~TrackpadTest() override {
        if (QWidget* banner = NotificationBar::currentWidget())
            NotificationBar::hide(banner->findChild<QLabel*>("bannerText")->text());
    }
    // The order matters: the text is set before the history is attached, so it is the base and not
    // a step to undo. The history is handed to the pad only when the text may be edited, and the
    // two recording callbacks replace any a test passes in.
    void open(const QString& text, TrackpadOptions options = {}, int caretAt = 0) {
        controller.setValue({text, TextSelection::collapsed(caretAt)});
        history.attach(&controller);
        if (!options.readOnly) options.history = &history;
        options.onChanged = [this](const QString& t) { told.push_back(t); };
        options.onCopied = [this] { ++copies; };
        // The page builder holds the function's locals by reference, so it has to run before
        // open() returns.
        nav.open(PageRoute::of([&] {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            field = new QPlainTextEdit(page);
            PlainTextBinding::bind(&controller, field);
            column->addWidget(field);
            pad = new VeltoTrackpad(&controller, field, options, page);
            column->addWidget(pad);
            return page;
        }));
        settleEventLoop();
    }
    ScreenProbe probe() { return ScreenProbe(&nav); }
    int caret() const { return controller.selection().extent; }
    // An empty string means that no banner is up.
    static QString banner() {
        QWidget* w = NotificationBar::currentWidget();
        return w ? w->findChild<QLabel*>("bannerText")->text() : QString();
    }
    // Drags the pad in equal steps, as a finger reports its moves.
    void drag(QPoint step, int steps) {
        QWidget* surface = probe().widget("Trackpad");
        QPoint at(20, 20);
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        // The point moves on before each event is sent, so every move reports a full step. The
        // step size is what makes a drag slow or fast; no virtual time passes here.
        for (int i = 0; i < steps; ++i) QTest::mouseMove(surface, at += step);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    }
};

}  // namespace

// Nine pixels, after the gain, make one character. 36 px at gain 1 gives 4; 30 px at gain 3 counts
// as 90 and adds 10, making 14; the last drag is 18 px back at gain 1, which takes off 2.
TEST_F(TrackpadTest, SlowDragsMoveACharacterPerNinePixelsAndFastOnesPerThree) {
    open("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz");
    drag({6, 0}, 6);  // 36 px at gain 1
    EXPECT_EQ(caret(), 4);
    drag({15, 0}, 2);  // 30 px at gain 3
    EXPECT_EQ(caret(), 14);
    drag({-6, 0}, 3);
    EXPECT_EQ(caret(), 12);
}

// Each drag covers 3 times 35, or 105 px, and has to end exactly one line further down. The caret
// starts at column 0 and stays there, so the text before it is whole lines.
TEST_F(TrackpadTest, DraggingDownByALineHeightOfPadMovesOneLine) {
    open("first line\nsecond line\nthird");
    drag({0, 35}, 3);
    EXPECT_EQ(controller.text().left(caret()), "first line\n");
    drag({0, 35}, 3);
    EXPECT_EQ(controller.text().left(caret()), "first line\nsecond line\n");
}

TEST_F(TrackpadTest, ArrowsStopAtTheEndsAndRepeatWhileHeld) {
    open("one\ntwo");
    ScreenProbe p = probe();
    p.click("Up");
    EXPECT_EQ(caret(), 0);
    // The first Down goes from 0 to 4, the start of "two". The second has no line below and goes
    // to the end at 7.
    p.click("Down");
    p.click("Down");
    EXPECT_EQ(caret(), 7) << "down on the last line goes to the end";
}

// The press itself makes the first step. The first repeat comes at 480 ms, then one every 80: 480,
// 560, 640, 720, 800, 880 and 960 are seven, so the caret stands at 1 + 7 = 8 after a second.
// Releasing the button ends the repeats.
TEST_F(TrackpadTest, AHeldArrowStepsAtOnceThenEveryEightyMillisecondsAfterAWait) {
    open(QString(40, 'x'));
    QWidget* right = probe().widget("Right");
    QTest::mousePress(right, Qt::LeftButton);
    EXPECT_EQ(caret(), 1);
    time.advance(479ms);
    EXPECT_EQ(caret(), 1);
    time.advance(1ms);
    EXPECT_EQ(caret(), 2);
    time.advance(520ms);  // 560, 640 ... 960 ms
    EXPECT_EQ(caret(), 8) << "seven repeats within the first second";
    QTest::mouseRelease(right, Qt::LeftButton);
    time.advance(500ms);
    EXPECT_EQ(caret(), 8);
}

// The family is three emoji held together by two joiners, 8 UTF-16 units, and the flag is two code
// points in 4 units. One Delete has to take each whole; removing a unit or a code point would
// leave a broken piece behind.
TEST_F(TrackpadTest, DeleteTakesWholeUserPerceivedCharacters) {
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QString::fromUtf8("\U0001F1F3\U0001F1F1");
    // The caret starts at the end, because Delete removes what stands before it.
    open("a" + family + flag, {}, int(("a" + family + flag).size()));
    ScreenProbe p = probe();
    p.click("Delete");
    EXPECT_EQ(controller.text(), "a" + family);
    p.click("Delete");
    EXPECT_EQ(controller.text(), "a");
    EXPECT_EQ(told, (std::vector<QString>{"a" + family, "a"}));
    // The first of these takes the "a" and is the third change told; the second finds nothing
    // before the caret.
    p.click("Delete");
    p.click("Delete");
    EXPECT_EQ(told.size(), 3u) << "a delete at the start tells nobody";
}

TEST_F(TrackpadTest, CopyAndCutSayWhatTheyDid) {
    open("hello world");
    ScreenProbe p = probe();
    // Without a selection Cut only explains itself and leaves text and clipboard alone, while Copy
    // falls back to the whole text.
    p.click("Cut");
    EXPECT_EQ(banner(), "Nothing selected: tap Start Selection, then move to pick out words.");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    p.click("Copy");
    EXPECT_EQ(banner(), "Nothing selected: copied all the words.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
    EXPECT_EQ(copies, 1);

    p.click("Start Selection");
    p.click("Right");
    EXPECT_EQ(controller.selection(), (TextSelection{0, 1}));
    // While selecting, the copy button goes by another name. Copying also ends the selecting, so
    // the next selection has to be started anew.
    p.click("Copy selection");
    EXPECT_EQ(banner(), "Copied 1 character.");
    EXPECT_FALSE(pad->editor().isSelecting());

    p.click("Start Selection");
    p.click("Right");
    p.click("Right");
    p.click("Right");
    // The new selection starts at caret 1, where the last one ended, and three steps right cover
    // "ell"; what remains is "ho world".
    p.click("Cut");
    EXPECT_EQ(banner(), "Cut 3 characters.");
    EXPECT_EQ(controller.text(), "ho world");
    EXPECT_EQ(told.back(), "ho world");

    // With the text emptied through the controller, Copy has neither a selection nor a whole text
    // to fall back on.
    controller.setText({});
    pad->editor().takeCurrent();
    p.click("Copy");
    EXPECT_EQ(banner(), "There are no words to copy yet.");
}

TEST_F(TrackpadTest, PasteColoursTheTextAndARecheckHidesAnEmptiedClipboard) {
    // Set before the pad is built, as the fixture has emptied the clipboard.
    QGuiApplication::clipboard()->setText(QString(QChar(0x2764)));
    open("I ", {}, 2);
    ScreenProbe p = probe();
    p.click("Paste");
    EXPECT_EQ(controller.text(), "I " + QString(QChar(0x2764)) + QChar(0xFE0F));
    // The pasted heart grows from one unit to two with its selector, so the caret goes from 2 to
    // 4.
    EXPECT_EQ(caret(), 4);

    // The button is still there after the clipboard is emptied; it is the tap that finds nothing
    // to paste, says so and takes the button away.
    QGuiApplication::clipboard()->clear();
    p.click("Paste");
    EXPECT_EQ(banner(), "Nothing to paste.");
    EXPECT_EQ(p.find("Paste", QAccessible::Button), nullptr);
}

TEST_F(TrackpadTest, ReadOnlyOffersOnlyWhatLeavesTheTextAlone) {
    open("words", {.readOnly = true, .onKeyboard = [] {}});
    ScreenProbe p = probe();
    for (const char* offered : {"Select all", "Copy", "Keyboard"}) EXPECT_NE(p.find(offered), nullptr) << offered;
    for (const char* hidden : {"Cut", "Paste", "Space", "New line", "Delete", "Undo", "Redo", "Cancel"})
        EXPECT_EQ(p.find(hidden), nullptr) << hidden;
}

TEST_F(TrackpadTest, OutsideCaretMovesArePutBackUnlessAccepted) {
    // The pad asks through a lambda that reads this flag by reference, so one pad can be tested
    // with both answers.
    bool accept = false;
    open("some text here", {.acceptsOutsideSelection = [&] { return accept; }});
    controller.setSelection(TextSelection::collapsed(5));
    EXPECT_EQ(caret(), 0);
    accept = true;
    controller.setSelection(TextSelection::collapsed(5));
    EXPECT_EQ(caret(), 5);
    controller.edit({"typed some text here", TextSelection::collapsed(5)});
    EXPECT_EQ(controller.text(), "typed some text here") << "typing is always taken over";
}

TEST_F(TrackpadTest, UndoAndRedoFollowTheHistory) {
    open("draft");
    ScreenProbe p = probe();
    // The caret is at 0, so the space goes in front of the word. Undo then returns to "draft", the
    // base that open() set.
    p.click("Space");
    EXPECT_EQ(controller.text(), " draft");
    p.click("Undo");
    EXPECT_EQ(controller.text(), "draft");
    p.click("Redo");
    EXPECT_EQ(controller.text(), " draft");
    EXPECT_EQ(told.back(), " draft");
}
