// The words sheet: the post's title, words and links.
#include "create/src/ui/create_words_sheet.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "toolkit/src/sheet_route.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace velto;
using namespace velto::testing_support;

namespace {

using WordsSheets = StudioSheet;

// Gives each row as title and subtitle, in the order of the list passed in, so a whole set of
// links compares in one expectation. A labelled link has its label as title and its address as
// subtitle; one without a label has the address as title and an empty subtitle.
std::vector<std::pair<QString, QString>> linkRows(const QList<ListRow*>& rows) {
    std::vector<std::pair<QString, QString>> shown;
    for (ListRow* row : rows) shown.emplace_back(row->title(), row->subtitle());
    return shown;
}

}  // namespace

TEST(CreateWordsSheet, BadUrlAcceptsOnlyHttpAddressesWithADottedHost) {
    const QString refused = QStringLiteral("A web address starting with https://");
    // The flag says whether the address is accepted, which badUrl reports as nullopt. Blanks
    // around an address are tolerated and the scheme may be in capitals, but a blank inside the
    // host, a host without a dot or a missing scheme is refused.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"https://example.com", true},
        {"http://example.com/page?q=1", true},
        {"  https://shop.example.org/a  ", true},
        {"HTTPS://Example.com", true},
        {"ftp://example.com", false},
        {"mailto:ada@example.com", false},
        {"https://localhost", false},
        {"https://", false},
        {"example.com", false},
        {"https://exa mple.com", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto& [text, good] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(badUrl(QString::fromUtf8(text)), good ? std::nullopt : std::optional(refused));
    }
}

TEST_F(WordsSheets, TheTitleAndWordsCountAndTheSheetIsNotDraggedClosed) {
    bool closed = false;
    // The sheet writes into the fixture's project while it is open, so the expectations below read
    // project directly; closed turns true only once the sheet's task has finished.
    auto open = doneInto(editWordsAndLinks(home, project, changed()), closed);
    settleEvents();
    auto* sheet = qobject_cast<SheetRoute*>(modal());
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->look().draggable);
    EXPECT_TRUE(probe.shows(QStringLiteral("Words and links")));
    TextField* title = shown<TextField>().value(0);
    ASSERT_TRUE(title);
    EXPECT_EQ(QApplication::focusWidget(), title->input()) << "the empty title has the focus";
    QTest::keyClicks(title->input(), QStringLiteral("Summer"));
    EXPECT_EQ(project.title, QStringLiteral("Summer"));
    EXPECT_EQ(title->counterText(), QStringLiteral("6/120"));
    auto* words = find<QPlainTextEdit>(QStringLiteral("Words"), QAccessible::EditableText);
    ASSERT_TRUE(words);
    QTest::keyClicks(words, QStringLiteral("At sea"));
    EXPECT_EQ(project.text, QStringLiteral("At sea"));
    EXPECT_TRUE(probe.shows(QStringLiteral("6/1500")));
    // One change for each key: six for "Summer" and six for "At sea", the blank included. Each
    // change also starts a save of the draft.
    EXPECT_EQ(changes, 12);
    ASSERT_TRUE(probe.click(QStringLiteral("OK"), QAccessible::Button));
    ASSERT_TRUE(closed);
    // Reads the draft through new stores over the same folder once pending writes end, so the
    // texts must have reached the disk and not just the project in memory.
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, QStringLiteral("Summer"));
    EXPECT_EQ(back->text, QStringLiteral("At sea"));

    bool again = false;
    auto reopen = doneInto(editWordsAndLinks(home, project, changed()), again);
    settleEvents();
    // Only a focused line edit fails this; no focus at all, or focus on another kind of widget,
    // passes.
    EXPECT_FALSE(QApplication::focusWidget() && qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        << "words already there leave the focus alone";
}

TEST_F(WordsSheets, LinksAreAddedEditedAndRemovedAndACancelledWordsQuestionKeepsTheLink) {
    project.title = QStringLiteral("Trip");
    project.links = {CreateLink{.url = QStringLiteral("https://a.example/x")},
                     CreateLink{.url = QStringLiteral("https://shop.example"), .label = QStringLiteral("Shop")}};
    bool closed = false;
    auto open = doneInto(editWordsAndLinks(home, project, changed()), closed);
    using Rows = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(linkRows(shown<ListRow>()), (Rows{{QStringLiteral("https://a.example/x"), QString()},
                                               {QStringLiteral("Shop"), QStringLiteral("https://shop.example")}}));

    ASSERT_TRUE(probe.click(QStringLiteral("Add a link"), QAccessible::Button));
    ASSERT_TRUE(question());
    EXPECT_TRUE(probe.shows(QStringLiteral("Add a link")));
    EXPECT_EQ(question()->answer(), QStringLiteral("https://"));
    // Edits and confirms by hand, because answer() reports only that a question was open, not that
    // its text was accepted. The caret at 17 is the end of the text: 8 characters of scheme and
    // slashes plus 9 of "localhost".
    question()->controller()->edit({QStringLiteral("https://localhost"), TextSelection::collapsed(17)});
    question()->confirm();
    EXPECT_EQ(question()->shownError(), QStringLiteral("A web address starting with https://")) << "the question stays open";
    // The blanks around the address are gone in the stored link, and accepting it brings up the
    // second question, for the label.
    ASSERT_TRUE(answer(QStringLiteral("  https://new.example/p  ")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Shown before the address. Leave empty for none.")));
    ASSERT_TRUE(answer(QString()));
    ASSERT_EQ(project.links.size(), 3u);
    EXPECT_EQ(project.links[2], (CreateLink{.url = QStringLiteral("https://new.example/p")}));
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(probe.click(QStringLiteral("Shop")));
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->answer(), QStringLiteral("https://shop.example"));
    // The new address is accepted here but held back until the label is answered too; cancelling
    // at that point drops it, so neither links[1] nor the count moves.
    ASSERT_TRUE(answer(QStringLiteral("https://shop2.example")));
    EXPECT_EQ(question()->answer(), QStringLiteral("Shop"));
    ASSERT_TRUE(probe.click(QStringLiteral("Cancel"), QAccessible::Button));
    settleEvents();
    EXPECT_EQ(project.links[1], (CreateLink{.url = QStringLiteral("https://shop.example"), .label = QStringLiteral("Shop")}))
        << "a cancelled second question leaves the link as it was";
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(probe.click(QStringLiteral("Shop")));
    ASSERT_TRUE(answer(QStringLiteral("http://shop2.example")));
    ASSERT_TRUE(answer(QStringLiteral("Our shop")));
    EXPECT_EQ(project.links[1], (CreateLink{.url = QStringLiteral("http://shop2.example"), .label = QStringLiteral("Our shop")}));

    ASSERT_TRUE(probe.click(QStringLiteral("Remove"), QAccessible::Button));
    settleEvents();
    EXPECT_EQ(linkRows(shown<ListRow>()), (Rows{{QStringLiteral("Our shop"), QStringLiteral("http://shop2.example")},
                                               {QStringLiteral("https://new.example/p"), QString()}}));
    // Three in all: one link added, one edited and one removed. The cancelled edit adds none.
    EXPECT_EQ(changes, 3);
    closePages();
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->links, project.links);
}
