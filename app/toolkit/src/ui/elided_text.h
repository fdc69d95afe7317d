#pragma once
// A text that wraps and is cut with "…" after a given number of lines. The full text stays in
// text() and is what accessibility reads; shownLines() is what is drawn.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace velto {

class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(QString text, int maxLines, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(QString text);
    void setColour(QColor colour);
    int maxLines() const { return maxLines_; }
    // The lines as drawn at the current width (the last one ends in "…" when cut).
    QStringList shownLines() const;
    QString shownText() const { return shownLines().join('\n'); }
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width, bool* cut = nullptr) const;
    // Forgets what was measured in another font or at another resolution.
    void checkFont() const;
    QString text_;
    int maxLines_;
    // The lines at the last few widths asked for, with the font and the screen's resolution they
    // were laid out in: a layout asks the height of one width several times over.
    struct LaidOut {
        int width;
        QStringList lines;
        bool cut;
    };
    mutable std::vector<LaidOut> laidOut_;
    // The text's width on one line, in fractions of a pixel (to tell whether it fits a width) and
    // in whole pixels as the widget's font metrics round it (its natural width); below 0 until
    // measured.
    mutable qreal oneLineWidth_ = -1;
    mutable int naturalWidth_ = -1;
    mutable QFont laidOutFont_;
    mutable int laidOutDpi_ = 0;
};

}  // namespace velto
