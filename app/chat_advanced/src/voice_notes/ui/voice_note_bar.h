#pragma once
// The bar shown while a voice note records: a red dot, the time since it started, a level meter
// of 16 bars, the words heard so far while it records with live words, and Discard, Review and
// send. A bar finishes once. The composer makes a bar afresh
// whenever it is rebuilt, so the time comes from the start and the flow takes the first finish
// of any of them.
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QIcon>
#include <QPointer>
#include <array>
#include <chrono>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace velto {

class LiveWords;
class MicRecording;

enum class VoiceNoteFinish { send, check, discard };

// The send button's face: the send icon and the attach icon side by side.
QIcon sendOrAttachIcons(const QColor& colour);
// The send button's tooltip and accessible name.
QString sendOrAttachTip();
// 0:07, 1:05, 12:30.
QString voiceNoteClock(qint64 seconds);

// A bar's colour moves between muted and lit over `fade` on the project clock; with animations
// off it jumps.
class VoiceNoteMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int bars = 16;
    static constexpr std::chrono::milliseconds fade{150};

    explicit VoiceNoteMeter(QWidget* parent = nullptr);
    // Decibels relative to full scale: -45 and below light nothing, 0 lights every bar.
    void setLevel(double level);
    static int litFor(double level);
    // The bars the level lights (where the fade is heading).
    int lit() const { return lit_; }
    // How far bar i is lit now: 0 muted, 1 lit.
    double glow(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    int lit_ = 0;
    std::array<double, bars> from_{};  // each bar's glow when the fade began
    Timestamp fadeStart_{};
    Timer frames_;
};

class VoiceNoteBar : public QWidget {
    Q_OBJECT
public:
    using Finish = std::function<void(VoiceNoteFinish)>;

    // `liveWords`: what the engine hears while the recording writes live words (none without).
    VoiceNoteBar(std::shared_ptr<MicRecording> mic, Timestamp startedAt, Finish finish, QWidget* parent = nullptr,
                 ValueNotifier<QString>* liveWords = nullptr);

    // Screen readers hear the words at most this often.
    static constexpr std::chrono::seconds wordsSpokenEvery{3};

    QString clock() const;
    VoiceNoteMeter* meter() const { return meter_; }
    LiveWords* words() const { return words_; }

private:
    void finishWith(VoiceNoteFinish how);
    void redraw();
    void showWords();
    void speakWords();

    std::shared_ptr<MicRecording> mic_;
    Timestamp startedAt_;
    Finish finish_;
    bool finished_ = false;
    bool asking_ = false;
    QWidget* row_;
    QLabel* time_;
    VoiceNoteMeter* meter_;
    QPointer<ValueNotifier<QString>> liveWords_;
    LiveWords* words_;
    Timestamp wordsSpokenAt_{};
    Timer wordsSpeaking_;
    Timer timer_;
};

}  // namespace velto
