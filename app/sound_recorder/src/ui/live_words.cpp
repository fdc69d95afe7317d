/*
 * Shows the tail of a growing text in a label that paints itself. setWords() cuts the text and
 * sets the visibility, and the label lays the result out afresh at each paint, so a change of
 * width needs no stored lines.
 */
#include "sound_recorder/src/ui/live_words.h"

#include "sound_recorder/src/recording_words.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace velto {

namespace {

// Wraps like ElidedText, but where the words go on past the last line that line fades out
// towards its end instead of ending in "…": the words keep coming while the member speaks.
class FadingText : public ElidedText {
public:
    using ElidedText::ElidedText;

protected:
    void paintEvent(QPaintEvent*) override {
        QString plain = text();
        // QTextLayout breaks lines at the line separator, not at a newline. One character replaces
        // one, so the positions the layout reports still fit plain.
        plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QStringList lines;
        bool more = false;
        QTextLayout layout(plain, font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            // One line beyond the limit is created just to learn that the text goes on; it is
            // never kept or drawn.
            if (lines.size() == maxLines()) {
                more = true;
                break;
            }
            // A line's range can include its separator and trailing blanks, which must not be
            // drawn.
            lines << plain.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
        }
        layout.endLayout();
        QPainter p(this);
        const QColor ink = palette().color(QPalette::WindowText);
        QColor clear = ink;
        clear.setAlpha(0);
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const int spacing = fontMetrics().lineSpacing();
        for (int i = 0; i < int(lines.size()); ++i) {
            if (more && i == int(lines.size()) - 1) {
                // For left-to-right text 300 pixels wide, the last line is solid up to 100 and
                // fully clear at 300.
                QLinearGradient fade(rightToLeft ? width() / 2 : width() / 3, 0, rightToLeft ? width() * 2 / 3 : width(), 0);
                fade.setColorAt(0, rightToLeft ? clear : ink);
                fade.setColorAt(1, rightToLeft ? ink : clear);
                p.setPen(QPen(QBrush(fade), 1));
            } else {
                p.setPen(ink);
            }
            p.drawText(QRect(0, i * spacing, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
    }
};

}  // namespace

LiveWords::LiveWords(Qt::Alignment align, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, theme.metrics.spacing.l, 0, 0);
    text_ = new FadingText(QString(), 6, this);
    theme.text.bodyLarge.withSize(18).withColour(theme.scheme.onSurface).applyTo(text_);
    text_->setLayoutDirection(align & Qt::AlignRight ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(text_);
    // Hidden from the start, so the top margin takes no room until setWords() brings some text.
    hide();
}

void LiveWords::setWords(const QString& words) {
    // The cut comes before the wrapping: the lines begin at the start of the last 240 code units,
    // so narrow windows may hide the newest words behind the fade.
    text_->setText(recordingWords::liveShown(words));
    setVisible(!words.isEmpty());
}

QString LiveWords::shown() const { return text_->text(); }

}  // namespace velto
