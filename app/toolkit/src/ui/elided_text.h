#pragma once
// A text that wraps and is cut with "…" after a given number of lines. The full text stays in
// text() and is what accessibility reads; shownLines() is what is drawn.
#include <QString>
#include <QWidget>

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
    QString text_;
    int maxLines_;
};

}  // namespace velto
