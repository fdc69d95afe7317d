// The double-tap text menu (its items for a table of field states, the double tap's time and
// distance, the word it selects) and the select-text dialog.
#include "screen_probe.h"
#include "toolkit/src/menu_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/double_tap_text_menu.h"
#include "ui/src/text/text_field_access.h"
#include "ui/src/text/text_selector_dialog.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

using MenuItemKind = TextMenuItem::Kind;

// Comparing the labels as a list checks the order and any doubles along with what is offered.
QStringList labels(const std::vector<TextMenuItem>& items) {
    QStringList out;
    for (const TextMenuItem& item : items) out << item.label;
    return out;
}

// Shows one focused line edit with the menu attached. The tests count on its words: "brave" covers
// characters 6 to 10, and the three spaces after it are 11 to 13. The fixed width leaves room for
// taps more than 100 px apart.
struct MenuTest : ::testing::Test {
    VirtualTime time;
    Navigator nav;
    QLineEdit* field = nullptr;
    MenuTest() {
        Navigator::setRoot(&nav);
        nav.resize(600, 500);
        nav.show();
        nav.open(PageRoute::of([this] {
            field = new QLineEdit("hello brave   new world");
            field->setFixedWidth(560);
            DoubleTapTextMenu::attach(field);
            return field;
        }));
        settleEventLoop();
        QApplication::setActiveWindow(&nav);
        field->setFocus();
    }
    // The current banner is reached through a static call and not through this fixture, so one
    // left by a test is hidden here before the next begins. Hiding goes by the banner's text,
    // which is read from its label.
    ~MenuTest() override {
        if (QWidget* banner = NotificationBar::currentWidget())
            NotificationBar::hide(banner->findChild<QLabel*>("bannerText")->text());
    }
    bool menuOpen() const { return dynamic_cast<MenuRoute*>(nav.current()) != nullptr; }
    // Measures the text before the character and adds 6 px to land past its start. This holds only
    // while the field shows its text from the beginning, unscrolled.
    QPoint atCharacter(int index) const {
        const QString before = field->text().left(index);
        return QPoint(field->fontMetrics().horizontalAdvance(before) + 6, field->height() / 2);
    }
    // No virtual time passes between press and release, so the gap between two taps is exactly
    // what a test advances.
    void tap(QPoint at) {
        QTest::mousePress(field, Qt::LeftButton, {}, at);
        QTest::mouseRelease(field, Qt::LeftButton, {}, at);
    }
};

}  // namespace

// Cut, Copy, Paste and Select all come first in that order, then the remaining offered items in
// the order they were given. An offered item keeps its own label and stops a second one of its
// kind from being added. Select all is left out when the field is empty or wholly selected.
TEST(TextMenuItems, AddedWhereMissingAndAlwaysInOneOrder) {
    const TextMenuActions none;
    struct Case {
        const char* what;
        std::vector<TextMenuItem> offered;
        TextValue value;
        QStringList want;
        // Last in the struct and false by default, so that only the read-only rows have to name
        // it.
        bool readOnly = false;
    } cases[] = {
        {"empty field", {}, {"", TextSelection::collapsed(0)}, {"Paste"}},
        {"caret only", {}, {"words", TextSelection::collapsed(2)}, {"Paste", "Select all"}},
        {"part selected", {}, {"words", {1, 3}}, {"Cut", "Copy", "Paste", "Select all"}},
        {"all selected", {}, {"words", {0, 5}}, {"Cut", "Copy", "Paste"}},
        {"platform items keep theirs and go last",
         {{MenuItemKind::other, "Undo", {}}, {MenuItemKind::paste, "Paste here", {}}, {MenuItemKind::other, "Delete", {}}},
         {"words", {1, 3}},
         {"Cut", "Copy", "Paste here", "Select all", "Undo", "Delete"}},
        {"read-only, part selected", {}, {"words", {1, 3}}, {"Copy", "Select all"}, true},
        {"read-only, caret only", {}, {"words", TextSelection::collapsed(2)}, {"Select all"}, true},
        {"read-only drops what edits, offered or not",
         {{MenuItemKind::cut, "Cut", {}}, {MenuItemKind::paste, "Paste", {}}, {MenuItemKind::copy, "Copy", {}}},
         {"words", {0, 5}},
         {"Copy"},
         true},
    };
    for (Case& c : cases)
        EXPECT_EQ(labels(DoubleTapTextMenu::itemsOf(c.offered, c.value, none, c.readOnly)), c.want) << c.what;
}

// The shown password and the select-text dialog are read-only fields: the menu over them copies
// but never cuts, and nothing writes into them.
TEST(TextMenuItems, AReadOnlyFieldOffersNoCutOrPasteAndKeepsItsText) {
    QLineEdit shown("hunter2");
    shown.setReadOnly(true);
    // With part of the text selected an editable field would offer Cut, so its absence here comes
    // from the read-only state.
    shown.setSelection(0, 4);
    const QStringList items = labels(DoubleTapTextMenu::itemsOf(&shown));
    EXPECT_TRUE(items.contains("Copy"));
    EXPECT_FALSE(items.contains("Cut"));
    EXPECT_FALSE(items.contains("Paste"));
    // Writes past the menu, straight through the field access, which has to leave a read-only
    // field's text as it was.
    TextFieldAccess::setValue(&shown, {"", TextSelection::collapsed(0)});
    EXPECT_EQ(shown.text(), "hunter2");

    QPlainTextEdit dialogText("Some words to pick from");
    dialogText.setReadOnly(true);
    QTextCursor c = dialogText.textCursor();
    c.setPosition(0);
    // Keeping the anchor at 0 while the position goes to 4 selects "Some"; without it the caret
    // would only move.
    c.setPosition(4, QTextCursor::KeepAnchor);
    dialogText.setTextCursor(c);
    EXPECT_FALSE(labels(DoubleTapTextMenu::itemsOf(&dialogText)).contains("Cut"));
    TextFieldAccess::setValue(&dialogText, {"", TextSelection::collapsed(0)});
    EXPECT_EQ(dialogText.toPlainText(), "Some words to pick from");
}

// The two taps hit different characters of the same word, 300 ms apart, which still counts as a
// double tap. The menu opens 350 ms after the second tap: not at 349, but one later.
TEST_F(MenuTest, ADoubleTapSelectsTheWordAndOpensTheMenuAfterItsWait) {
    tap(atCharacter(7));
    time.advance(300ms);
    tap(atCharacter(8));
    time.advance(349ms);
    EXPECT_FALSE(menuOpen());
    time.advance(1ms);
    settleEventLoop();
    EXPECT_TRUE(menuOpen());
    EXPECT_EQ(field->selectedText(), "brave");
    const QStringList items = labels(DoubleTapTextMenu::itemsOf(field));
    for (const char* item : {"Cut", "Copy"}) EXPECT_EQ(items.count(item), 1) << "the field's own and no second one";
    EXPECT_EQ(items.mid(0, 2), (QStringList{"Cut", "Copy"}));
}

TEST_F(MenuTest, TapsTooSlowOrTooFarApartAreNoDoubleTap) {
    tap(atCharacter(1));
    time.advance(301ms);
    tap(atCharacter(1));
    time.advance(1s);
    EXPECT_FALSE(menuOpen()) << "301 ms apart";

    // Keeps the taps of the first half from pairing with those below.
    time.advance(1s);
    tap(QPoint(10, 5));
    // Only 10 ms apart, so the distance of 111 - 10 = 101 px is what rules out the double tap.
    time.advance(10ms);
    tap(QPoint(111, 5));
    time.advance(1s);
    EXPECT_FALSE(menuOpen()) << "101 px apart";
}

// Character 12 is the middle one of the three spaces, so the tap has white space on both sides and
// no word to select.
TEST_F(MenuTest, DoubleTappingWhiteSpaceSelectsNothingButOpensTheMenu) {
    tap(atCharacter(12));
    time.advance(100ms);
    tap(atCharacter(12));
    time.advance(350ms);
    settleEventLoop();
    EXPECT_TRUE(menuOpen());
    EXPECT_FALSE(field->hasSelectedText());
    // A third quick tap starts a new pair.
    nav.pop();
    tap(atCharacter(12));
    time.advance(1s);
    EXPECT_FALSE(menuOpen());
}

TEST(TextSelector, CopyWithNothingSelectedCopiesAllAndClosesAndCloseLeavesTheClipboard) {
    VirtualTime time;
    Navigator nav;
    Navigator::setRoot(&nav);
    nav.resize(480, 900);
    nav.show();
    nav.open(PageRoute::of([] { return new QLabel("Chat"); }));
    // Starting from an empty clipboard is what lets the check after Close show that nothing was
    // copied.
    QGuiApplication::clipboard()->clear();

    bool closed = false;
    // The task waits at the dialog and resumes once it is gone, so the flag tells when the dialog
    // has closed. The lambda holds the flag by reference, which is why it lives outside the task.
    startOwnedTask(&nav, "selector", [&]() -> QCoro::Task<> {
        co_await showTextSelector(&nav, "See you at the station");
        closed = true;
    });
    // Lets the task run as far as showing the dialog, before the probe looks for it.
    settleEventLoop();
    ScreenProbe probe(&nav);
    ASSERT_TRUE(probe.shows("Select text"));
    EXPECT_EQ(probe.find("Cut"), nullptr);
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(probe.widget("Text to select"))->isReadOnly());
    probe.click("Close");
    settleEventLoop();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    // Set back to false, or the first round's result would pass for the second one's.
    closed = false;
    startOwnedTask(&nav, "selector", [&]() -> QCoro::Task<> {
        co_await showTextSelector(&nav, "See you at the station");
        closed = true;
    });
    settleEventLoop();
    ScreenProbe again(&nav);
    again.click("Copy");
    settleEventLoop();
    EXPECT_TRUE(closed);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "See you at the station");
    EXPECT_TRUE(NotificationBar::showing("Nothing selected: copied all the words."));
    // This test runs without the menu fixture, whose destructor would hide the banner, so it does
    // so itself.
    NotificationBar::hide("Nothing selected: copied all the words.");
}
