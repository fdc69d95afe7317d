// The circle menu's actions: each one acts on the circle's members as they are when it starts,
// one member after another, and records what it did in the circle's history.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/groups/circle_page.h"
#include "chat_ui/src/groups/circle_words.h"
#include "chat_ui/src/groups/group_kinds.h"
#include "members/src/chosen_pictures.h"
#include "profile/src/ui/choose_picture.h"
#include "profile/src/ui/member_page_hooks.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_how_long.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "zavevid/src/velto_circles.h"


namespace velto {

namespace {

QString errorWords(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Said after a bulk action's banner when some members could not be changed.
QString notChangedWords(int failures) {
    // Empty when nothing failed, so callers can append the result without a test. Otherwise it
    // starts with a space, because it follows a finished sentence: two failures give " Not changed
    // for 2: try again later."
    if (failures == 0) return {};
    return QStringLiteral(" Not changed for ") + QString::number(failures) + QStringLiteral(": try again later.");
}

}  // namespace

// Maps a menu value to one action and waits for it under the page's guard. The chain only stores a
// closure; nothing starts until the call further down, so a new entry needs just one more branch
// here.
QCoro::Task<> CirclePage::act(QString value) {
    std::function<QCoro::Task<>()> action;
    if (value == QLatin1String("people")) action = [this] { return openPeople(); };
    else if (value == QLatin1String("rename")) action = [this] { return rename(); };
    else if (value == QLatin1String("picture")) action = [this] { return changePicture(); };
    else if (value == QLatin1String("unpicture")) {
        action = [this] {
            // The job captures its own copies of services_ and the id instead of `this`, so its
            // body reads no page field after a wait. The other jobs in these actions do the same.
            return run([services = services_, id = circleId_]() -> QCoro::Task<> {
                auto removing = services.circles.removePicture(id);
                co_await removing;
            }, QStringLiteral("Picture taken away."));
        };
    } else if (value == QLatin1String("offline")) action = [this] { return appearOfflineAll(); };
    else if (value == QLatin1String("online")) action = [this] { return appearOnlineAll(); };
    else if (value == QLatin1String("block")) action = [this] { return blockAll(); };
    else if (value == QLatin1String("unblock")) action = [this] { return unblockAll(); };
    else if (value == QLatin1String("delete")) action = [this] { return deleteCircle(); };
    // A value that matches no branch leaves the function empty, and calling an empty std::function
    // would throw.
    if (!action) co_return;
    auto acting = guarded(this, action());
    co_await acting;
}

QCoro::Task<> CirclePage::rename() {
    const std::optional<FriendCircle> found = circle();
    // The circle may be gone by the time the menu entry is chosen, and a busy page takes no second
    // job. Both are tested before the question, so the member is not asked for nothing.
    if (!found || busy_) co_return;
    AskTextOptions options{.initial = found->name, .okLabel = QStringLiteral("Save"), .kind = VeltoTextKind::name, .maxLength = 100};
    auto asking = askText(this, QStringLiteral("Rename the circle"), std::move(options));
    auto answering = guarded(this, std::move(asking));
    const std::optional<QString> name = co_await answering;
    // A cancelled question gives no value, and a name of spaces only is treated the same way: the
    // old name stays.
    if (!name || name->trimmed().isEmpty()) co_return;
    // The trimmed name is what gets saved, so "  Work " becomes "Work".
    const QString next = name->trimmed();
    auto running = guarded(this, run([services = services_, id = circleId_, next]() -> QCoro::Task<> {
        auto changing = services.circles.change(id, next, std::nullopt);
        co_await changing;
    }));
    co_await running;
}

QCoro::Task<> CirclePage::changePicture() {
    const std::optional<FriendCircle> found = circle();
    if (!found || busy_) co_return;
    PictureChoice choice;
    choice.photoPicker = MemberPageHooks::hooks.profilePhotoPicker;
    choice.title = QStringLiteral("Picture for ") + found->name;
    auto choosing = guarded(this, choosePicture(this, choice));
    const std::optional<QByteArray> bytes = co_await choosing;
    // No bytes means no picture was chosen; the present one is left alone.
    if (!bytes) co_return;
    const QByteArray chosen = *bytes;
    auto running = guarded(this, run([services = services_, id = circleId_, chosen]() -> QCoro::Task<> {
        // Shrinking happens inside the job, so an exception from it takes the same path as one
        // from the saving.
        auto setting = services.circles.setPicture(id, ChosenPictures::shrink(chosen));
        co_await setting;
    }, QStringLiteral("Picture saved. Only you see it.")));
    co_await running;
}

// Asks for a length once, then hides from the members one by one. A failure for one member does
// not stop the rest: with five members and two failures, the history entry names three and the
// closing sentence counts two.
QCoro::Task<> CirclePage::appearOfflineAll() {
    const std::optional<FriendCircle> found = circle();
    // The test for an empty circle also protects the rethrow below: with at least one member, an
    // empty `done` means that a failure was stored.
    if (!found || found->members.isEmpty() || busy_) co_return;
    const QString question = QStringLiteral("Appear offline to everyone in ") + found->name + QStringLiteral(" for how long?");
    auto asking = askHowLong(this, question, FixedRoles::actions.appearOffline, QStringLiteral("To each of them it looks as if your phone were off."));
    auto answering = guarded(this, std::move(asking));
    const std::optional<HowLong> how = co_await answering;
    if (!how) co_return;
    // Taken from the circle as read before the question, so members added or removed while the
    // dialog is open do not change who is affected.
    const QList<qint64> members = found->members;
    const HowLong length = *how;
    auto reporting = guarded(this, runReporting([services = services_, id = circleId_, members, length]() -> QCoro::Task<QString> {
        QList<qint64> done;
        int failures = 0;
        std::exception_ptr lastFailure;
        for (qint64 member : members) {
            try {
                auto hiding = services.members.appearOfflineTo(member, true, length);
                co_await hiding;
                // Reached only when the wait ended without an exception, so the list holds just
                // the members for whom the change went through.
                done.append(member);
            } catch (const std::exception& error) {
                ++failures;
                // Keeps the exception alive after the handler ends, so it can be thrown again
                // after the loop. A later failure replaces it, so the last one is reported.
                lastFailure = std::current_exception();
                debugLine(QStringLiteral("circle appear offline to ") + QString::number(member) + QStringLiteral(": ") + errorWords(error));
            }
        }
        // Hidden from nobody: the service's own sentence, never a word of success.
        if (done.isEmpty()) std::rethrow_exception(lastFailure);
        const QString text = QStringLiteral("Appeared offline to each") + howLongWords(length.forHow);
        // The history gets `done`, not `members`, so it does not claim a change for someone who
        // was skipped by a failure.
        auto logging = services.circles.log(id, QStringLiteral("appear_offline"), text, done);
        co_await logging;
        co_return QStringLiteral("You appear offline to each of them, as if your phone were off. They are not told about the circle.") +
            notChangedWords(failures);
    }));
    co_await reporting;
}

// Undoes the hiding per person only. The setting that hides the member from everyone is read here
// but not changed, which is why the closing sentence has two forms.
QCoro::Task<> CirclePage::appearOnlineAll() {
    const std::optional<FriendCircle> found = circle();
    if (!found || busy_) co_return;
    // Chosen before the job starts, because run takes its closing sentence as an argument; the
    // jobs given to runReporting build theirs from the outcome instead.
    const QString done = services_.offline.everyone()
                             ? QStringLiteral("Done. You still appear offline to everyone, from your profile. They are not told about the circle.")
                             : QStringLiteral("You appear online to them again. They are not told about the circle.");
    const QList<qint64> members = found->members;
    auto running = guarded(this, run([services = services_, id = circleId_, members]() -> QCoro::Task<> {
        QList<qint64> shown;
        for (qint64 member : members) {
            // Members not hidden from are passed over, and an unknown state counts as not hidden.
            // They get no service call and no place in the history entry.
            if (!services.offline.toPeer(member).value_or(false)) continue;
            try {
                auto showing = services.members.appearOfflineTo(member, false, std::nullopt);
                co_await showing;
                shown.append(member);
            } catch (const std::exception& error) {
                debugLine(QStringLiteral("circle appear online to ") + QString::number(member) + QStringLiteral(": ") + errorWords(error));
            }
        }
        // Nothing was changed, so the history gets no entry with an empty member list.
        if (shown.isEmpty()) co_return;
        auto logging = services.circles.log(id, QStringLiteral("appear_online"), QStringLiteral("Appeared online to each"), shown);
        co_await logging;
    }, done));
    co_await running;
}

// Follows the same pattern as appearOfflineAll: one question, one call per member, a history entry
// for those who were blocked, and a count of the others.
QCoro::Task<> CirclePage::blockAll() {
    const std::optional<FriendCircle> found = circle();
    // As there, a circle without members must stop here, since the rethrow after the loop needs a
    // stored failure.
    if (!found || found->members.isEmpty() || busy_) co_return;
    const QString question = QStringLiteral("Block everyone in ") + found->name + QStringLiteral("?");
    auto asking = guarded(this, askBlockLength(this, question));
    const std::optional<std::chrono::seconds> length = co_await asking;
    // No value means the question was cancelled. That differs from a length of zero, which goes on
    // and blocks without an end.
    if (!length) co_return;
    // The block service and the history words both take whole hours: 86400 seconds become 24, and
    // zero stays 0.
    const qint64 hours = length->count() / 3600;
    const QList<qint64> members = found->members;
    auto reporting = guarded(this, runReporting([services = services_, id = circleId_, members, hours]() -> QCoro::Task<QString> {
        QList<qint64> blocked;
        int failures = 0;
        std::exception_ptr lastFailure;
        for (qint64 member : members) {
            try {
                // Zero hours is passed on as no value, meaning no end, rather than as a block
                // lasting 0 hours.
                const std::optional<int> until = hours > 0 ? std::optional<int>(int(hours)) : std::nullopt;
                auto blocking = services.blocked.block(member, until);
                co_await blocking;
                blocked.append(member);
            } catch (const std::exception& error) {
                ++failures;
                lastFailure = std::current_exception();
                debugLine(QStringLiteral("circle block ") + QString::number(member) + QStringLiteral(": ") + errorWords(error));
            }
        }
        // Nobody blocked: the service's own sentence, never a word of success.
        if (blocked.isEmpty()) std::rethrow_exception(lastFailure);
        // The wording tests the same `hours > 0` as the call above; keep the two in step, or the
        // history would describe another length than the one set.
        const QString text = hours > 0 ? QStringLiteral("Blocked each for ") + circleHoursWords(hours)
                                       : QStringLiteral("Blocked each until I unblock them");
        auto logging = services.circles.log(id, QStringLiteral("blocked"), text, blocked);
        co_await logging;
        co_return QStringLiteral("Blocked. They are not told about the circle.") + notChangedWords(failures);
    }));
    co_await reporting;
}

// Unlike blocking, this needs no question and accepts an empty circle, because finding nobody to
// unblock is a normal outcome here.
QCoro::Task<> CirclePage::unblockAll() {
    const std::optional<FriendCircle> found = circle();
    if (!found || busy_) co_return;
    const QList<qint64> members = found->members;
    auto reporting = guarded(this, runReporting([services = services_, id = circleId_, members]() -> QCoro::Task<QString> {
        QList<qint64> unblocked;
        int failures = 0;
        std::exception_ptr lastFailure;
        for (qint64 member : members) {
            // Asked just before each member's turn, so someone unblocked elsewhere while the loop
            // was waiting is skipped.
            if (!services.blocked.isBlocked(member)) continue;
            try {
                co_await services.blocked.unblock(member);
                unblocked.append(member);
            } catch (const std::exception& error) {
                ++failures;
                lastFailure = std::current_exception();
                debugLine(QStringLiteral("circle unblock ") + QString::number(member) + QStringLiteral(": ") + errorWords(error));
            }
        }
        // Both tests are needed. An empty list alone may just mean that nobody was blocked, and
        // then there is no stored exception; rethrowing a null pointer is undefined behaviour.
        if (unblocked.isEmpty() && lastFailure) std::rethrow_exception(lastFailure);
        // Only real changes are recorded, so a run that found nobody blocked leaves the history as
        // it was.
        if (!unblocked.isEmpty()) {
            auto logging = services.circles.log(id, QStringLiteral("unblocked"), QStringLiteral("Unblocked each"), unblocked);
            co_await logging;
        }
        co_return QStringLiteral("Unblocked.") + notChangedWords(failures);
    }));
    co_await reporting;
}

// Removes the circle after a confirmation and then closes the page. It handles its own failure
// instead of going through run, because the page may close only when the removal succeeded.
QCoro::Task<> CirclePage::deleteCircle() {
    VeltoConfirmParts parts{.words = QStringLiteral("The circle and its history go. Your chats with each person stay, and nobody is told."),
                            .confirmLabel = QStringLiteral("Delete"), .destructive = true};
    auto asking = veltoConfirm(this, QStringLiteral("Delete the circle?"), std::move(parts));
    auto confirming = guarded(this, std::move(asking));
    const bool sure = co_await confirming;
    if (!sure) co_return;
    try {
        auto removing = guarded(this, services_.circles.remove(circleId_));
        co_await removing;
    } catch (const std::exception& error) {
        // On failure the page stays open with the reason shown, and the member can try again from
        // the same menu.
        say(groupFailure(error));
        co_return;
    }
    // Comes last, as the page has no circle left to show and nothing here may use it after
    // closing.
    Navigator::close(this);
}

}  // namespace velto
