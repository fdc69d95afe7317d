#pragma once
// Small marks of list rows and pictures: the 20-unit mark at a row's end (an icon in the ink of
// a colour, or a child in its place), the round selection tick on pictures, and the small busy
// dot (a spinner of a given size).
#include <QColor>
#include <QString>
#include <QWidget>

namespace velto {

class VeltoRowMark : public QWidget {
    Q_OBJECT
public:
    // With a child, the icon and the colour are not used.
    VeltoRowMark(QString icon, QColor colour, QWidget* child = nullptr, QWidget* parent = nullptr);
};

class SelectTick : public QWidget {
    Q_OBJECT
public:
    SelectTick(bool selected, double size, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    // The side of the check mark drawn while selected (0 when not).
    double checkSize() const { return selected_ ? 0.7 * size_ : 0; }
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    double size_;
};

QWidget* veltoBusyDot(double size, QColor colour, QWidget* parent = nullptr);

}  // namespace velto
