#pragma once
// The touch-pad switch under a text box (the notes editor uses it): a "Touch pad" button while
// the pad is off, the trackpad for the box while it is on. The notifier says which, and the
// switch follows it.
#include "toolkit_core/src/listenable.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace velto {

class TextController;
class VeltoTextHistory;

class VeltoTrackpadSwitch : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        ValueNotifier<bool>* shown = nullptr;
        TextController* controller = nullptr;
        QWidget* field = nullptr;      // the text box, which gets the focus back with the keyboard
        std::function<void()> onChanged{};  // after each change the pad makes
        VeltoTextHistory* history = nullptr;
    };
    explicit VeltoTrackpadSwitch(Parts parts, QWidget* parent = nullptr);

private:
    void redraw();

    Parts parts_;
    QVBoxLayout* column_;
    QWidget* shownView_ = nullptr;
};

}  // namespace velto
