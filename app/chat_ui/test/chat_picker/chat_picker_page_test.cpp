// The chat picker's rows as a member and a screen reader meet them: check boxes with the chat's
// name and state, ticked by a tap, Space or Enter, a circle ticking its people, a search that
// leaves the ticks and the focused row alone, and a single pick answering at once.
#include "chat_ui/src/chat_picker/chat_picker_list.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "tests/support/wait_on_events.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velto::testing {
namespace {

// Drives the picker through the accessibility tree of a shown Navigator, so what is checked is the
// name, description and state each row exposes. The fixed order of the sample chats matters: tests
// reach rows by index and compare picked ids in that order. Two tests open ChatPickerPage directly
// and read its list and picks, while the single-pick test goes through pickChats as a running task
// and waits for its answer. Opening a route may take turns of the event loop, so each test waits
// for the page or its rows before touching them.
std::vector<PickableChat> sampleChats() {
    PickableChat circle{QStringLiteral("circle:3"), QStringLiteral("Climbing"), 0};
    // These are the user ids of Ann and Bo, so ticking Climbing ticks u5 and u6, and its
    // description counts 2 people.
    circle.members = {5, 6};
    return {{QStringLiteral("here"), QStringLiteral("Yourself (On This Device)")},
            {QStringLiteral("u5"), QStringLiteral("Ann"), 5},
            {QStringLiteral("u6"), QStringLiteral("Bo"), 6},
            {QStringLiteral("g9"), QStringLiteral("Book club"), 0},
            circle};
}

// The shared pointers are held by the coroutine itself, so a test that stops early leaves nothing
// dangling. The flag is set after the answer is stored, so once it reads true the answer can be
// read, even if that answer is empty.
QCoro::Task<> pickInto(QWidget* host, std::shared_ptr<std::optional<std::vector<PickableChat>>> answered,
                       std::shared_ptr<bool> done) {
    *answered = co_await pickChats(host, QStringLiteral("Send"), sampleChats(), QStringLiteral("Send to"), std::nullopt, true);
    *done = true;
}

class ChatPickerPageTest : public ::testing::Test {
protected:
    ChatPickerPageTest() {
        root.resize(420, 760);
        // A plain page lies at the bottom so that the picker opens on top of something, and the
        // navigator is shown because a child widget counts as visible only when its ancestors are.
        root.open(PageRoute::of([] { return new QWidget; }));
        root.show();
    }

    ChatPickerPage* open(bool single = false) {
        ChatPickerPage::Parts parts;
        parts.action = QStringLiteral("Send");
        parts.chats = sampleChats();
        parts.title = QStringLiteral("Send to");
        parts.single = single;
        // The builder keeps its own copy of the parts, so it does not depend on this method's
        // locals when it runs.
        root.open(PageRoute::of([this, parts] { return page = new ChatPickerPage(parts); }));
        // The page pointer is tested first because the builder may not have run yet.
        testing_support::waitOnEvents([this] { return page && page->isVisible(); }, std::chrono::seconds(5));
        QApplication::processEvents();
        return page;
    }

    // The row is looked up afresh on each call. A missing row also gives false, so a false result
    // alone does not prove that the row is on screen.
    bool checked(const QString& name) {
        QAccessibleInterface* row = ScreenProbe(&root).find(name, QAccessible::CheckBox);
        return row && row->state().checked;
    }

    static QStringList idsOf(const std::vector<PickableChat>& picked) {
        QStringList ids;
        for (const PickableChat& chat : picked) ids << chat.id();
        return ids;
    }

    // Reads the page, so open() must have run first; null means that no button carries the label.
    QPushButton* sendButton() const {
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Send")) return button;
        return nullptr;
    }

    AnimationsOff still;
    Navigator root;
    // Becomes null by itself when the page is deleted, so it never points at a page that has gone.
    QPointer<ChatPickerPage> page;
};

TEST_F(ChatPickerPageTest, RowsAreCheckBoxesThatATapSpaceOrACircleTicks) {
    open();
    ScreenProbe probe(&root);
    for (const char* name : {"Yourself (On This Device)", "Ann", "Bo", "Book club", "Climbing"}) {
        QAccessibleInterface* row = probe.find(QString::fromUtf8(name), QAccessible::CheckBox);
        ASSERT_TRUE(row) << name << "\n" << probe.describe().toStdString();
        EXPECT_TRUE(row->state().checkable);
        EXPECT_FALSE(row->state().checked);
    }
    EXPECT_EQ(probe.find(QStringLiteral("Climbing"), QAccessible::CheckBox)->text(QAccessible::Description),
              QStringLiteral("Circle \u00B7 picks each of its 2 people"));
    ASSERT_TRUE(sendButton());
    EXPECT_FALSE(sendButton()->isEnabled());

    ASSERT_TRUE(probe.click(QStringLiteral("Book club"), QAccessible::CheckBox));
    EXPECT_TRUE(checked(QStringLiteral("Book club")));
    EXPECT_TRUE(sendButton()->isEnabled());
    ASSERT_TRUE(probe.click(QStringLiteral("Book club"), QAccessible::CheckBox));
    EXPECT_FALSE(checked(QStringLiteral("Book club")));
    EXPECT_FALSE(sendButton()->isEnabled());

    // The keyboard ticks the current row; a screen reader's toggle does the same.
    ChatPickerList* list = page->list();
    list->setFocus();
    // Row 0 is "here", the first sample chat, and Space acts on whichever row is current.
    list->setCurrentIndex(list->model()->index(0, 0));
    probe.press(Qt::Key_Space);
    EXPECT_TRUE(checked(QStringLiteral("Yourself (On This Device)")));
    // Goes through the accessibility action alone, with no tap or key. It also leaves Bo ticked
    // before the circle is tapped, which the next step relies on.
    probe.find(QStringLiteral("Bo"), QAccessible::CheckBox)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(checked(QStringLiteral("Bo")));

    // A circle ticks each of its people and never itself.
    ASSERT_TRUE(probe.click(QStringLiteral("Climbing"), QAccessible::CheckBox));
    EXPECT_FALSE(checked(QStringLiteral("Climbing")));
    EXPECT_TRUE(checked(QStringLiteral("Ann")));
    EXPECT_TRUE(checked(QStringLiteral("Bo")));
    // The ticks came in the order here, u6, u5, yet the picks come back in the order of the list.
    EXPECT_EQ(idsOf(page->picked()), (QStringList{"here", "u5", "u6"}));
}

TEST_F(ChatPickerPageTest, ASearchLeavesTheTicksAndTheFocusedRow) {
    open();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.click(QStringLiteral("Bo"), QAccessible::CheckBox));
    ChatPickerList* list = page->list();
    // Rows run here, Ann, Bo, so Bo is row 2 before any search.
    const QModelIndex bo = list->model()->index(2, 0);
    list->setCurrentIndex(bo);
    // A persistent index follows its row when rows above it are removed, and turns invalid if the
    // row itself is removed or the model is reset. That tells a row that was kept from one built
    // again under the same name.
    const QPersistentModelIndex current(bo);

    ASSERT_TRUE(probe.type(QStringLiteral("Search"), QStringLiteral("b")));
    EXPECT_FALSE(probe.find(QStringLiteral("Ann"), QAccessible::CheckBox));
    EXPECT_TRUE(checked(QStringLiteral("Bo")));
    EXPECT_FALSE(checked(QStringLiteral("Book club")));
    EXPECT_TRUE(current.isValid()) << "the row was made anew";
    // Ann's row above is gone, so Bo's position has moved; the row number is taken from the index
    // and not assumed to be 2 still.
    EXPECT_EQ(list->rows().at(current.row()).id(), QStringLiteral("u6"));
    // The cast gives null if changing the rows pulled the focus out of the search field.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("b"));

    // This tick is made while the list is filtered, and it has to outlast clearing the search just
    // as Bo's earlier tick does.
    ASSERT_TRUE(probe.click(QStringLiteral("Book club"), QAccessible::CheckBox));
    field->clear();
    QApplication::processEvents();
    EXPECT_TRUE(probe.find(QStringLiteral("Ann"), QAccessible::CheckBox));
    EXPECT_EQ(idsOf(page->picked()), (QStringList{"u6", "g9"}));
}

TEST_F(ChatPickerPageTest, ASinglePickAnswersWithTheTappedChat) {
    auto answered = std::make_shared<std::optional<std::vector<PickableChat>>>();
    auto done = std::make_shared<bool>(false);
    QWidget* host = nullptr;
    root.open(PageRoute::of([&host] { return host = new QWidget; }));
    QApplication::processEvents();
    ASSERT_TRUE(host);
    // Started and not waited for, because the task can end only after the tap that this test makes
    // further down.
    startTask(QStringLiteral("pick"), pickInto(host, answered, done));
    ScreenProbe probe(&root);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return probe.find(QStringLiteral("Ann"), QAccessible::CheckBox); },
                                              std::chrono::seconds(5)));
    EXPECT_FALSE(probe.find(QStringLiteral("Send"), QAccessible::Button)) << "a single pick has no button";
    ASSERT_TRUE(probe.click(QStringLiteral("Ann"), QAccessible::CheckBox));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return *done; }, std::chrono::seconds(5)));
    ASSERT_TRUE(answered->has_value());
    EXPECT_EQ(idsOf(**answered), QStringList{"u5"});
}

}  // namespace
}  // namespace velto::testing
