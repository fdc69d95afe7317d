#pragma once
// What the call page shows of the call in its normal form: who it is with (the heading's name,
// route line, status, recording bar, muted pills and video quality line), their picture filling
// the page over video, else their member picture, and my self view while my camera is on. It
// owns these widgets, laid into the page's column; the page tells it the call's state.
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velto {

class CallRouteLine;
class CallSelfView;
class CallVideoView;
class MemberPicture;
class VeltoCalls;
struct CallState;

class CallScreen : public QObject {
    Q_OBJECT
public:
    // Lays the heading and the member picture into `column` of `page`.
    CallScreen(VeltoCalls& calls, QWidget* page, QVBoxLayout* column);

    void redraw(const CallState& state, bool overVideo);
    // Over video the heading leaves room for the self view where the two would meet.
    void fitHeading();
    // Their picture takes the page's whole room.
    void fill(const QRect& room);
    CallSelfView* selfView() const { return self_; }

    QString statusText() const;
    // The quality line's words, empty while it is hidden.
    QString qualityText() const;

signals:
    void shrinkPressed();
    void qualityPressed();
    // A tap on their picture over video.
    void picturePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The heading: the shrink control, the information column and its balance on the right.
    QHBoxLayout* makeHeading();
    void redrawHeading(const CallState& state, bool overVideo);
    void redrawStatus(const CallState& state);
    void redrawPills(const CallState& state);

    VeltoCalls& calls_;
    QWidget* page_;
    std::optional<QString> nickname_;
    bool overVideo_ = false;
    QString lastStatus_;
    QStringList pillWords_;

    CallVideoView* far_ = nullptr;
    CallSelfView* self_ = nullptr;
    QHBoxLayout* heading_ = nullptr;
    QWidget* shrink_ = nullptr;
    QWidget* balance_ = nullptr;
    QWidget* infoBox_ = nullptr;
    QLabel* name_ = nullptr;
    CallRouteLine* route_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* flashing_ = nullptr;
    QLabel* flashingStatus_ = nullptr;
    QLabel* recording_ = nullptr;
    QWidget* pills_ = nullptr;
    QAbstractButton* quality_ = nullptr;
    MemberPicture* picture_ = nullptr;
};

}  // namespace velto
