#pragma once
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace velto {

// Enter, Return or Space: the keys that press a control that has focus.
bool isPressKey(const QKeyEvent* event);

// A plain area that runs its action on a click, Enter or Space: title areas and rows that are
// not list rows.
class TapBand : public QWidget {
public:
    TapBand(std::function<void()> tap, QWidget* parent);

    // A new action; an empty one leaves the band inert: no focus, no pointing hand, no action.
    void setTap(std::function<void()> tap);
    bool isTappable() const { return bool(tap_); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void tap();

private:
    std::function<void()> tap_;
};

}  // namespace velto
