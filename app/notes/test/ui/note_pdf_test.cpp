// A note's PDF read back with poppler: pages, title, the words and values printed, the fonts
// embedded, and the pixels of ticks, error cells and document pages; the offered file name.
#include "notes/src/ui/note_pdf.h"

#include "notes/src/models/note_doc.h"
#include "notes/src/ui/document_pages.h"
#include "notes_screen.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include "tests/support/solid_picture.h"
#include "turned_photo.h"

namespace velto {
namespace {

using testing_support::NotesScreen;

// Only standard output comes back: the exit code and standard error are dropped, so a tool that
// prints nothing gives an empty string, and the callers below turn that into -1, an empty text or
// an empty set.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray pngOf(QColor colour, QSize size) { return testing_support::solidPicture(colour, size); }

Sheet grid(QList<QStringList> rows) { return Sheet(std::move(rows)); }

// Words that each read back once, some holding the letters the font joins ("ffi", "ffl", "fj").
QStringList countedWords(const QString& stem, int count) {
    // Word i is root i % 6, then the stem, then i: with stem "i", number 7 gives 7 % 6 = 1, so
    // "wafflei7". The number keeps words of one list apart, the stem keeps apart two lists printed
    // in the same note.
    static const QStringList roots = {"office", "waffle", "river", "fjord", "stone", "lamp"};
    QStringList words;
    for (int i = 0; i < count; ++i) words.append(roots[i % roots.size()] + stem + QString::number(i));
    return words;
}

// Whether every pixel of a page shot at 72 dpi outside the flow's box (48 points in from each
// edge, a point given for the table's lines) is paper.
bool marginsBlank(const QImage& shot) {
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // On a shot 595 pixels wide, columns 47 to 547 count as inside, which is the 48 point
            // margin with the one point given on either side.
            const bool inside = x >= 47 && x < shot.width() - 47 && y >= 47 && y < shot.height() - 47;
            // 245 rather than 255 lets the faintest smoothing of an edge pass as paper.
            if (!inside && qGray(shot.pixel(x, y)) < 245) return false;
        }
    return true;
}

// write() puts the PDF at `path` and the readers each run a tool over that one file, so a write
// has to come first, and a second write replaces what every later read sees.
struct NotePdfTest : NotesScreen {
    QString path = QDir(dir.path()).filePath("note.pdf");

    QString write(const QList<NoteBlock>& blocks, const QString& title,
                  const NotePdfTheme& theme = NotePdfTheme::shared()) {
        // The blocks go in as the text NoteDoc::write makes of them, the form a note is kept in,
        // so the build has to read them back out of it.
        const QByteArray bytes = waitForTask(NotePdf::build(NoteDoc::write(blocks), title, files, theme));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before qpdf starts: bytes still in QFile's buffer would be missing from the file
        // the other process opens.
        file.close();
        QProcess check;
        check.start("qpdf", {"--check", path});
        EXPECT_TRUE(check.waitForFinished(30000)) << "qpdf did not run";
        // qpdf ends with 0 only when it has neither errors nor warnings, so a file it merely warns
        // about fails here too.
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
        return path;
    }
    int pageCount() const {
        const QString info = runTool("pdfinfo", {path});
        // "Pages:" is six characters, so at + 6 starts behind the colon and the section stops at
        // the line's end: "Pages:   3" gives 3. Without the label the count is -1, which matches
        // no case.
        const qsizetype at = info.indexOf("Pages:");
        return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    }
    QString titleOf() const {
        const QString info = runTool("pdfinfo", {path});
        // A missing title line and an empty title both read as an empty string, which is what the
        // cases without a title compare with.
        const qsizetype at = info.indexOf("Title:");
        return at < 0 ? QString() : info.mid(at + 6).section('\n', 0, 0).trimmed();
    }
    // Laid out text keeps its columns by padding with spaces, so phrases are compared after
    // simplified() has closed the gaps.
    QString words() const { return runTool("pdftotext", {"-layout", path, "-"}); }
    // The words read back one by one, the font's ligatures taken apart.
    QSet<QString> wordsRead() const {
        // Compatibility normalisation turns a single "ffi" glyph back into three letters; without
        // it "officei0" would not be found. The set drops order and repeats, so it answers only
        // whether a word is there whole.
        const QStringList read = runTool("pdftotext", {path, "-"})
                                     .normalized(QString::NormalizationForm_KC)
                                     .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        return QSet<QString>(read.begin(), read.end());
    }
    // Pages count from 1. At 72 dpi a pixel is one point, so tests can use the layout's own
    // measures; at 144 each measure doubles.
    QImage page(int number, int resolution = 72) const {
        const QString stem = QDir(dir.path()).filePath("page");
        // With -singlefile the picture is named page.png with no page number added, which is the
        // name loaded below.
        runTool("pdftoppm", {"-r", QString::number(resolution), "-f", QString::number(number), "-l",
                             QString::number(number), "-singlefile", "-png", path, stem});
        // The picture is read into memory here, so a later call can write over page.png without
        // changing shots already taken.
        return QImage(stem + ".png");
    }
};

// One note and what its PDF must read back as: `shown` phrases have to be in the text and `hidden`
// ones must not be. An empty `shown` also ends the case before its font checks.
struct PrintCase {
    const char* name;
    QList<NoteBlock> blocks;
    QString title;
    int pages;
    QStringList shown;
    QStringList hidden;
    bool bold;  // whether something prints in the bold face
};

TEST_F(NotePdfTest, NotesPrintTheirBlocksAndValues) {
    // This id is never added to the files, so the build has to go on without that page and say so
    // in print.
    const QString missingPage = "aaaaaaaaaaaaaaaaaaaa:c2VjcmV0";
    const QString present = add(pngOf(Qt::red, QSize(200, 300)));
    // Formula sources stand under `hidden` to show that values are printed in their place: "=2*3"
    // has to come out as 6. The missing pages share one line that counts them, so a document with
    // nothing else to show takes a single page.
    const QList<PrintCase> cases = {
        {"text with blank lines", {TextBlock{"\n  \nFirst line\n\nSecond line\n\n"}}, "Plans", 1,
         {"First line", "Second line"}, {}, false},
        {"titled list", {ListBlock{{{"Milk", true}, {"Bread", false}}, "Groceries"}}, "", 1,
         {"Groceries", "Milk", "Bread"}, {}, true},
        {"sheet of formulas and errors",
         {SheetBlock{grid({{"Item", "Cost", "", ""}, {"Tea", "2.5", "", ""}, {"", "", "", ""}, {"Sum", "=SUM(B1:B2)", "=1/0", ""},
                           {"", "", "", ""}}),
                     "Costs"}},
         "", 1, {"Costs", "Tea", "2.5", "#DIV/0!"}, {"SUM", "=1/0"}, true},
        {"wide sheet", {SheetBlock{grid({{"a", "b", "c", "d", "e", "f", "=2*3"}}), ""}}, "", 1, {"a", "6"}, {"=2*3"}, false},
        {"blank sheet with title", {SheetBlock{Sheet::blank(), "Budget"}}, "", 1, {"Budget", "(An empty spreadsheet.)"}, {},
         true},
        {"blank sheet without title", {TextBlock{"Before"}, SheetBlock{Sheet::blank(), ""}}, "", 1, {"Before"},
         {"(An empty spreadsheet.)"}, false},
        {"document with a missing page", {TextBlock{"Intro"}, DocBlock{"Lease", {present, missingPage}}}, "Lease", 3,
         {"Intro", "Lease", "1 page of \"Lease\" could not be loaded (is the internet on?)."}, {}, true},
        {"document of missing pages", {DocBlock{"Scan", {missingPage, missingPage}}}, "", 1,
         {"2 pages of \"Scan\" could not be loaded"}, {}, false},
        {"nothing to print", {}, "", 1, {}, {}, false},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.blocks, c.title);
        EXPECT_EQ(pageCount(), c.pages);
        EXPECT_EQ(titleOf(), c.title);
        // Both sides are simplified, so a long message that wraps over two lines still matches as
        // one phrase.
        const QString text = words().simplified();
        for (const QString& expected : c.shown) EXPECT_TRUE(text.contains(expected.simplified())) << text.toStdString();
        for (const QString& absent : c.hidden) EXPECT_FALSE(text.contains(absent)) << text.toStdString();
        const QString fonts = runTool("pdffonts", {path});
        // A note with nothing to print sets no text, so there is no font to look for.
        if (c.shown.isEmpty()) continue;
        // The dot does not match a line end, so the "yes" must stand on the same row as the font's
        // name. The name is not anchored, as an embedded subset carries a prefix before it.
        EXPECT_TRUE(fonts.contains(QRegularExpression("NotoSans-Regular\\s.*\\byes\\b"))) << fonts.toStdString();
        if (c.bold) {
            EXPECT_TRUE(fonts.contains(QRegularExpression("NotoSans-Bold\\s.*\\byes\\b"))) << fonts.toStdString();
        }
    }
}

TEST_F(NotePdfTest, TableTextSizeFollowsTheColumnCount) {
    // Six used columns print at 10 points, seven at 8: the same word is narrower in the second.
    const auto wordWidth = [&](int columns) {
        // Every other cell holds an "x" so that all the columns count as used.
        QStringList row(columns, "x");
        row.first() = "MMMMMMMM";
        write({SheetBlock{grid({row}), ""}}, "");
        const QString box = runTool("pdftotext", {"-bbox", path, "-"});
        // The word must fill the whole element, from the tag's end to the next "<". Its width is
        // xMax less xMin: 50 and 130 give 80.
        const QRegularExpression word("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>MMMMMMMM<");
        const QRegularExpressionMatch match = word.match(box);
        return match.hasMatch() ? match.captured(2).toDouble() - match.captured(1).toDouble() : -1.0;
    };
    const double six = wordWidth(6);
    const double seven = wordWidth(7);
    // A word that was not found measures -1; two of those would divide to a believable 1, so the
    // test stops here.
    ASSERT_GT(six, 0);
    // 8 / 10 is 0.8: a word 80 points wide in six columns should be near 64 in seven, and 61.6 to
    // 66.4 passes.
    EXPECT_NEAR(seven / six, 0.8, 0.03);
}

TEST_F(NotePdfTest, BlocksTallerThanAPageCarryOnOverPagesInsideTheMargins) {
    const QStringList item = countedWords("i", 2000);
    const QStringList cell = countedWords("c", 1200);
    const QStringList beside = countedWords("b", 600);
    const struct {
        const char* name;
        NoteBlock block;
        QStringList words;
        int pages;
    } cases[] = {
        {"a done list item", ListBlock{{{"Before", false}, {item.join(' '), true}, {"After", false}}, "Long"}, item, 4},
        // Two long cells side by side, each carrying on in its own column.
        {"a table row", SheetBlock{grid({{"Notes", "More"}, {cell.join(' '), beside.join(' ')}, {"Figs", "5"}}), ""},
         cell + beside, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write({TextBlock{"Intro"}, c.block, TextBlock{"Outro"}}, "");
        const int pages = pageCount();
        // The figure is a floor, enough to show that the block really ran over pages; the exact
        // number hangs on where lines break.
        EXPECT_GE(pages, c.pages);
        const QSet<QString> read = wordsRead();
        int lost = 0;
        // Losses are counted so that a failure prints one figure instead of a line for each of up
        // to 2000 words.
        for (const QString& word : c.words) lost += read.contains(word) ? 0 : 1;
        EXPECT_EQ(lost, 0) << "of " << c.words.size() << " words";
        // The text after the tall block shows that the flow goes on once the block has ended.
        for (const QString& word : QStringList{"Intro", "Outro"}) EXPECT_TRUE(read.contains(word)) << word.toStdString();
        // Every page is looked at, since a block that runs on could spill into the margin at any
        // of its breaks.
        for (int number = 1; number <= pages; ++number) EXPECT_TRUE(marginsBlank(page(number))) << "page " << number;
    }
}

TEST_F(NotePdfTest, ShortColumnsBesideALongCellKeepTheirWordsWhole) {
    const QStringList notes = countedWords("n", 150);
    write({SheetBlock{grid({{"Item", "Qty", "Notes"}, {"Pears", "12", notes.join(' ')}}), ""}}, "");
    const QSet<QString> read = wordsRead();
    // A word split over two lines would read back as two pieces, so finding it in the set shows
    // that its column was wide enough for it.
    for (const QString& word : QStringList{"Item", "Qty", "Notes", "Pears", "12"} + notes)
        EXPECT_TRUE(read.contains(word)) << word.toStdString();
    // Each short column keeps to its own box: its words end left of the next column's.
    const QString box = runTool("pdftotext", {"-bbox", path, "-"});
    // Gives a word's left and right edge in points, or -1 twice when it is not there. As the whole
    // element must match, "12" finds the quantity and not the end of "officen12".
    const auto span = [&](const QString& word) {
        const QRegularExpressionMatch match =
            QRegularExpression("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>" + word + "<").match(box);
        return match.hasMatch() ? std::pair(match.captured(1).toDouble(), match.captured(2).toDouble()) : std::pair(-1.0, -1.0);
    };
    EXPECT_LT(span("Pears").second, span("12").first);
    EXPECT_LT(span("Qty").second, span("Notes").first);
}

TEST_F(NotePdfTest, PhonePhotosPrintUpright) {
    write({DocBlock{"", {add(testing_support::turnedPhoto(), "image/jpeg")}}}, "");
    const QImage shot = page(1);
    // Upright the photo stands the page's height: red over the middle's top half, blue below.
    const QColor top = shot.pixelColor(297, 200);
    const QColor bottom = shot.pixelColor(297, 640);
    EXPECT_TRUE(top.red() > 200 && top.blue() < 80) << top.name().toStdString();
    EXPECT_TRUE(bottom.blue() > 200 && bottom.red() < 80) << bottom.name().toStdString();
}

TEST_F(NotePdfTest, TicksFillDoneBoxesOnly) {
    write({ListBlock{{{"Done", true}, {"Open", false}}, ""}}, "");
    // At 144 dpi the 48 point margin falls on column 96, and the scan below takes columns 95 to 99
    // to catch the frame's line wherever smoothing puts it.
    const QImage shot = page(1, 144);
    // The boxes' left frames stand in the column of the flow's left margin (48 points).
    QList<std::pair<int, int>> frames;
    int start = -1;
    for (int y = 0; y < shot.height(); ++y) {
        int darkest = 255;
        for (int x = 95; x <= 99; ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        const bool dark = darkest < 160;
        if (dark && start < 0) start = y;
        if (!dark && start >= 0) {
            // A run of dark rows must be longer than 12 pixels, or 6 points, to count as a frame;
            // shorter marks in those columns are passed over. The pair holds the first dark row
            // and the first row after the run.
            if (y - start > 12) frames.append({start, y});
            start = -1;
        }
    }
    ASSERT_EQ(frames.size(), 2);
    const auto darkestInside = [&](std::pair<int, int> frame) {
        int darkest = 255;
        // Four rows at either end and the columns up to 100 are left out, so the frame's own line
        // is not taken for a tick.
        for (int y = frame.first + 4; y < frame.second - 4; ++y)
            for (int x = 101; x < 115; ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest;
    };
    // Frames are gathered from the top down, so the first belongs to "Done" and the second to
    // "Open".
    EXPECT_LT(darkestInside(frames[0]), 120);
    EXPECT_GT(darkestInside(frames[1]), 230);
}

TEST_F(NotePdfTest, ErrorCellsPrintRed) {
    const auto reddish = [&](const Sheet& sheet) {
        write({SheetBlock{sheet, ""}}, "");
        const QImage shot = page(1, 144);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor colour = shot.pixelColor(x, y);
                // A grey with red above 150 has green and blue above 150 too, so black text and
                // grey table lines never pass.
                if (colour.red() > 150 && colour.green() < 110 && colour.blue() < 110) return true;
            }
        return false;
    };
    EXPECT_TRUE(reddish(grid({{"=1/0", "4"}})));
    // The same sheet with a formula that works: it shows that the red comes from the error and not
    // from formulas or the table.
    EXPECT_FALSE(reddish(grid({{"=1/1", "4"}})));
}

TEST_F(NotePdfTest, DocumentPicturesAreCentredWithinTheirMargins) {
    // One shape meets the upper and lower margins, the other the side ones. On a page of 595 by
    // 842 points, margins of 24 leave 547 by 794: 200 by 300 would fit at about 529 by 794, and
    // 400 by 100 at 547 by 137.
    for (const QSize size : {QSize(200, 300), QSize(400, 100)}) {
        SCOPED_TRACE(size.width());
        write({DocBlock{"", {add(pngOf(Qt::blue, size))}}}, "");
        const QImage shot = page(1);
        QRect picture;
        // Each blue pixel widens the rectangle, which ends as the picture's bounds; it stays empty
        // when none is found.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y).blue() > 200 && shot.pixelColor(x, y).red() < 60) picture |= QRect(x, y, 1, 1);
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_GE(picture.left(), 23);
        EXPECT_GE(picture.top(), 23);
        EXPECT_LE(picture.right(), shot.width() - 24);
        EXPECT_LE(picture.bottom(), shot.height() - 24);
        // right() is the last column inside, so the gap beyond it is width - 1 - right: 595 - 1 -
        // 570 is 24, equal to a left edge at 24.
        EXPECT_NEAR(picture.left(), shot.width() - 1 - picture.right(), 2);
        EXPECT_NEAR(picture.top(), shot.height() - 1 - picture.bottom(), 2);
        // Fitted whole: one side meets its margins.
        EXPECT_TRUE(std::abs(picture.left() - 24) <= 1 || std::abs(picture.top() - 24) <= 1);
    }
}

// A scan: paper, a dark band and a coloured block, as a JPEG (one component when grey).
QByteArray scanJpeg(QSize size, bool grey) {
    QImage page(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    page.fill(QColor(245, 242, 235));
    QPainter painter(&page);
    painter.fillRect(QRect(size.width() / 8, size.height() / 6, size.width() * 3 / 4, size.height() / 10), QColor(40, 40, 40));
    painter.fillRect(QRect(size.width() / 4, size.height() / 2, size.width() / 2, size.height() / 4), QColor(30, 90, 200));
    // Painting has to end before the image is saved, while it is no longer being drawn on.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 85);
    return bytes;
}

// PNG keeps pixels without loss, so the result shows just what the JPEG decodes to, in a form that
// holds none of its bytes.
QByteArray pngOfPicture(const QByteArray& bytes) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage::fromData(bytes).save(&buffer, "PNG");
    return png;
}

// The mean difference of two page shots' channels, 255 when their sizes differ.
double meanDifference(const QImage& a, const QImage& b) {
    // 255 is the largest mean there can be, so it fails any limit. Two shots that did not load
    // have equal sizes, hence the separate test for null.
    if (a.size() != b.size() || a.isNull()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    // The sum runs over three channels: a page whose every pixel is off by 6 in one channel alone
    // comes to 2.
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(NotePdfTest, ScansGoInAsTheirOwnBytesAndPrintTheSamePages) {
    const QList<QByteArray> scans{scanJpeg(QSize(827, 1169), false), scanJpeg(QSize(1200, 800), true)};
    // The same pixels as PNG are drawn by the painter: the pages they print are the floor.
    write({TextBlock{"Before"}, DocBlock{"Scans", {add(pngOfPicture(scans[0])), add(pngOfPicture(scans[1]))}}}, "");
    // Taken before the second write, which replaces the file. Page 1 holds the words, so the scans
    // are pages 2 and 3.
    const QList<QImage> drawn{page(2), page(3)};

    write({TextBlock{"Before"}, DocBlock{"Scans", {add(scans[0], "image/jpeg"), add(scans[1], "image/jpeg")}}}, "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(pageCount(), 3);
    for (int i = 0; i < scans.size(); ++i) {
        SCOPED_TRACE(i);
        // The JPEG has to be in the file whole and in one run, which a picture encoded again would
        // not be.
        EXPECT_TRUE(pdf.contains(scans[i]));
        EXPECT_LT(meanDifference(page(i + 2), drawn[i]), 2.0);
    }
    EXPECT_TRUE(words().contains("Before"));
    EXPECT_TRUE(words().contains("Scans"));

    // A document's own PDF puts them in the same way.
    const QByteArray document = document_pages::pdf("Scans", scans);
    for (const QByteArray& scan : scans) EXPECT_TRUE(document.contains(scan));
}

TEST_F(NotePdfTest, BrokenPictureEndsTheBuild) {
    // The type says JPEG but the bytes decode to no picture. Unlike a page that cannot be loaded,
    // which is only counted in print, this ends the build with an error.
    const QString broken = add("not a picture at all", "image/jpeg");
    try {
        waitForTask(NotePdf::build(NoteDoc::write({DocBlock{"X", {broken}}}), "", files));
        ADD_FAILURE() << "the build ended without its error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "A page picture of the document could not be read.");
    }
}

TEST_F(NotePdfTest, WithoutTheFontsTheDefaultSansIsUsed) {
    // No font files are found there, so the theme comes back with `embedded` false and still
    // prints readable text.
    const NotePdfTheme fallback = NotePdfTheme::from({"nowhere/"});
    EXPECT_FALSE(fallback.embedded);
    EXPECT_TRUE(NotePdfTheme::shared().embedded);
    write({TextBlock{"Readable words"}, ListBlock{{{"Tick", true}}, "Heading"}}, "Plain", fallback);

    EXPECT_EQ(pageCount(), 1);
    const QString text = words();
    EXPECT_TRUE(text.contains("Readable words"));
    EXPECT_TRUE(text.contains("Heading"));
}

TEST(NotePdfFileName, CleansTheTitle) {
    // Each refused character becomes one space and inner runs are kept, so ": " gives two. The
    // name is cut to 80 characters and then trimmed: 79 letters and a space lose the space. When
    // nothing is left the name is "Note".
    const std::vector<std::pair<QString, QString>> cases = {
        {"Plans: Q1/Q2", "Plans  Q1 Q2.pdf"},
        {"a\\b*c?d\"e<f>g|h", "a b c d e f g h.pdf"},
        {QString("Tab\tand\nline\x01"), "Tab and line.pdf"},
        {"   ", "Note.pdf"},
        {"", "Note.pdf"},
        {QString(79, 'a') + " b" + QString(20, 'c'), QString(79, 'a') + ".pdf"},
        {QString(100, 'x'), QString(80, 'x') + ".pdf"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(NotePdf::fileName(title), name) << title.toStdString();
}

}  // namespace
}  // namespace velto
