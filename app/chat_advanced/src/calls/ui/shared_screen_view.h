#pragma once
// The call page's form while the other party shares their screen: a heading with the talk
// time, their screen fitted whole, and small mute, speaker and hang-up controls. The call page
// lays it over its whole room while the form is on.
#include <QWidget>
#include <functional>

class QLabel;

namespace velto {

class CallRound;
class CallVideoView;
class VeltoCalls;
struct CallState;

class SharedScreenView : public QWidget {
public:
    SharedScreenView(VeltoCalls& calls, std::function<void()> hangUp, QWidget* page);

    // Shows the form while `on`, else lets their screen go.
    void redraw(const CallState& state, bool on);

private:
    VeltoCalls& calls_;
    QLabel* heading_ = nullptr;
    CallVideoView* picture_ = nullptr;
    CallRound* mute_ = nullptr;
    CallRound* speaker_ = nullptr;
};

}  // namespace velto
