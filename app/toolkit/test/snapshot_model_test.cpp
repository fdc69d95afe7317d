/*
 * Gives a list model one snapshot after another and checks which row signals it sends, what it
 * shows afterwards and whether persistent indexes follow their items. Short strings are parsed
 * into records, and a table of before and after strings runs through one parameterised test. Spies
 * and held indexes are set up between the two snapshots, so that only the difference is counted.
 * Separate tests cover records held by shared pointer, the data roles, and the diff function by
 * itself on long input.
 */
#include "toolkit/src/snapshot_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace velto;

namespace {

struct Line {
    QString id;
    QString text;
    // Compares id and text, so a line with the same id and another text is the same row with
    // changed content.
    bool operator==(const Line&) const = default;
};

// "a b c" is lines a, b, c; "b=x" is line b with the text x (the text is the id otherwise).
std::vector<Line> lines(const QString& spec) {
    std::vector<Line> result;
    // Skipping empty parts makes "" an empty snapshot and lets the generated specs below begin
    // with a space.
    for (const QString& word : spec.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split('=');
        result.push_back({parts[0], parts.value(1, parts[0])});
    }
    return result;
}

SnapshotModel<Line>::Rules lineRules() {
    // The key decides which row an item is across snapshots; the text is what the row shows.
    return {.key = [](const Line& line) { return line.id; }, .text = [](const Line& line) { return line.text; }};
}

QStringList shownTexts(const QAbstractItemModel& model) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, 0).data().toString();
    return texts;
}

// Counts signals and not rows: going from nothing to "a b c" is one insertion, since the three
// rows arrive as one range.
struct Announced {
    int inserted = 0, removed = 0, moved = 0, changed = 0, reset = 0;
    bool operator==(const Announced&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Announced& a) {
    return out << "inserted " << a.inserted << ", removed " << a.removed << ", moved " << a.moved << ", changed "
               << a.changed << ", reset " << a.reset;
}

struct DiffCase {
    const char* what;
    QString before, after;
    Announced announced;
};

// GoogleTest finds this by its name and argument type, and prints the case's description instead
// of its raw bytes.
void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.what; }

class SnapshotModelDiff : public ::testing::TestWithParam<DiffCase> {};

}  // namespace

// Each announcement is one signal; rows the views hold (selection, current row) follow their
// items, and the model shows the new snapshot afterwards.
TEST_P(SnapshotModelDiff, AnnouncesTheDifferenceRowByRow) {
    const DiffCase& c = GetParam();
    SnapshotModel<Line> model(lineRules());
    model.setSnapshot(lines(c.before));
    // Checks the model's signals against Qt's rules for item models during the second setSnapshot,
    // and aborts the program on a violation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Persistent indexes are what Qt updates when rows move; a plain QModelIndex would keep its
    // old row number. They are stored by id to be looked up in the new snapshot.
    std::map<QString, QPersistentModelIndex> held;
    for (int row = 0; row < model.rowCount(); ++row) held.emplace(model.at(row).id, model.index(row));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted), removed(&model, &QAbstractItemModel::rowsRemoved),
        moved(&model, &QAbstractItemModel::rowsMoved), changed(&model, &QAbstractItemModel::dataChanged),
        reset(&model, &QAbstractItemModel::modelReset);
    const std::vector<Line> after = lines(c.after);
    model.setSnapshot(after);

    const Announced announced{int(inserted.count()), int(removed.count()), int(moved.count()), int(changed.count()),
                              int(reset.count())};
    EXPECT_EQ(announced, c.announced) << c.what;
    EXPECT_EQ(model.snapshot(), after) << c.what;
    QStringList afterTexts;
    for (const Line& line : after) afterTexts << line.text;
    EXPECT_EQ(shownTexts(model), afterTexts) << c.what;
    // A reset invalidates the held indexes, so there is nothing to follow after one.
    if (c.announced.reset) return;
    for (const auto& [id, index] : held) {
        const auto still = std::find_if(after.begin(), after.end(), [&](const Line& line) { return line.id == id; });
        if (still == after.end()) {
            EXPECT_FALSE(index.isValid()) << c.what << ": " << id.toStdString() << " went";
        } else {
            // For "a b c d" becoming "d a b c", the index held for a goes from row 0 to 1 and the
            // one for d from row 3 to 0.
            EXPECT_EQ(index.row(), still - after.begin()) << c.what << ": " << id.toStdString() << " is followed";
        }
    }
}

namespace {

QString manyScatteredInserts() {
    QString spec;
    // Puts a new line after each kept one (k0 new0 k1 new1 and so on), so the insertions form 100
    // separate ranges. The case expects one reset in place of 100 signals.
    for (int i = 0; i < 100; ++i) spec += QString(" k%1 new%1").arg(i);
    return spec;
}

QString manyKept() {
    QString spec;
    for (int i = 0; i < 100; ++i) spec += QString(" k%1").arg(i);
    return spec;
}

}  // namespace

// In the mixed case b is removed, f moves in front of d, x is inserted between them and c gets a
// new text: one signal of each kind. A key that occurs twice cannot name one row, so that snapshot
// is expected to reset the model.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotModelDiff,
    ::testing::Values(DiffCase{"the first snapshot", "", "a b c", {.inserted = 1}},
                    DiffCase{"one line appended", "a b c", "a b c d", {.inserted = 1}},
                    DiffCase{"older lines come in front", "c d", "a b c d", {.inserted = 1}},
                    DiffCase{"one line changed", "a b c", "a b=edited c", {.changed = 1}},
                    DiffCase{"one line removed", "a b c", "a c", {.removed = 1}},
                    DiffCase{"nothing changed", "a b c", "a b c", {}},
                    DiffCase{"a chat with news moves to the top", "a b c d", "d a b c", {.moved = 1}},
                    DiffCase{"the first goes last", "a b c d", "b c d a", {.moved = 1}},
                    DiffCase{"two swap places", "a b c d", "a c b d", {.moved = 1}},
                    DiffCase{"everything new", "a b", "x y z", {.inserted = 1, .removed = 1}},
                    DiffCase{"emptied", "a b c", "", {.removed = 1}},
                    DiffCase{"mixed",
                             "a b c d e f",
                             "a c=edited f x d e",
                             {.inserted = 1, .removed = 1, .moved = 1, .changed = 1}},
                    DiffCase{"a hundred scattered insertions are a new list", manyKept(), manyScatteredInserts(),
                             {.reset = 1}},
                    DiffCase{"a key twice in the new snapshot", "a b c", "a x x c", {.reset = 1}}),
    [](const ::testing::TestParamInfo<DiffCase>& info) {
        // Test names may hold only letters, digits and underscores, so the words are joined with
        // capitals: "one line appended" becomes OneLineAppended. The descriptions must stay
        // distinct after this, because names may not repeat.
        std::string name;
        bool wordStart = true;
        for (const char* c = info.param.what; *c; ++c) {
            // The cast is needed because std::isalnum is undefined for a negative char.
            const auto letter = static_cast<unsigned char>(*c);
            if (std::isalnum(letter)) name += char(wordStart ? std::toupper(letter) : letter);
            wordStart = !std::isalnum(letter);
        }
        return name;
    });

TEST(SnapshotModel, SharedPointersCompareByIdentity) {
    using Shared = std::shared_ptr<const Line>;
    SnapshotModel<Shared> model({.key = [](const Shared& line) { return line->id; },
                                 .text = [](const Shared& line) { return line->text; }});
    const Shared a = std::make_shared<const Line>(Line{"a", "hello"});
    const Shared b = std::make_shared<const Line>(Line{"b", "there"});
    model.setSnapshot({a, b});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 1 gets a copy of b with equal fields at another address, which counts as a change; row 0
    // keeps the same pointer and is not announced.
    model.setSnapshot({a, std::make_shared<const Line>(*b)});
    ASSERT_EQ(changed.count(), 1) << "a new record is a new row content, even when equal";
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    // The very same pointers again must stay silent, so the count remains 1.
    model.setSnapshot(model.snapshot());
    EXPECT_EQ(changed.count(), 1);
}

TEST(SnapshotModel, TheMainTextIsWhatScreenReadersReadAndOtherRolesComeFromTheRules) {
    auto rules = lineRules();
    // This rule answers for roles other than the main text; an invalid QVariant means that there
    // is nothing for that role.
    rules.data = [](const Line& line, int role) { return role == Qt::ToolTipRole ? QVariant(line.id) : QVariant(); };
    SnapshotModel<Line> model(rules);
    model.setSnapshot(lines("a=Ann"));
    const QModelIndex row = model.index(0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), "Ann");
    EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString(), "Ann");
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), "a");
    EXPECT_FALSE(row.data(Qt::DecorationRole).isValid());
}

// Two snapshots of 100,000 lines that share most of them: the diff reads each key a bounded
// number of times and announces only what differs.
TEST(SnapshotDiff, LongSnapshotsThatShareMostLinesAreComparedInLinearTime) {
    using Shared = std::shared_ptr<const Line>;
    constexpr int count = 100000;
    std::vector<Shared> before;
    before.reserve(count);
    for (int i = 0; i < count; ++i) before.push_back(std::make_shared<const Line>(Line{QString::number(i), "line"}));
    std::vector<Shared> after = before;
    // The erase comes first, so count / 2 below is already a row of the new snapshot: row 50,000
    // there held id 50,001 and keeps that id with a new text. After the erase 99,999 lines remain,
    // and the appended one lands on row 99,999.
    after.erase(after.begin() + 10);
    after[count / 2] = std::make_shared<const Line>(Line{after[count / 2]->id, "edited"});
    after.push_back(std::make_shared<const Line>(Line{"new", "line"}));

    qint64 keyReads = 0, compares = 0;
    const SnapshotDiff diff = diffSnapshots(
        before, after,
        [&](const Shared& line) {
            ++keyReads;
            return line->id;
        },
        [&](const Shared& a, const Shared& b) {
            ++compares;
            return a == b;
        });

    EXPECT_FALSE(diff.reset);
    // The steps are meant to be applied in this order. Removing row 10 leaves 99,999 rows, the
    // insertion at 99,999 then adds to the end, and the change names its row in the finished list.
    const std::vector<SnapshotStep> expected{{SnapshotStep::Kind::Remove, 10},
                                             {SnapshotStep::Kind::Insert, count - 1},
                                             {SnapshotStep::Kind::Change, count / 2}};
    EXPECT_EQ(diff.steps, expected);
    // Allows three key reads for each line of both snapshots, 600,000 in all, and one comparison
    // for each old line. Comparing every line with every other would take 10,000,000,000.
    EXPECT_LE(keyReads, 3 * qint64(before.size() + after.size()));
    EXPECT_LE(compares, count);
}
