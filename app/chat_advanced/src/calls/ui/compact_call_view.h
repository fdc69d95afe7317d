#pragma once
// The call page's compact form, for a platform that shows the app as a small picture: their
// picture, else my camera, else the name and talk time (or how the call stands) in at most
// three lines. The call page lays it over its whole room while the form is on.
#include <QString>
#include <QWidget>

class QLabel;

namespace velto {

class CallVideoView;
class VeltoCalls;
struct CallState;

class CompactCallView : public QWidget {
public:
    CompactCallView(VeltoCalls& calls, QWidget* page);

    // Shows the form while `on`, else lets its picture go.
    void redraw(const CallState& state, bool on);
    // The words, empty while a picture shows instead.
    QString text() const;

private:
    VeltoCalls& calls_;
    CallVideoView* picture_ = nullptr;
    QLabel* words_ = nullptr;
};

}  // namespace velto
