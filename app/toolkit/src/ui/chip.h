#pragma once
// A small rounded chip: a label with an optional leading glyph, either selectable (a filter chip
// that shows a check while selected) or a plain action. Tapping says tapped(); a selectable chip
// also flips and says selectedChanged. Tab reaches it; Space or Enter taps it.
#include <QFont>
#include <QString>
#include <QWidget>

namespace velto {

class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(QString label, bool selectable = false, QWidget* parent = nullptr);
    QString label() const { return label_; }
    // Rewrites the label and the accessible name in place.
    void setLabel(QString label);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // A glyph drawn before the label (of an icon font).
    void setLeading(QString glyph, QFont font);
    QSize sizeHint() const override;

signals:
    void tapped();
    void selectedChanged(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void tap();
    QString leadingText() const;
    QString label_;
    bool selectable_;
    bool selected_ = false;
    QString glyph_;
    QFont glyphFont_;
};

}  // namespace velto
