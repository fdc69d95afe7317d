/*
 * Words the questions asked before a session is left, ended or swapped, opens each as a dialog and
 * turns the answer into a bool or a HostedChoice. Nothing here changes a session: the caller
 * passes in names and counts and acts on the result. The two dialogs built by hand here read a
 * missing answer as staying or cancelling. endForGood puts its sentence together with sessionNames
 * and then asks through confirmExit.
 */
#include "session_share/src/ui/session_questions.h"

#include "session_share/src/ui/session_texts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString qrIcon = QStringLiteral("qr_code");
const QString logOutIcon = QStringLiteral("logout");

}  // namespace

// An empty list gives an empty string and one name gives itself. With Ann, Bo and Cy, the first
// two are joined to "Ann, Bo" and the last is added after "and".
QString sessionNames(const QStringList& names) {
    if (names.size() < 2) return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

namespace session_questions {

// The question before leaving or ending: one error-coloured button, anything else stays.
QCoro::Task<bool> confirmExit(QWidget* context, QString button, QString title, QString words) {
    // The texts are taken by value because the coroutine goes on using them after it has
    // suspended, when the caller's strings may be gone.
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = logOutIcon};
    parts.title = title;
    // Builds the body when the dialog asks for it, so it carries its own copies of the button
    // label and the words.
    parts.content = [button, words](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* body = new QWidget(parent);
        QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.l);
        column->addWidget(VeltoDialogFrame::words(words, body));
        // Pressing it closes the dialog with true, the one answer that lets the exit go ahead.
        auto* exit = new VeltoDialogButton(DialogAction{.label = button,
                                                        .kind = DialogButtonKind::filled,
                                                        .onPressed = [](QWidget* pressed) { Navigator::close(pressed, true); },
                                                        .destructive = true},
                                           body);
        exit->setDefault(true);
        exit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        column->addWidget(exit, 0, Qt::AlignHCenter);
        auto* hint = sessionText(QStringLiteral("Tap outside to stay in the session"),
                          theme.text.bodySmall.withColour(theme.mutedText()), body);
        hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(hint);
        // Focus is asked for from the event loop, once the body has been returned to the dialog.
        // With the button as context, the timer does nothing if the button is deleted first.
        QTimer::singleShot(0, exit, [exit] { exit->setFocus(); });
        return body;
    };
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    // No answer, or an answer that is not true, means stay.
    co_return answer && answer->toBool();
}

QCoro::Task<bool> leaveGuest(QWidget* context, QString hostName) {
    // A name made only of spaces counts as no name, which avoids a sentence with a gap before the
    // possessive.
    const QString host = hostName.trimmed();
    const QString words = host.isEmpty()
                              ? QStringLiteral("You are in a sharing session. Leave it for this one?")
                              : QStringLiteral("You are in ") + host + QStringLiteral("'s sharing session. Leave it for this one?");
    auto asking = veltoConfirm(context, QStringLiteral("Leave the session you are in?"),
                               {.words = words, .cancelLabel = QStringLiteral("Stay"), .confirmLabel = QStringLiteral("Leave it")});
    co_return co_await asking;
}

QCoro::Task<bool> leaveHostedFor(QWidget* context, qsizetype present, QString hostName) {
    // The verb goes with the number: 1 gives "1 person is", 3 gives "3 people are".
    const QString count =
        present == 1 ? QStringLiteral("1 person is") : QString::number(present) + QStringLiteral(" people are");
    // Completes "Joining … ends yours for everyone": "Joining Ann's ends yours", or "Joining this
    // one ends yours" when the host has no name.
    const QString theirs = hostName.isEmpty() ? QStringLiteral("this one") : hostName + QStringLiteral("'s");
    auto asking = veltoConfirm(context, QStringLiteral("Leave this session and join theirs?"),
                               {.words = count + QStringLiteral(" in the session you are hosting. Joining ") + theirs +
                                         QStringLiteral(" ends yours for everyone."),
                                .icon = qrIcon,
                                .cancelLabel = QStringLiteral("Stay"),
                                .confirmLabel = QStringLiteral("Leave and join")});
    co_return co_await asking;
}

QCoro::Task<HostedChoice> stillHosting(QWidget* context, qsizetype present) {
    // With 2 present it reads "2 people are in it."; with 0 it says that nobody has joined yet.
    // The advice that follows is the same for both.
    const QString who = present > 0 ? QString::number(present) + u' ' +
                                          (present == 1 ? QStringLiteral("person is") : QStringLiteral("people are")) +
                                          QStringLiteral(" in it.")
                                    : QStringLiteral("Nobody has joined it yet.");
    const QString words = who + QStringLiteral(" Resume hosting it, or end it before you start or join another.");
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = qrIcon};
    parts.title = QStringLiteral("You are still hosting a sharing session");
    parts.content = [words](QWidget* parent) -> QWidget* { return VeltoDialogFrame::words(words, parent); };
    // Each button closes the dialog with its HostedChoice as an int, which the last line turns
    // back into the enum. A new button needs a value of that enum too.
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, int(HostedChoice::cancel)),
                     DialogAction::closing(QStringLiteral("End session"), DialogButtonKind::text, int(HostedChoice::end)),
                     DialogAction::closing(QStringLiteral("Resume hosting"), DialogButtonKind::filled,
                                           int(HostedChoice::resume))};
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    // Closing the dialog without a button counts as cancel, so neither ending nor resuming happens
    // by accident.
    co_return answer ? HostedChoice(answer->toInt()) : HostedChoice::cancel;
}

QCoro::Task<bool> endForGood(QWidget* context, QStringList present) {
    // Up to three people are named and more are counted: two give "This disconnects Ann and Bo.",
    // four give "This disconnects 4 people." With nobody present the sentence is left out, and the
    // trailing space goes with it.
    QString middle;
    if (present.size() > 3)
        middle = QStringLiteral("This disconnects ") + QString::number(present.size()) + QStringLiteral(" people. ");
    else if (!present.isEmpty())
        middle = QStringLiteral("This disconnects ") + sessionNames(present) + QStringLiteral(". ");
    auto asking = confirmExit(context, QStringLiteral("End permanently"), QStringLiteral("Permanently end the sharing session?"),
                              QStringLiteral("Are you sure? ") + middle +
                                  QStringLiteral("The session ends for good: its code and link stop working, and nobody "
                                                 "can join it again."));
    co_return co_await asking;
}

}  // namespace session_questions

}  // namespace velto
