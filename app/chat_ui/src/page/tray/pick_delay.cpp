/*
 * Asks the member how long a message is to wait and answers that wait in milliseconds. Each row of
 * pickDelay's menu carries its wait as its value, except the last, which leads on to a day dialog
 * and then a time dialog; waitUntil turns that pair into a wait. Leaving any step without a choice
 * answers none. The clock is read once for the menu and the suggested values, and again after the
 * time is picked, because the dialogs can stay open for a while.
 */
#include "chat_ui/src/page/tray/pick_delay.h"

#include "chat_ui/src/page/chat_page_colours.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "words/src/velto_when.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QTimeEdit>
#include <QTimeZone>
#include <QWidget>
#include <memory>

namespace velto {

namespace {

using std::chrono::milliseconds;

// The waits in the menu are positive, so a negative value can mark the row that asks further.
constexpr qint64 pickChoice = -1;
constexpr std::chrono::seconds shortestWait{30};
constexpr qint64 daysAhead = 365;

// The calendar belongs to the dialog, so the day is copied to a shared value that can still be
// read after the dialog has answered. It starts as today because selectionChanged does not fire
// for a day left as it was, and OK must then answer today.
QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate today) {
    auto chosen = std::make_shared<QDate>(today);
    VeltoDialogParts parts;
    parts.title = QStringLiteral("Pick a day");
    parts.content = [chosen, today](QWidget* parent) -> QWidget* {
        auto* calendar = new QCalendarWidget(parent);
        calendar->setMinimumDate(today);
        // Both ends can be picked, so today and the 365 days after it are on offer.
        calendar->setMaximumDate(today.addDays(daysAhead));
        calendar->setSelectedDate(today);
        calendar->setAccessibleName(QStringLiteral("Day"));
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                         [calendar, chosen] { *chosen = calendar->selectedDate(); });
        return calendar;
    };
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                     DialogAction::closing(QStringLiteral("OK"), DialogButtonKind::filled, true)};
    const std::optional<bool> picked = co_await veltoDialog<bool>(context, std::move(parts));
    // Cancel answers false and a dialog closed in another way may answer nothing; both mean that
    // no day was picked.
    if (!picked.value_or(false)) co_return std::nullopt;
    co_return *chosen;
}

// Works as pickDay does: the start time is the answer when OK is pressed without a change.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime start) {
    auto chosen = std::make_shared<QTime>(start);
    VeltoDialogParts parts;
    parts.title = QStringLiteral("Pick a time");
    parts.content = [chosen, start](QWidget* parent) -> QWidget* {
        auto* edit = new QTimeEdit(start, parent);
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setAccessibleName(QStringLiteral("Time"));
        QObject::connect(edit, &QTimeEdit::timeChanged, edit, [chosen](QTime time) { *chosen = time; });
        return edit;
    };
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                     DialogAction::closing(QStringLiteral("OK"), DialogButtonKind::filled, true)};
    const std::optional<bool> picked = co_await veltoDialog<bool>(context, std::move(parts));
    if (!picked.value_or(false)) co_return std::nullopt;
    co_return *chosen;
}

QCoro::Task<> sayPassed(QWidget* context, const QDateTime& target) {
    const Timestamp at = Timestamp::fromDateTime(target);
    const QString words = velto_when::chatDay(at) + ' ' + velto_when::chatClock(at) +
                          QStringLiteral(" has passed. Pick a time to come.");
    VeltoDialogParts parts;
    parts.content = [words](QWidget* parent) -> QWidget* { return VeltoDialogFrame::words(words, parent); };
    parts.actions = {DialogAction::closing(QStringLiteral("OK"), DialogButtonKind::filled, true)};
    co_await veltoDialog(context, std::move(parts));
}

}  // namespace

// Goes by the calendar date rather than by adding 24 hours. At 22:00 the wait is 11 hours, or
// 39,600,000 ms; at 00:30 it is 32.5 hours, since tomorrow is the next date even just after
// midnight. A clock change in between is counted, as msecsTo compares moments.
milliseconds untilTomorrowNine(const QDateTime& now) {
    const QDateTime nine(now.date().addDays(1), QTime(9, 0), now.timeZone());
    return milliseconds(now.msecsTo(nine));
}

std::optional<milliseconds> waitUntil(QDate day, QTime time, const QDateTime& now) {
    // Seconds are dropped, and the day and time are read in the time zone of `now`, so the two
    // moments compare rightly.
    const QDateTime target(day, QTime(time.hour(), time.minute()), now.timeZone());
    const milliseconds wait(now.msecsTo(target));
    // A past target gives a negative wait and is refused by the same test. At 14:00:40 a pick of
    // 14:01 is 20 s away and gives none, while 14:02 gives 80,000 ms; exactly 30 s is accepted.
    if (wait < shortestWait) return std::nullopt;
    return wait;
}

QCoro::Task<std::optional<milliseconds>> pickDelay(QWidget* context) {
    QPointer<QWidget> alive(context);
    const QDateTime now = Clock::nowLocal();
    const QColor& clock = chat_page_colours::sendLater;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Send later");
    const auto row = [&clock](const QString& title, qint64 ms) {
        VeltoMenuItem item;
        item.icon = QStringLiteral("schedule");
        item.colour = clock;
        item.title = title;
        item.value = ms;
        return item;
    };
    // The values are milliseconds: 5 minutes is 5 × 60 × 1000 = 300'000.
    menu.items = {row(QStringLiteral("In 5 minutes"), 300'000), row(QStringLiteral("In 15 minutes"), 900'000),
                  row(QStringLiteral("In 1 hour"), 3'600'000), row(QStringLiteral("In 3 hours"), 10'800'000),
                  row(QStringLiteral("Tomorrow at 9:00 am"), untilTomorrowNine(now).count())};
    VeltoMenuItem pick;
    pick.icon = QStringLiteral("event");
    pick.colour = chat_page_colours::pickDay;
    pick.title = QStringLiteral("Pick a day and time\u2026");
    pick.value = pickChoice;
    menu.items.push_back(pick);

    const std::optional<QVariant> chosen = co_await showVeltoMenuSheet(context, std::move(menu));
    if (!chosen) co_return std::nullopt;
    if (chosen->toLongLong() != pickChoice) co_return milliseconds(chosen->toLongLong());
    // The widget is needed only for the dialogs that follow, so a quick choice above is answered
    // even when it has gone.
    if (!alive) co_return std::nullopt;

    const std::optional<QDate> day = co_await pickDay(context, now.date());
    if (!day || !alive) co_return std::nullopt;
    // Suggests an hour from now without the seconds, which the HH:mm field does not show: 14:20:45
    // becomes 15:20.
    const QTime inAnHour = now.addSecs(3600).time();
    const std::optional<QTime> time = co_await pickTime(context, QTime(inAnHour.hour(), inAnHour.minute()));
    if (!time) co_return std::nullopt;
    // The wait has to count from this moment. Using the first reading would add the time spent in
    // the dialogs to it.
    const QDateTime readAgain = Clock::nowLocal();
    if (const std::optional<milliseconds> wait = waitUntil(*day, *time, readAgain)) co_return wait;
    if (alive) co_await sayPassed(context, QDateTime(*day, QTime(time->hour(), time->minute()), readAgain.timeZone()));
    co_return std::nullopt;
}

}  // namespace velto
