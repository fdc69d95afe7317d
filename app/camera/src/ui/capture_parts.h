#pragma once
// What the camera page and the selfie pages share: the black media page they stand on, the
// count that ticks down over the camera's picture, drawn large with a shadow of the media
// background, the front camera's start with the size of its picture, and the release of a
// camera that must not fail the page.
#include "camera/src/camera_port.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <chrono>
#include <exception>
#include <qcoro/qcorotask.h>

class QLabel;
class QWidget;

namespace velto {

struct TextStyle;

inline constexpr std::chrono::seconds kTickEvery{1};
inline constexpr int kCountPoints = 120;
inline constexpr int kCountShadowBlur = 12;

// Fills the page with the media background and writes on it in the media ink.
void onMediaBackground(QWidget* page);

// The media ink faded for the pages' notices and hints.
QColor faintMediaInk();

// Words centred in their room, wrapped at its width.
QLabel* centredWords(const QString& text, const TextStyle& style, QWidget* parent);

// Lays the media background's shadow under the widget, so that its words stand out on any
// picture.
void shadowed(QWidget* widget);

// The first camera that faces the member, else the first of all; `cameras` is not empty.
CameraDevice frontCamera(const QList<CameraDevice>& cameras);

// Starts camera `id` and gives the size of its picture as the port reports it.
QCoro::Task<QSize> initializeCamera(int id);

// A failure's own words.
QString failureText(std::exception_ptr failure);

// Releases the camera, a failure only noted in a debug line after `who`.
QCoro::Task<> disposeQuietly(int id, QString who);

}  // namespace velto
