#pragma once
#include <QWidget>
#include <functional>

namespace velto {

// A plain area that runs its action on a click, Enter or Space: title areas and rows that are
// not list rows.
class TapBand : public QWidget {
public:
    TapBand(std::function<void()> tap, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> tap_;
};

}  // namespace velto
