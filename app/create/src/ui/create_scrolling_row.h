#pragma once
// A row of the studio's chips or tools that scrolls sideways when its items do not fit: it
// slides under a finger or the wheel, and to whatever gets the keyboard's focus. It shows the
// items it is given last, each at its full width.
#include <QScrollArea>
#include <vector>

class QHBoxLayout;

namespace velto {

class CreateScrollingRow : public QScrollArea {
public:
    explicit CreateScrollingRow(QWidget* parent);

    // Puts `items` in place of what the row showed; the row takes them.
    void fill(std::vector<QWidget*> items);

private:
    QHBoxLayout* layout_;
};

}  // namespace velto
