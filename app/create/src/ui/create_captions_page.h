#pragma once
// The studio's page of the post's timed captions: whether they are drawn on the pictures, and
// each caption's words and times, added at the studio's play head. It reads the project at every
// redraw, keeps the captions in order of their start and calls the change callback after every
// change.
#include "create/src/create_project.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

// `folder` is the draft's media folder; `at` is the play head in seconds, where new captions
// start. Completes when the page is closed.
QCoro::Task<> editCaptions(const QWidget* context, CreateProject& project, QString folder, std::function<void()> onChanged,
                           double at);

// Seconds as the whole milliseconds captions keep.
std::chrono::microseconds captionTime(double seconds);
// The span of a caption added at `at` (clamped into the post): 3 s, cut at the post's end, but
// never shorter than half a second, even where the post ends sooner or has no clips.
std::pair<double, double> newCaptionSpan(double at, double total);

}  // namespace velto
