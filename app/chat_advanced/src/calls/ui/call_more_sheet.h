#pragma once
// The call page's More sheet (the quality sent, Music mode, stereo and even volume) and the
// quality choosers that it and the page's quality line open. Each redraws on every change of
// the call engine and of the two call options.
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

struct CallState;

// The audio quality as it goes: through the server no more than Standard.
QString shownAudioLabel(const CallState& state);
// The video quality as it goes: through the server the super data saver or data saver.
QString shownVideoLabel(const CallState& state);

QCoro::Task<> showCallMore(QWidget* page);
// The audio chooser with the camera off, the video chooser before the call connects, else a
// question which of the two.
QCoro::Task<> chooseCallQualities(QWidget* page);
QCoro::Task<> chooseAudioQuality(QWidget* page);
QCoro::Task<> chooseVideoQuality(QWidget* page);

}  // namespace velto
