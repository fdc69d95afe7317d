// The account line under a draft, the room question and the conflict sheet.
#include "create/src/ui/create_cloud_dialogs.h"
#include "create/src/ui/create_cloud_line.h"
#include "navigator_window.h"
#include "screen_probe.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

namespace {

struct CloudScreen : ::testing::Test, testing_support::NavigatorWindow {
    ScreenProbe probe{&window};
};

template <typename T>
struct Answer {
    bool done = false;
    T value{};
};

template <typename T>
QCoro::Task<> catchInto(QCoro::Task<T> task, Answer<T>& out) {
    out.value = co_await std::move(task);
    out.done = true;
}

QCoro::Task<> markDone(QCoro::Task<> task, bool& done) {
    co_await std::move(task);
    done = true;
}

}  // namespace

TEST(CreateCloudLine, EachKindHasItsIconAndColour) {
    const Theme& theme = Theme::app();
    enum class Role { error, primary, muted };
    struct Case {
        CreateCloudKind kind;
        const char* icon;
        Role role;
    };
    const std::vector<Case> cases = {
        {CreateCloudKind::saved, "cloud_done", Role::primary},
        {CreateCloudKind::uploading, "cloud_upload", Role::muted},
        {CreateCloudKind::pending, "cloud_upload", Role::muted},
        {CreateCloudKind::downloading, "cloud_download", Role::muted},
        {CreateCloudKind::waiting, "cloud_off", Role::muted},
        {CreateCloudKind::remote, "cloud_queue", Role::muted},
        {CreateCloudKind::conflict, "sync_problem", Role::error},
        {CreateCloudKind::full, "error_outline", Role::error},
        {CreateCloudKind::refused, "error_outline", Role::error},
    };
    ASSERT_EQ(cases.size() + 1, createCloudKinds.size()) << "every kind but none has a row";
    for (const Case& c : cases) {
        const QColor expected = c.role == Role::error     ? theme.scheme.error
                                : c.role == Role::primary ? theme.scheme.primary
                                                          : theme.mutedText();
        EXPECT_EQ(createCloudIcon(c.kind), QString::fromUtf8(c.icon)) << c.icon;
        EXPECT_EQ(createCloudColour(c.kind, theme), expected) << c.icon;
        const QString glyph = VeltoIcons::glyph(createCloudIcon(c.kind));
        ASSERT_FALSE(glyph.isEmpty()) << c.icon << " is in the icon table";
        if (VeltoIcons::available()) {
            EXPECT_TRUE(QFontMetrics(VeltoIcons::font(14)).inFont(glyph.at(0))) << c.icon;
        }
    }
    EXPECT_TRUE(createCloudIcon(CreateCloudKind::none).isEmpty());
}

TEST(CreateCloudLine, NoneOrEmptyWordsTakeNoRoom) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* line = new CreateCloudLine({CreateCloudKind::waiting, QStringLiteral("Waiting for a connection")}, &page);
    column->addWidget(line);
    page.resize(300, 200);
    page.show();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->words().text(), QStringLiteral("Waiting for a connection"));
    EXPECT_EQ(line->icon().name(), QStringLiteral("cloud_off"));
    EXPECT_EQ(line->icon().colour(), Theme::of(line).mutedText());
    EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);

    for (const CreateCloudState& state : {CreateCloudState{CreateCloudKind::saved, QString()},
                                          CreateCloudState{CreateCloudKind::none, QStringLiteral("Anything")}}) {
        line->setState(state);
        EXPECT_FALSE(line->isVisible());
        EXPECT_FALSE(line->showsState());
    }
    line->setState({CreateCloudKind::full, QStringLiteral("Not in your account: you can keep 5 drafts")});
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->icon().colour(), Theme::of(line).scheme.error);
}

TEST(CreateCloudLine, LongWordsWrapOntoTwoLinesAndEndInAnEllipsis) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    const QString words = QStringLiteral("The picture in clip 3 of \"A very long summer\" is too big to keep in your "
                                         "account (the most is 60 MB). The draft stays on this device.");
    auto* line = new CreateCloudLine({CreateCloudKind::refused, words}, &page);
    column->addWidget(line);
    column->addStretch();
    page.resize(200, 300);
    page.show();
    QCoreApplication::processEvents();
    const QStringList shown = line->words().shownLines();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(line->words().accessibleName(), words) << "a screen reader reads the whole words";
}

TEST_F(CloudScreen, TheRoomQuestionReadsTheLimitWhenItOpensAndDraftsRunsTheAction) {
    int limit = 5;
    int opened = 0;
    CreateFullParts parts{.openDrafts = [&] { ++opened; }, .limit = [&] { return limit; }};
    limit = 8;
    bool closed = false;
    auto first = markDone(showCreateFull(home, parts), closed);
    EXPECT_TRUE(probe.shows(QStringLiteral("No room for another draft")));
    EXPECT_TRUE(probe.shows(QStringLiteral("You can keep 8 drafts. Delete one to start another.")));
    ASSERT_TRUE(probe.click(QStringLiteral("Close"), QAccessible::Button));
    EXPECT_TRUE(closed);
    EXPECT_EQ(opened, 0);

    parts.words = QStringLiteral("You can keep 3 drafts. Delete one to start another.");
    bool done = false;
    auto second = markDone(showCreateFull(home, parts), done);
    EXPECT_TRUE(probe.shows(QStringLiteral("You can keep 3 drafts. Delete one to start another.")));
    ASSERT_TRUE(probe.click(QStringLiteral("Drafts"), QAccessible::Button));
    EXPECT_TRUE(done);
    EXPECT_EQ(opened, 1);
}

TEST_F(CloudScreen, EachConflictRowGivesItsAnswerAndDismissingGivesNothing) {
    const std::vector<std::pair<QString, CreateConflictChoice>> rows = {
        {QStringLiteral("Keep this one"), CreateConflictChoice::keepThis},
        {QStringLiteral("Use the other one"), CreateConflictChoice::useOther},
        {QStringLiteral("Keep both"), CreateConflictChoice::keepBoth},
    };
    for (const auto& [title, choice] : rows) {
        Answer<std::optional<CreateConflictChoice>> answer;
        auto asked = catchInto(askCreateConflict(home, QStringLiteral("Beach day")), answer);
        EXPECT_TRUE(probe.shows(QStringLiteral("This draft was changed on another device")));
        EXPECT_TRUE(probe.shows(QStringLiteral(
            "\"Beach day\" was saved on another of your devices since this one last had it. Which do you want?")));
        ASSERT_TRUE(probe.click(title, QAccessible::Button)) << title.toStdString();
        ASSERT_TRUE(answer.done);
        EXPECT_EQ(answer.value, choice) << title.toStdString();
    }

    Answer<std::optional<CreateConflictChoice>> keyed;
    auto byKeys = catchInto(askCreateConflict(home, QStringLiteral("Beach day")), keyed);
    for (int tabs = 0; tabs < 8 && !(QApplication::focusWidget() &&
                                      QApplication::focusWidget()->accessibleName() == QStringLiteral("Keep both"));
         ++tabs) {
        probe.press(Qt::Key_Tab);
    }
    ASSERT_TRUE(QApplication::focusWidget());
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Keep both")) << "Tab reaches the rows";
    probe.press(Qt::Key_Return);
    ASSERT_TRUE(keyed.done);
    EXPECT_EQ(keyed.value, CreateConflictChoice::keepBoth);

    Answer<std::optional<CreateConflictChoice>> dismissed{false, CreateConflictChoice::keepThis};
    auto asked = catchInto(askCreateConflict(home, QStringLiteral("This draft")), dismissed);
    QAccessibleInterface* row = probe.find(QStringLiteral("Use the other one"), QAccessible::Button);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(QAccessible::Description),
              QStringLiteral("The changes made here are replaced by the other device's"));
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(dismissed.done);
    EXPECT_FALSE(dismissed.value);
}
