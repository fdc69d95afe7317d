#pragma once
// A label of one line, cut with "…" when it is narrower than its text (a long name, a long
// address), so that a long word never widens the page it is on. The whole text stays in text()
// and is what screen readers read; a cut one is also its tooltip. Plain text, like the kit's
// other labels. A caller that lets it wrap or gives it rich text gets the plain QLabel.
#include <QLabel>

namespace velto {

class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(const QString& text = {}, QWidget* parent = nullptr);
    explicit OneLineLabel(QWidget* parent) : OneLineLabel(QString(), parent) {}

    QSize minimumSizeHint() const override;
    // Whether the text is cut at the current width.
    bool elided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool cuts() const;
};

}  // namespace velto
