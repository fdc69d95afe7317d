#pragma once
// The bar shown while a voice note records: a red dot, the time since it started, a level meter
// of 16 bars, and Discard, Review and send. A bar finishes once. The composer makes a bar afresh
// whenever it is rebuilt, so the time comes from the start and the flow takes the first finish
// of any of them.
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace velto {

class MicRecording;

enum class VoiceNoteFinish { send, check, discard };

// The send button's face: the send icon and the attach icon side by side.
QIcon sendOrAttachIcons(const QColor& colour);
// 0:07, 1:05, 12:30.
QString voiceNoteClock(qint64 seconds);

class VoiceNoteMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int bars = 16;

    explicit VoiceNoteMeter(QWidget* parent = nullptr);
    // Decibels relative to full scale: -45 and below light nothing, 0 lights every bar.
    void setLevel(double level);
    static int litFor(double level);
    int lit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lit_ = 0;
};

class VoiceNoteBar : public QWidget {
    Q_OBJECT
public:
    using Finish = std::function<void(VoiceNoteFinish)>;

    VoiceNoteBar(std::shared_ptr<MicRecording> mic, Timestamp startedAt, Finish finish, QWidget* parent = nullptr);

    QString clock() const;
    VoiceNoteMeter* meter() const { return meter_; }

private:
    void finishWith(VoiceNoteFinish how);
    void redraw();

    std::shared_ptr<MicRecording> mic_;
    Timestamp startedAt_;
    Finish finish_;
    bool finished_ = false;
    bool asking_ = false;
    QWidget* row_;
    QLabel* time_;
    VoiceNoteMeter* meter_;
    Timer timer_;
};

}  // namespace velto
