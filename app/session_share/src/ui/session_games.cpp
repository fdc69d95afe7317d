/*
 * Runs the story game's screens as coroutines: the host picks whom and what to ask in two menu
 * sheets, the asked device answers a dialog, and a second kind of dialog announces the story. The
 * host's choices come back from the sheets as plain ints, an index into the candidate list or
 * storyEveryoneRow and then a StoryPrompt, and are turned back before the controller's story() is
 * called. The session can end while a sheet or dialog is open, so askAboutContact and
 * showStoryRequest watch the controller through a QPointer and test it after waiting.
 */
#include "session_share/src/ui/session_games.h"

#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/participant_colors.h"
#include "session_share/src/ui/session_chime.h"
#include "session_share/src/ui/session_colours.h"
#include "session_share/src/ui/session_dialogs.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/nav_history.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString nobodyHasIt = QStringLiteral("Nobody else here has that contact.");
const QString speakingPerson = QStringLiteral("record_voice_over");

}  // namespace

// The positions in contact.peers count ready participants only, so the ready list is built first
// and presence is tested last. With A ready, B not ready and C ready, position 1 is C. If A has
// left, A still takes up position 0; dropping absent people earlier would shift C and pick the
// wrong person.
QList<Participant> storyCandidates(const SessionController& controller, const MutualContact& contact) {
    QList<Participant> ready;
    for (const Participant& one : controller.participants())
        if (one.isReady()) ready.append(one);
    QList<Participant> candidates;
    // A position outside the ready list is skipped, because QList does not allow indexing past its
    // end.
    for (int position : contact.peers)
        if (position >= 0 && position < ready.size() && ready[position].present) candidates.append(ready[position]);
    return candidates;
}

ShowMenuSheet storyWhomSheet(const QWidget* context, const QString& name, const QList<Participant>& candidates) {
    std::vector<VeltoMenuItem> rows;
    // The row's value is the index into candidates, which askAboutContact uses to find the person
    // again. The colour follows the participant's seat, not the row.
    for (int index = 0; index < candidates.size(); ++index)
        rows.push_back({.icon = QStringLiteral("person"),
                        .colour = ParticipantColors::seat(SessionController::seatFor(candidates[index].id), context),
                        .title = candidates[index].name,
                        .value = index});
    // The value is -1, so it can never equal a candidate's index.
    rows.push_back({.icon = QStringLiteral("group"),
                    .colour = QColor::fromRgba(sessionColours::storyRow),
                    .title = QStringLiteral("Ask everyone who knows ") + name,
                    .value = storyEveryoneRow});
    return {.items = std::move(rows), .title = QStringLiteral("Who should talk about ") + name + u'?'};
}

// The prompts travel as ints because the sheet is opened for int values; askAboutContact casts the
// result back to StoryPrompt.
ShowMenuSheet storyPromptSheet(const QString& title) {
    const QColor colour = QColor::fromRgba(sessionColours::storyRow);
    return {.items = {{.icon = speakingPerson, .colour = colour, .title = QStringLiteral("Tell a story about this person"),
                       .value = int(StoryPrompt::tellStory)},
                      {.icon = speakingPerson, .colour = colour, .title = QStringLiteral("How did you meet this person?"),
                       .value = int(StoryPrompt::howYouMet)}},
            .title = title};
}

// The contact is taken by value so that the coroutine keeps its own copy across the waits. The
// controller is a reference, so after a wait it is reached through watched alone.
QCoro::Task<> askAboutContact(QWidget* context, SessionController& controller, MutualContact contact) {
    if (controller.role() != SessionRole::hub) {
        NotificationBar::show(context, QStringLiteral("Only the host asks the questions."));
        co_return;
    }
    // Gathered once and kept for the whole flow: the first sheet returns an index into this very
    // list, and a list gathered again after the wait could hold someone else at that index.
    const QList<Participant> candidates = storyCandidates(controller, contact);
    // Contacts without digests stop here too, because the front digest is read further down.
    if (candidates.isEmpty() || contact.digests.isEmpty()) {
        NotificationBar::show(context, nobodyHasIt);
        co_return;
    }
    const QString name = contact.entry.name;
    QPointer<SessionController> watched(&controller);
    StillShown shown(context);

    std::optional<Participant> person;  // none: everyone who knows
    // A single candidate makes the first sheet pointless. With two candidates it offers the values
    // 0, 1 and -1.
    if (candidates.size() == 1) {
        person = candidates.front();
    } else {
        auto choosing = showVeltoMenuSheet<int>(context, storyWhomSheet(context, name, candidates));
        const std::optional<int> chosen = co_await choosing;
        // This tests whether there is a value, not what it is, so row 0 passes and a sheet closed
        // without a choice ends the flow.
        if (!chosen || !shown || !watched) co_return;
        if (*chosen != storyEveryoneRow) {
            if (*chosen < 0 || *chosen >= candidates.size()) co_return;
            person = candidates[*chosen];
        }
    }

    const QString title = person ? QStringLiteral("Ask ") + person->name + QStringLiteral("\u2026")
                                 : QStringLiteral("Ask everyone who knows ") + name + QStringLiteral("\u2026");
    // The title already names the person or the group, so the second sheet repeats the first
    // choice.
    auto prompting = showVeltoMenuSheet<int>(context, storyPromptSheet(title));
    const std::optional<int> prompt = co_await prompting;
    if (!prompt || !shown || !watched) co_return;
    const QString digest = contact.digests.front();
    if (person) {
        watched->story().askToTell(digest, *person, StoryPrompt(*prompt));
        NotificationBar::show(context, QStringLiteral("Asked ") + person->name + QStringLiteral("\u2026"));
    } else {
        watched->story().askEveryone(digest, candidates, StoryPrompt(*prompt));
        NotificationBar::show(context, QStringLiteral("Asked everyone who knows ") + name + QStringLiteral("\u2026"));
    }
}

QString storyRequestWords(const StoryRequest& request) {
    return request.asker + QStringLiteral(" would like you to ") + storyPrompt::askedOf(request.prompt, request.subject) +
           u'.';
}

QCoro::Task<> showStoryRequest(const QWidget* context, StoryRequest request, SessionController& controller) {
    QPointer<SessionController> watched(&controller);
    SessionChime::instance().doorbell();
    // Only its two buttons answer it: neither a tap beside it nor Escape closes it.
    VeltoDialogParts parts{.icon = DialogIcon{.glyph = speakingPerson},
                           .title = QStringLiteral("Your turn?"),
                           .content = [words = storyRequestWords(request)](QWidget* parent) {
                               return VeltoDialogFrame::words(words, parent);
                           },
                           .actions = {DialogAction::closing(QStringLiteral("Not now"), DialogButtonKind::text, false),
                                       DialogAction::closing(QStringLiteral("I\u2019ll do it"), DialogButtonKind::filled,
                                                             true)},
                           .dismissible = false};
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    // Starts as a refusal, so a missing navigator or a dialog that ends without a value is
    // answered like "Not now" and the controller still gets a reply.
    bool answer = false;
    if (navigator) {
        auto route = veltoDialogRoute(std::move(parts), navigator);
        // Must be set before the push, which takes the route over.
        route->setRefusesBack(true);
        auto asking = navigator->push(std::move(route));
        const std::optional<QVariant> chosen = co_await asking;
        answer = chosen && chosen->toBool();
    }
    if (watched) watched->story().respondToRequest(answer);
}

QCoro::Task<> showStoryAnnouncement(const QWidget* context, StoryAnnouncement announcement) {
    SessionChime::instance().toast();
    VeltoDialogParts parts;
    // The builder keeps its own copy of the announcement, since the dialog calls it to make its
    // content rather than receiving a finished widget here.
    parts.builder = [announcement](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        // In a box of its own: the frame gives a bare label the look of plain words.
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* sentence = new QLabel(announcement.sentence(), body);
        column->addWidget(sentence);
        sentence->setWordWrap(true);
        // QLabel otherwise guesses the format; as plain text, something like <b> in the sentence
        // is shown letter for letter.
        sentence->setTextFormat(Qt::PlainText);
        sentence->setAlignment(Qt::AlignCenter);
        theme.text.titleLarge.withColour(theme.scheme.onSurface).applyTo(sentence);
        return sessionDialogFrame(
            {.icon = DialogIcon{.glyph = announcement.mine ? QStringLiteral("notifications_active")
                                                           : QStringLiteral("campaign")},
             .title = announcement.mine ? QStringLiteral("Over to you") : QStringLiteral("Listen up"),
             .content = body,
             .actions = {sessionAction(QStringLiteral("Got it"), true)}},
            parent);
    };
    auto showing = veltoDialog(context, std::move(parts));
    co_await showing;
}

}  // namespace velto
