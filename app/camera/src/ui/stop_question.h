#pragma once
// The question a recording asks before it stops: keep it, delete it, or go on recording.
#include <qcoro/qcorotask.h>
#include <functional>

class QWidget;

namespace velto {

enum class StopChoice { save, discard, keepRecording };

// Asks whether to stop a recording; a dismissed question keeps recording. `shown` is handed the
// question once it is up, so that its asker can close that one route and no other.
QCoro::Task<StopChoice> askStopRecording(const QWidget* context, bool canDiscard = true,
                                         std::function<void(QWidget*)> shown = {});

}  // namespace velto
