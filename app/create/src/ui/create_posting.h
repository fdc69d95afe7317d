#pragma once
// Where a made post goes and sending it there: the Feed and/or friends as chat messages, with
// the working dialogs and the banner that says how it went. Both go through CreateHooks.
#include "create/src/create_project.h"
#include "create/src/create_render.h"
#include "create/src/ui/create_hooks.h"

#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// Asks Feed-or-people, then, for each chosen friend the member appears offline to, whether to
// appear online to them. None when the picker was left, the page went, or nobody stayed chosen
// ("Nobody chosen.").
QCoro::Task<std::optional<CreateAudience>> pickCreateAudience(QWidget* context);

// Posts and sends; never fails. True when the post reached the Feed or at least one person.
QCoro::Task<bool> sendCreatePost(QWidget* context, CreateProject project, CreateOutput output, CreateAudience audience);

}  // namespace velto
