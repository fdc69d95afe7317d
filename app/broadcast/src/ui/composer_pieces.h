#pragma once
// Small pieces the post composer's sections share: an icon button with its tooltip, the small
// and caption lines, a line cut with an ellipsis, the round remove badge over a picked file and
// the narrow dropdowns.
#include <QAbstractButton>
#include <QLabel>
#include <QString>

class QToolButton;

namespace velto {

class VeltoDropdown;

// The side of the icons on the composer's dropdowns, chips and send button.
inline constexpr int kChipIcon = 18;

QToolButton* composerIconButton(const QString& icon, const QString& tip, QWidget* parent);
QLabel* composerSmallLine(const QString& text, QWidget* parent);
QLabel* composerCaption(const QString& text, QWidget* parent);
// The two dropdowns share a narrow row: their entries are cut rather than widen the sheet.
void fitNarrow(VeltoDropdown* dropdown);

// A label whose text is cut with an ellipsis to the width it is given.
class ElidedLine : public QLabel {
    Q_OBJECT
public:
    ElidedLine(QString text, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString full_;
};

// The small round near-black button with a white cross over a picked file's corner.
class RemoveBadge : public QAbstractButton {
    Q_OBJECT
public:
    RemoveBadge(int side, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velto
