#pragma once
// A label whose plain text wraps at word boundaries, where a word too long for the box (a name
// or a file name without spaces) is cut with "…" on its own line instead of widening the page.
// The whole text stays in text() and is what screen readers read.
#include <QLabel>
#include <QStringList>

namespace velto {

class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // The lines as drawn at the current width; a cut one ends in "…".
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines at the given text width, and whether a word had to be cut.
    QStringList linesFor(int width, bool* cut) const;
};

}  // namespace velto
