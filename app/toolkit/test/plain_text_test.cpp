// Outside text in the kit: labels plain by default, outside pieces escaped and set apart in the
// suite's own rich text, tooltips shown literally, one-line labels cut instead of widening.
#include "toolkit/src/plain_text.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/one_line_label.h"
#include "toolkit/src/ui/wrapped_label.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Holds a bold tag, a picture from a local file and a link, so a view that reads it as markup
// shows a different text from one that shows it literally.
const QString hostile = QStringLiteral(R"(<b>x</b> <img src=file:///etc/hostname> <a href="http://127.0.0.1:9/">y</a>)");

// What a label or tooltip shows to the eye, as Qt decides its format.
QString shownText(const QString& text, Qt::TextFormat format) {
    // Text passes unchanged when the format is plain, or automatic and Qt sees no markup in it.
    // Otherwise it is parsed and the tags vanish: "<b>x</b>" comes back as "x", so a comparison
    // with the source string fails.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

}  // namespace

TEST(PlainText, AKitStyledLabelShowsOutsideTextWithItsTags) {
    QLabel label(hostile);
    // A new QLabel starts with the automatic format, which would read this string as markup;
    // applyTo turns that into plain text.
    TextStyle{16}.applyTo(&label);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(shownText(label.text(), label.textFormat()), hostile);

    QLabel chosen;
    // Set before applyTo, since the check is that an explicit choice survives the styling.
    chosen.setTextFormat(Qt::RichText);
    TextStyle{16}.applyTo(&chosen);
    EXPECT_EQ(chosen.textFormat(), Qt::RichText) << "a page that chose rich text keeps it";
}

TEST(PlainText, OutsidePiecesInTheSuitesRichTextShowLiterally) {
    QLabel label;
    // Only the outside piece is escaped, before it is put into the sentence; the bold tags around
    // it belong to the sentence and stay markup.
    showRichText(&label, QStringLiteral("<b>%1</b> wants to be your friend").arg(escaped(hostile)));
    EXPECT_EQ(label.textFormat(), Qt::RichText);
    EXPECT_EQ(shownText(label.text(), label.textFormat()), hostile + " wants to be your friend");
    // Parsed and written out again, so a tag appears in the result only if the parser took it for
    // a real element; escaped text comes out with &lt; instead.
    QTextDocument document;
    document.setHtml(label.text());
    EXPECT_FALSE(document.toHtml().contains("<img")) << "no picture is loaded";
    EXPECT_FALSE(document.toHtml().contains("<a ")) << "no link the member did not see";
}

TEST(PlainText, AnOutsideRunCannotTurnOrBreakTheSentenceAroundIt) {
    // U+2068 opens a run whose direction is judged by itself, and U+2069 closes it, ending any
    // override left open inside.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString in, out, why;
    };
    // The isolating pair is added only where direction could leak out. Control characters are
    // dropped but the printable rest stays, so an escape followed by "[2J" leaves "[2J". Each lone
    // surrogate becomes U+FFFD, while a proper pair is kept.
    const std::vector<Case> cases = {
        {"Ana", "Ana", "plain left-to-right text stays as it is"},
        {hostile, hostile, "markup is only text here"},
        {QString("Ana") + QChar(0x202E) + "txt.exe", fsi + "Ana" + QChar(0x202E) + "txt.exe" + pdi, "an override ends with the run"},
        {QString::fromUtf8("שרה"), fsi + QString::fromUtf8("שרה") + pdi, "right-to-left letters are set apart"},
        {QString("A") + QChar(0) + "n\na" + QChar(0x1B) + "[2J", "Ana[2J", "NUL, line breaks and escapes go"},
        {QString("A") + QChar(0xD800) + "na" + QChar(0xDC00), QString("A") + QChar(0xFFFD) + "na" + QChar(0xFFFD), "lone surrogates"},
        {QString::fromUtf8("Ana 😀"), QString::fromUtf8("Ana 😀"), "a pair of surrogates is a character"},
    };
    for (const Case& c : cases) EXPECT_EQ(outsideRun(c.in), c.out) << c.why.toStdString();
    // Escaping includes the treatment above: the tag becomes entities and the override still gets
    // its isolating pair.
    EXPECT_EQ(escaped(QString("<b>") + QChar(0x202E)), fsi + "&lt;b&gt;" + QChar(0x202E) + pdi);
}

TEST(PlainText, TooltipsThatLookLikeMarkupShowLiterally) {
    installPlainToolTips();
    QWidget window;
    window.resize(200, 100);
    auto* button = new QWidget(&window);
    button->setGeometry(10, 10, 50, 30);
    button->setToolTip(hostile);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Built by hand and sent directly, so the test does not depend on the mouse resting over the
    // button for the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // QToolTip picks the format from the text itself, so its text is judged as automatic.
    EXPECT_EQ(shownText(QToolTip::text(), Qt::AutoText).trimmed(), hostile);
    EXPECT_EQ(button->toolTip(), hostile) << "what a screen reader reads stays the plain text";
    QToolTip::hideText();

    EXPECT_EQ(plainToolTip("Show their contacts"), "Show their contacts");
}

TEST(PlainText, AOneLineLabelIsCutRatherThanWideningItsRow) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // With no space there is nowhere to break, and 300 letters outgrow a 300 pixel window as soon
    // as one is wider than a pixel.
    const QString word(300, QChar('W'));
    auto* label = new OneLineLabel(word + hostile, &window);
    row->addWidget(label, 1);
    window.resize(300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window's hint comes from its layout, so it would grow with the text if the label asked
    // for its full width.
    EXPECT_LE(window.minimumSizeHint().width(), 300);
    EXPECT_LE(label->width(), 300);
    EXPECT_TRUE(label->elided());
    EXPECT_EQ(label->text(), word + hostile) << "the whole text stays for screen readers";

    ListRow listRow({.title = word});
    listRow.resize(300, 60);
    EXPECT_LE(listRow.minimumSizeHint().width(), 300) << "a list row's title is such a label";
}

TEST(PlainText, AWrappedLabelCutsAWordTooLongForItsBoxAndWrapsTheRest) {
    QWidget window;
    auto* column = new QHBoxLayout(&window);
    // Short words stand on both sides of the long one, so three lines are expected: "Mal", the cut
    // word, and the rest together.
    const QString words = QStringLiteral("Mal ") + QString(300, QChar('W')) + QStringLiteral(" wants to be your friend.");
    auto* label = new WrappedLabel(words, &window);
    column->addWidget(label);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_LE(window.minimumSizeHint().width(), 300);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Read after the window is exposed, because the lines depend on the width the layout gave the
    // label.
    const QStringList lines = label->shownLines();
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "Mal");
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << "the long word is cut with an ellipsis";
    EXPECT_EQ(lines[2], "wants to be your friend.");
    for (const QString& line : lines) EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width());
    // The height asked for must match the three lines shown, or the layout would clip the last one
    // or leave a gap.
    EXPECT_EQ(label->heightForWidth(label->width()), 3 * label->fontMetrics().lineSpacing());
    EXPECT_EQ(label->text(), words) << "screen readers read the whole text";
}
