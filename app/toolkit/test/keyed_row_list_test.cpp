#include "toolkit/src/ui/keyed_row_list.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "screen_probe.h"

using namespace velto;

namespace {

struct Setting {
    QString key;
    QString value;
};

int made = 0;

// Each row is a field named by its key, so a kept row shows as a kept widget with its focus.
void show(KeyedRowList& list, const std::vector<Setting>& settings) {
    list.setItems(
        settings, [](const Setting& s) { return s.key; },
        [](const Setting& s) {
            ++made;
            auto* field = new QLineEdit;
            field->setAccessibleName(s.key);
            return field;
        },
        [](QWidget* row, const Setting& s) {
            auto* field = static_cast<QLineEdit*>(row);
            if (!field->hasFocus()) field->setText(s.value);
        });
}

}  // namespace

TEST(KeyedRowList, KeepsTheWidgetOfEveryKeptKeyAndPutsRowsInTheNewOrder) {
    made = 0;
    KeyedRowList list;
    show(list, {{"name", "Ada"}, {"city", "Oslo"}, {"pin", "1234"}});
    list.show();
    ScreenProbe probe(&list);
    QWidget* name = list.row("name");
    QPointer<QWidget> pin = list.row("pin");
    probe.type("city", " West");

    show(list, {{"email", "a@b.c"}, {"city", "Bergen"}, {"name", "Ada L."}});
    EXPECT_EQ(made, 4) << "one new row";
    EXPECT_EQ(list.keys(), QStringList({"email", "city", "name"}));
    EXPECT_EQ(list.row("name"), name);
    EXPECT_EQ(probe.value("name"), "Ada L.") << "a kept row is updated";
    EXPECT_TRUE(pin.isNull()) << "a row that went is deleted";
    EXPECT_TRUE(list.row("city")->hasFocus());
    EXPECT_EQ(probe.value("city"), "Oslo West") << "what the member typed stays";
    auto* layout = static_cast<QVBoxLayout*>(list.layout());
    ASSERT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->itemAt(0)->widget(), list.row("email"));
    EXPECT_EQ(layout->itemAt(2)->widget(), name);
    EXPECT_TRUE(list.row("email")->isVisible());
}

// A screen reader reads the rows in the order of the list's children: after every change they
// stand in the order shown, however the rows moved.
TEST(KeyedRowList, KeepsItsChildrenInTheOrderShown) {
    const std::vector<std::vector<Setting>> lists = {
        {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}},
        {{"e", ""}, {"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}},  // a new first row
        {{"b", ""}, {"c", ""}, {"a", ""}, {"e", ""}, {"d", ""}},  // rows moved down and up
        {{"d", ""}, {"c", ""}, {"b", ""}, {"a", ""}},             // turned round, one gone
        {{"d", ""}, {"c", ""}, {"f", ""}, {"b", ""}, {"a", ""}},  // one new in the middle
        {{"a", ""}, {"d", ""}, {"c", ""}, {"f", ""}, {"b", ""}},  // the last row first
    };
    KeyedRowList list;
    list.show();
    for (const std::vector<Setting>& settings : lists) {
        show(list, settings);
        QStringList children;
        for (QObject* child : list.children())
            if (auto* widget = qobject_cast<QWidget*>(child)) children << widget->accessibleName();
        QStringList keys;
        for (const Setting& setting : settings) keys << setting.key;
        EXPECT_EQ(children, keys);
        EXPECT_EQ(list.keys(), keys);
    }
}
