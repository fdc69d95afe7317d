#pragma once
// The question a recording asks before it stops: keep it, delete it, or go on recording.
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

enum class StopChoice { save, discard, keepRecording };

// Asks whether to stop a recording; a dismissed question keeps recording.
QCoro::Task<StopChoice> askStopRecording(const QWidget* context, bool canDiscard = true);

}  // namespace velto
