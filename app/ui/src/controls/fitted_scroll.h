#pragma once
// A vertical scroll area that asks for the whole height of its content and scrolls inside
// whatever height its parent gives it: the body of a dialog, a sheet or a menu, which grows with
// its content until the window stops it.
#include <QScrollArea>

namespace velto {

class FittedScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit FittedScroll(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    // The content asked for another size: so does the scroll area.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velto
