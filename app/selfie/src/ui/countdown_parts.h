#pragma once
// What the selfie countdown and the video message page share: the count that ticks down over
// the camera's picture, drawn large with a shadow of the media background, and the release of
// a camera that must not fail the page.
#include <qcoro/qcorotask.h>
#include <QString>
#include <chrono>

class QWidget;

namespace velto {

inline constexpr std::chrono::seconds kTickEvery{1};
inline constexpr int kCountPoints = 120;

// Lays the media background's shadow under the widget, so that its words stand out on any
// picture.
void shadowed(QWidget* widget);

// Releases the camera, a failure only noted in a debug line after `who`.
QCoro::Task<> disposeQuietly(int id, QString who);

}  // namespace velto
