/*
 * Checks how note text is split into text, list, sheet and document blocks and how blocks are
 * written back. Reading and writing are compared with fixed expectations, not with each other's
 * results, so matching mistakes in the two cannot cancel out. Three tables cover text that
 * survives the round trip, text that comes back in one canonical spelling, and blocks that lose
 * something when written. The remaining tests cover line breaks, counting, the file references
 * inside documents and a text of very many open fences.
 */
#include "notes/src/models/note_doc.h"

#include "notes_test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velto {
namespace {

using Blocks = QList<NoteBlock>;

Sheet grid(QList<QStringList> rows) { return Sheet(std::move(rows)); }

// Texts in the written form: each reads into its blocks and writes back unchanged.
struct ReadCase {
    // Also becomes the test's name, so it must stay distinct from the others once its punctuation
    // is replaced.
    const char* what;
    QString text;
    Blocks blocks;
};

// The line feed between two blocks belongs to neither: "before" loses its own, while "one\ntwo\n"
// keeps the last one because nothing follows. A list title counts only if an item comes next, and
// a fence only if it is closed; otherwise the lines stay text. A sheet with nothing between its
// fences has no rows, whereas one blank line makes a row with one empty cell.
const ReadCase readCases[] = {
    {"empty text", "", {TextBlock{""}}},
    {"plain lines", "one\ntwo\n", {TextBlock{"one\ntwo\n"}}},
    {"titled list", "[[list:Shopping]]\n- [ ] milk\n- [x] bread",
     {ListBlock{{{"milk", false}, {"bread", true}}, "Shopping"}}},
    {"list between lines", "before\n- [ ] a\nafter", {TextBlock{"before"}, ListBlock{{{"a", false}}, ""}, TextBlock{"after"}}},
    {"titled list ends an untitled one", "- [ ] a\n[[list:Next]]\n- [x] b",
     {ListBlock{{{"a", false}}, ""}, ListBlock{{{"b", true}}, "Next"}}},
    {"item keeps the spaces after the one that ends its mark", "- [ ]   spaced  ", {ListBlock{{{"  spaced  ", false}}, ""}}},
    {"list title alone is text", "[[list:Lonely]]\nplain", {TextBlock{"[[list:Lonely]]\nplain"}}},
    {"list title at the end is text", "[[list:Last]]", {TextBlock{"[[list:Last]]"}}},
    {"sheet", "```sheet Budget\na\tb\nc\t\n```", {SheetBlock{grid({{"a", "b"}, {"c", ""}}), "Budget"}}},
    {"sheet without title or rows", "```sheet\n```", {SheetBlock{grid({}), ""}}},
    {"sheet of one empty row", "```sheet\n\n```", {SheetBlock{grid({{""}}), ""}}},
    {"sheet cells keep their spaces", "```sheet\n  a \t b\n```", {SheetBlock{grid({{"  a ", " b"}}), ""}}},
    {"document", "[[document:Lease|p1:k1,p2:k2~p3:k3]]", {DocBlock{"Lease", {"p1:k1", "p2:k2~p3:k3"}}}},
    {"document without pages", "[[document:|]]", {DocBlock{"", {}}}},
    {"everything in turn", "Intro\n[[list:Todo]]\n- [ ] call\n```sheet\n1\t2\n```\n[[document:Scan|a:b]]\nEnd",
     {TextBlock{"Intro"}, ListBlock{{{"call", false}}, "Todo"}, SheetBlock{grid({{"1", "2"}}), ""},
      DocBlock{"Scan", {"a:b"}}, TextBlock{"End"}}},
    {"lines that only look like blocks", "-[ ] a\n- [y] b\n[[document:a|b c]]\n```sheetx\n```",
     {TextBlock{"-[ ] a\n- [y] b\n[[document:a|b c]]\n```sheetx\n```"}}},
    {"unclosed sheet is text", "```sheet Open\na\tb", {TextBlock{"```sheet Open\na\tb"}}},
};

class NoteDocRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NoteDocRead, ReadsIntoBlocksAndWritesBack) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(NoteDoc::read(c.text), c.blocks);
    EXPECT_EQ(NoteDoc::write(c.blocks), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, NoteDocRead, ::testing::ValuesIn(readCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "sheet
                             // of one empty row" becomes "sheet_of_one_empty_row".
                             QString name = QString::fromUtf8(info.param.what);
                             name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                             return name.toStdString();
                         });

// Texts that read into blocks but are written in the canonical form.
TEST(NoteDoc, OtherSpellingsReadAsTheSameBlocks) {
    // Indents, the star, the capital X and missing spaces vanish in writing. A short row is filled
    // up, so "c" under "a\tb" reads as "c" and an empty cell and is written "c\t". A list title is
    // trimmed on reading, a document title only on writing. Empty page entries are dropped:
    // "a:b,,c:d," holds two pages.
    struct Case { QString text; Blocks blocks; QString written; } cases[] = {
        {"  [[list: Shopping ]]  \n- [ ] milk\n  * [X] bread",
         {ListBlock{{{"milk", false}, {"bread", true}}, "Shopping"}}, "[[list:Shopping]]\n- [ ] milk\n- [x] bread"},
        {"\t- [x]done", {ListBlock{{{"done", true}}, ""}}, "- [x] done"},
        {"- [ ]", {ListBlock{{{"", false}}, ""}}, "- [ ] "},
        {"```sheet \t Budget  \na\tb\nc\n```  ", {SheetBlock{grid({{"a", "b"}, {"c", ""}}), "Budget"}},
         "```sheet Budget\na\tb\nc\t\n```"},
        {"  [[document: Lease |a:b,,c:d,]]", {DocBlock{" Lease ", {"a:b", "c:d"}}}, "[[document:Lease|a:b,c:d]]"},
        {"```sheet\na\n```\nrest\n```", {SheetBlock{grid({{"a"}}), ""}, TextBlock{"rest\n```"}}, "```sheet\na\n```\nrest\n```"},
    };
    for (const Case& c : cases) {
        // One test runs the whole table, so the text is added to tell which case failed.
        EXPECT_EQ(NoteDoc::read(c.text), c.blocks) << c.text.toStdString();
        EXPECT_EQ(NoteDoc::write(c.blocks), c.written) << c.text.toStdString();
    }
}

TEST(NoteDoc, LineBreaksOtherThanLineFeedsStayInsideTheLine) {
    // An item may not hold a carriage return; the list title line is trimmed, so it may.
    EXPECT_EQ(NoteDoc::read("- [ ] milk\r\n- [ ] eggs"), (Blocks{TextBlock{"- [ ] milk\r"}, ListBlock{{{"eggs", false}}, ""}}));
    EXPECT_EQ(NoteDoc::read("[[list:A]]\r\n- [ ] x"), (Blocks{ListBlock{{{"x", false}}, "A"}}));
    // Inside an item the line separator makes the whole line text; at the start of a line, as in
    // the next check, it is skipped like an indent.
    EXPECT_EQ(NoteDoc::read(QString::fromUtf8("- [ ] a\u2028b")), (Blocks{TextBlock{QString::fromUtf8("- [ ] a\u2028b")}}));
    EXPECT_EQ(NoteDoc::read(QString::fromUtf8("\u2028- [ ] a")), (Blocks{ListBlock{{{"a", false}}, ""}}));
}

// Blocks whose words the format cannot hold: written cleaned, they read back as these blocks.
TEST(NoteDoc, WritingCleansWhatTheFormatCannotHold) {
    // The last column differs from the blocks put in because cleaning loses something. A run of
    // breaks becomes one space, so "a\r\n\nb" gives "a b". A cell of three backquotes becomes
    // three spaces, or its row would end the sheet. A page "x,y" is dropped, as commas part the
    // pages. A list without items goes together with its title, and neighbours with nothing to
    // part them, such as two texts, read back as one block.
    struct Case { const char* what; Blocks blocks; QString text; Blocks readBack; } cases[] = {
        {"cell breaks and tabs", {SheetBlock{grid({{"a\r\n\nb", "c\td"}}), "T"}}, "```sheet T\na b\tc d\n```",
         {SheetBlock{grid({{"a b", "c d"}}), "T"}}},
        {"sheet title breaks and backquotes", {SheetBlock{grid({{"1"}}), " a`b\nc "}}, "```sheet a b c\n1\n```",
         {SheetBlock{grid({{"1"}}), "a b c"}}},
        {"row that reads as the closing fence", {SheetBlock{grid({{"```", ""}, {"x", "y"}}), ""}},
         "```sheet\n   \t\nx\ty\n```", {SheetBlock{grid({{"   ", ""}, {"x", "y"}}), ""}}},
        {"list title brackets and breaks", {ListBlock{{{"a\nb", false}}, "x]y\r\nz"}}, "[[list:x y z]]\n- [ ] a b",
         {ListBlock{{{"a b", false}}, "x y z"}}},
        {"item with other line terminators", {ListBlock{{{QString::fromUtf8("a\u2028b\u2029c"), true}}, ""}},
         "- [x] a b c", {ListBlock{{{"a b c", true}}, ""}}},
        {"document title bars and brackets", {DocBlock{"a|b]c\nd", {"p:k"}}}, "[[document:a b c d|p:k]]",
         {DocBlock{"a b c d", {"p:k"}}}},
        {"document pages that are no page strings", {DocBlock{"D", {"p:k", "", "bad page", "x,y", "s:1~u:2"}}},
         "[[document:D|p:k,s:1~u:2]]", {DocBlock{"D", {"p:k", "s:1~u:2"}}}},
        {"list without items", {TextBlock{"a"}, ListBlock{{}, "Gone"}, TextBlock{"b"}}, "a\nb", {TextBlock{"a\nb"}}},
        {"two text blocks", {TextBlock{"a"}, TextBlock{"b"}}, "a\nb", {TextBlock{"a\nb"}}},
        {"untitled list after a list", {ListBlock{{{"a", false}}, "T"}, ListBlock{{{"b", true}}, ""}},
         "[[list:T]]\n- [ ] a\n- [x] b", {ListBlock{{{"a", false}, {"b", true}}, "T"}}},
        {"no blocks", {}, "", {TextBlock{""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteDoc::write(c.blocks), c.text) << c.what;
        EXPECT_EQ(NoteDoc::read(c.text), c.readBack) << c.what;
    }
}

TEST(NoteDoc, CountsListsAndSheets) {
    EXPECT_EQ(NoteDoc::count(""), (NoteCounts{0, 0}));
    // The text line parts the items into two lists; the last fence is not closed and so is not a
    // sheet.
    EXPECT_EQ(NoteDoc::count("- [ ] a\ntext\n- [ ] b\n```sheet\n```\n```sheet\n1\n```\n```sheet open"), (NoteCounts{2, 2}));
}

TEST(NoteDoc, FilesGiveEveryReferenceOnce) {
    const QString text = "[[document:A|p1:k1,p2:k2~p3:k3]]\nnot a page p9:k9\n[[document:B|p1:k1,~p4:k4~]]";
    // "p1:k1" stands in both documents but counts once, "p2:k2~p3:k3" gives two references, and
    // the stray "~" around "p4:k4" give none. "p9:k9" lies in plain text and is passed over.
    EXPECT_EQ(NoteDoc::files(text), (QSet<QString>{"p1:k1", "p2:k2", "p3:k3", "p4:k4"}));
    EXPECT_TRUE(NoteDoc::files("plain\n- [ ] x").isEmpty());
}

TEST(DocBlock, PageStrings) {
    EXPECT_EQ(DocBlock::shown("s:1~u:2"), "s:1");
    EXPECT_EQ(DocBlock::shown("p:1"), "p:1");
    EXPECT_EQ(DocBlock::unsignedPage("s:1~u:2"), "u:2");
    EXPECT_EQ(DocBlock::unsignedPage("p:1"), std::nullopt);
    // Only the first "~" splits the string, so the rest comes back whole, further "~" included.
    EXPECT_EQ(DocBlock::unsignedPage("s:1~u:2~v:3"), "u:2~v:3");
    // Here every "~" splits, and empty pieces are left out.
    EXPECT_EQ(DocBlock::filesOf("s:1~~u:2~"), (QStringList{"s:1", "u:2"}));
    EXPECT_EQ(DocBlock::filesOf("p:1"), (QStringList{"p:1"}));
}

TEST(NoteDoc, ManyUnclosedFencesReadAsText) {
    QStringList lines;
    // Each line opens a sheet that does not close. A reader that searched to the end from every
    // opener would look at some 200 million lines; the test sets no time limit, so that would show
    // only as a long run.
    for (int i = 0; i < 20000; ++i) lines.append("```sheet");
    const Blocks blocks = NoteDoc::read(lines.join('\n'));
    // Stops the test on a wrong count, since first() needs an entry.
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(std::holds_alternative<TextBlock>(blocks.first()));
}

}  // namespace
}  // namespace velto
