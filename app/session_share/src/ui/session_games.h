#pragma once
// The story game on screen: the host's menus that choose whom to ask about a shared contact and
// what, the question on the asked person's device with its doorbell, and the notice on every
// device that a story is coming, with its chime.
#include "session_share/src/models/match_result.h"
#include "session_share/src/models/participant.h"
#include "session_share/src/models/story.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QList>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class SessionController;

// The present participants who have the contact: its positions in the list of participants whose
// digests arrived, in order.
QList<Participant> storyCandidates(const SessionController& controller, const MutualContact& contact);

// The host's two menus: whom to ask (a candidate's index, or the everyone row) and what to ask
// (a StoryPrompt).
inline constexpr int storyEveryoneRow = -1;
ShowMenuSheet storyWhomSheet(const QWidget* context, const QString& name, const QList<Participant>& candidates);
ShowMenuSheet storyPromptSheet(const QString& title);

QCoro::Task<> askAboutContact(QWidget* context, SessionController& controller, MutualContact contact);
// Completes once the answer was given to the controller.
QCoro::Task<> showStoryRequest(const QWidget* context, StoryRequest request, SessionController& controller);
QCoro::Task<> showStoryAnnouncement(const QWidget* context, StoryAnnouncement announcement);

// "Ana would like you to tell the group a story about Sam."
QString storyRequestWords(const StoryRequest& request);

}  // namespace velto
