/*
 * Checks the path an edit takes through a text controller's formatters and, with a field on top,
 * back to the text and caret on screen. The first test hands proposed values straight to a
 * controller; the later ones type into a field and compare its input with the controller, which
 * holds the same text. The formatter defined here serves both levels as the case that changes the
 * text's length and so has to move the caret as well.
 */
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velto;

namespace {
// Groups digits in fours with a space, moving the caret past the spaces it adds.
TextValue groupInFours(const TextValue&, const TextValue& proposed) {
    QString digits;
    // The caret is carried over as a count of digits before it, because separators in the input
    // are dropped and new ones added. A caret at 3 in "1a2b" has two digits before it.
    int caretDigits = 0;
    for (int i = 0; i < proposed.text.size(); ++i) {
        if (!proposed.text[i].isDigit()) continue;
        digits += proposed.text[i];
        if (i < proposed.selection.extent) ++caretDigits;
    }
    QString out;
    int caret = 0;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += digits[i];
        // Taken right after the digit is written and before the space the next digit may bring:
        // for "1234 5" a caret after four digits lands at 4, after five at 6. With no digit before
        // it the caret stays 0.
        if (i + 1 == caretDigits) caret = int(out.size());
    }
    return {out, TextSelection::collapsed(caret)};
}
}  // namespace

TEST(TextController, FormattersRunInOrderAndMayMoveTheSelection) {
    struct Case {
        std::vector<InputFormatter> formatters;
        TextValue old, proposed, kept;
    };
    // The last row depends on the order: digits first, then groups gives "1234 5", while the
    // reverse would strip the space again and leave "12345".
    const std::vector<Case> cases = {
        {{InputFormatters::digitsOnly()}, {"12", {2, 2}}, {"1a2b", {3, 3}}, {"12", {2, 2}}},
        {{InputFormatters::lengthLimit(3)}, {"abc", {3, 3}}, {"abcd", {4, 4}}, {"abc", {3, 3}}},
        {{InputFormatters::lengthLimit(3)}, {"ab", {2, 2}}, {"abc", {3, 3}}, {"abc", {3, 3}}},
        {{groupInFours}, {"1234", {4, 4}}, {"12345", {5, 5}}, {"1234 5", {6, 6}}},
        {{InputFormatters::digitsOnly(), groupInFours}, {"", {0, 0}}, {"12x345", {6, 6}}, {"1234 5", {6, 6}}},
    };
    for (const Case& c : cases) {
        TextController controller;
        controller.setValue(c.old);
        controller.setFormatters(c.formatters);
        EXPECT_EQ(controller.edit(c.proposed), c.kept) << c.proposed.text.toStdString();
    }
}

TEST(TextField, TypingGoesThroughTheControllerAndTheDecorationShows) {
    TextController controller;
    bool tapped = false;
    TextField field(&controller, {.label = "PIN",
                                  .hint = "Four digits",
                                  .suffix = FieldSuffix{"eye", {}, [&] { tapped = true; }, "Show"},
                                  .maxLength = 4,
                                  .obscure = true});
    field.show();
    EXPECT_EQ(field.input()->placeholderText(), "Four digits");
    QTest::keyClicks(field.input(), "12345");
    EXPECT_EQ(controller.text(), "1234") << "the counter's limit holds";
    EXPECT_EQ(field.input()->text(), "1234");
    EXPECT_EQ(field.counterText(), "4/4");
    EXPECT_EQ(field.shownText(), QString(4, QChar(0x2022)));
    EXPECT_EQ(field.input()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(field.suffixButton(), Qt::LeftButton);
    EXPECT_TRUE(tapped);
    EXPECT_EQ(field.errorText(), "");
    // Works on a copy of the current decoration, so the label, hint and limit go back unchanged
    // along with the new error.
    FieldDecoration withError = field.decoration();
    withError.error = "Too short";
    field.setDecoration(withError);
    EXPECT_EQ(field.errorText(), "Too short");
    controller.setText("98");
    EXPECT_EQ(field.input()->text(), "98") << "the page's text reaches the field";
    EXPECT_EQ(field.input()->cursorPosition(), 2);
}

TEST(TextField, AFormatterThatAddsSpacesMovesTheCaretInTheField) {
    TextController controller;
    controller.setFormatters({InputFormatters::digitsOnly(), groupInFours});
    TextField field(&controller);
    field.show();
    // Keys arrive one at a time, so from the sixth on the formatters get their own earlier space
    // back as input. It must be removed and added anew, not doubled: six digits and one space put
    // the caret at 7.
    QTest::keyClicks(field.input(), "123456");
    EXPECT_EQ(field.input()->text(), "1234 56");
    EXPECT_EQ(field.input()->cursorPosition(), 7);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(7));
}

TEST(TextField, ErrorIsHeldToTwoLines) {
    TextController controller;
    QWidget host;
    host.resize(200, 400);
    // Declared after its controller and its host, so it is destroyed before both, and the host no
    // longer has it as a child to delete.
    TextField field(&controller, {.error = QString("A very long error sentence that keeps going ").repeated(8)}, &host);
    field.setGeometry(0, 0, 200, 300);
    host.show();
    QLabel* error = nullptr;
    for (QLabel* label : field.findChildren<QLabel*>()) {
        if (label->text().startsWith("A very")) error = label;
    }
    ASSERT_TRUE(error);
    EXPECT_LE(error->height(), 2 * error->fontMetrics().lineSpacing());
}
