#pragma once
// The questions about drafts kept in the account: no room for another draft, and which copy to
// keep when a draft was changed on two devices. Both only ask; what follows is the caller's.
#include "create/src/create_cloud_state.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

struct CreateFullParts {
    // Shows the member their drafts: the Create tab scrolls to its drafts, the studio closes.
    std::function<void()> openDrafts;
    // The account's draft limit, read when the question opens (it may have changed since the
    // caller was built).
    std::function<int()> limit;
    // Said instead of the limit's words when given.
    std::optional<QString> words{};
};

// "No room for another draft", with "Drafts" (which runs `openDrafts`) and "Close".
QCoro::Task<> showCreateFull(const QWidget* context, CreateFullParts parts);

// The sheet for the draft named `name`; none when it is dismissed.
QCoro::Task<std::optional<CreateConflictChoice>> askCreateConflict(const QWidget* context, QString name);

}  // namespace velto
