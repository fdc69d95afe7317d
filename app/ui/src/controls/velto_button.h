#pragma once
// The kit's text buttons: filled (the page's main action, on the primary colour), tonal (an
// action that stands out less, on the secondary container colour) and outlined (the other
// actions), each with an optional leading icon, sized and rounded by the
// theme's button defaults (by default full width, 52 high, with round ends). Their accessible
// name is their label. A label too long for a narrow window ends in "…", with the whole label
// as the tooltip.
#include <QPushButton>
#include <QString>

namespace velto {

class VeltoButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { filled, tonal, outlined };
    VeltoButton(Kind kind, const QString& label, const QString& icon = {}, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    // As narrow as its icon and a "…": rows that run out of room cut the label.
    QSize minimumSizeHint() const override;
    // The label as it is drawn at the button's width and in its state: cut with "…" when the
    // room runs out.
    QString shownLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Kind kind_;
};

}  // namespace velto
