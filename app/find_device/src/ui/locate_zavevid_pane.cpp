/*
 * Draws a tabbed page for finding a friend's lost phone with the approval of helpers, and sends
 * answers, new asks and early ends to one shared LocateZavevid. Loads and answers run as tasks
 * owned by the widget that started them. LocateOwnerAsks and LocateHelpTab both redraw on
 * LocateZavevid's changed signal, reading the requests from it again. A redraw turns requests into
 * FindSection parts, and a part's widgets are built again only when its list of strings differs,
 * so a value that may change has to be in that list for the change to reach the screen.
 */
#include "find_device/src/ui/locate_zavevid_pane.h"

#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_panel.h"
#include "find_device/src/ui/find_sections.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kPaneIcon = 20;
constexpr int kSmallIcon = 16;
constexpr int kPaneBusyDot = 18;
constexpr int kAvatar = 36;

QVBoxLayout* columnOf(QWidget* holder, int spacing) {
    QVBoxLayout* column = flushColumn(holder, spacing);
    return column;
}

// The row comes back with no parent, so the caller has to put it in a column with addLayout, which
// takes it over. The icon is held at the top so it stays beside the first line when the words
// wrap.
QHBoxLayout* iconLine(const QString& icon, QColor colour, QWidget* text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout();
    row->setSpacing(theme.metrics.spacing.s);
    auto* mark = new QLabel(parent);
    mark->setPixmap(VeltoIcons::pixmap(icon, kPaneIcon, colour));
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

QProgressBar* progressOf(const LocateRequest& request, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setMinimumWidth(0);
    bar->setTextVisible(false);
    // A QProgressBar with the range 0 to 0 shows an endless busy animation, so the top is at least
    // 1: with nothing required the bar stands at 0 of 1, plainly empty.
    bar->setRange(0, std::max(1, request.required));
    // Held to the top of the range because QProgressBar ignores a value outside it: 4 approvals
    // where 3 are required draw a full bar at 3, while the accessible name still says 4 of 3.
    bar->setValue(request.required == 0 ? 0 : std::min(request.approved(), request.required));
    bar->setAccessibleName(QStringLiteral("%1 of %2 approvals").arg(request.approved()).arg(request.required));
    bar->setMaximumHeight(Theme::of(parent).metrics.spacing.s);
    return bar;
}

QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The bar is there even when everything fits, so the width left for the content stays the same
    // and wrapped words don't break anew as cards come and go.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// A request with no expiry gets the present time as its words. LocateHelpTab::redraw also compares
// cards by these words, so a moved expiry rebuilds the card.
QString untilWords(const LocateRequest& request) {
    return find_words::clock(request.expiresAt.value_or(Clock::nowUtc()));
}

}  // namespace

// Rewrites its own label once a second until it is destroyed. The time left is in no card's list
// of strings, so counting down does not rebuild the card around it or its buttons. The end is
// fixed here; a different one needs a new countdown.
LocateCountdown::LocateCountdown(Timestamp endsAt, QWidget* parent) : QWidget(parent), endsAt_(endsAt), timer_(new WidgetTimer(this)) {
    const Theme& theme = Theme::of(parent);
    QHBoxLayout* row = flushRow(this, theme.metrics.spacing.xs);
    auto* mark = new QLabel(this);
    mark->setPixmap(VeltoIcons::pixmap(QStringLiteral("timer"), kSmallIcon, theme.mutedText()));
    row->addWidget(mark);
    text_ = wrappedWords(QString(), theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.onSurface), this);
    row->addWidget(text_, 1);
    redraw();
    timer_->startPeriodic(1000, [this] { redraw(); });
}

// The time left is worked out from the clock at each tick rather than counted down, so late or
// missed ticks don't add up to an error.
void LocateCountdown::redraw() { text_->setText(find_words::countdown(endsAt_, Clock::nowUtc())); }

// Shows the owner the requests that wait for their own answer, one card each. reload draws nothing
// itself: a new list reaches the screen through the changed signal, and redraw makes cards of
// whatever locate_ holds at that moment. locate_ is a reference and has to outlive this widget.
LocateOwnerAsks::LocateOwnerAsks(LocateZavevid& locate, QWidget* parent) : QWidget(parent), locate_(locate) {
    auto* column = columnOf(this, 0);
    cards_ = new FindSections(this);
    cards_->setSpacing(Theme::of(parent).metrics.spacing.s);
    column->addWidget(cards_);
    connect(&locate_, &LocateZavevid::changed, this, &LocateOwnerAsks::redraw);
    auto* timer = new WidgetTimer(this);
    timer->startPeriodic(reloadEveryMs, [this] { reload(); });
    AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed) reload();
    });
    reload();
    redraw();
}

void LocateOwnerAsks::reload() {
    startOwnedTask(this, QStringLiteral("locate owner asks"), [this]() -> QCoro::Task<> {
        // A failed load leaves the list as it was.
        auto loading = attempt([&] { return guarded(this, locate_.loadRequests()); });
        // The result is dropped on purpose: attempt turns a failure into a value, so nothing is
        // thrown out of the task and the next tick tries again.
        co_await loading;
    });
}

// Makes one part per request awaiting this owner. The strings after the key decide whether a card
// is kept; the last is the end of the wait in microseconds, or -1 for none. A press on request 7
// changes its busy string from 0 to 1, so the card ask-7 is rebuilt with both buttons off while
// the others stay.
void LocateOwnerAsks::redraw() {
    std::vector<FindSection> parts;
    for (const LocateRequest& request : locate_.awaitingMe()) {
        const bool busy = busy_.contains(request.id);
        parts.push_back({QStringLiteral("ask-%1").arg(request.id),
                         {request.phoneName, find_words::approvedNames(request), QString::number(request.accessMinutes), QString::number(busy),
                          QString::number(request.ownerWaitEndsAt ? request.ownerWaitEndsAt->micros() : -1)},
                         [this, request, busy](QWidget* parent) -> QWidget* {
                             const Theme& theme = Theme::of(parent);
                             const QColor back = theme.scheme.errorContainer.value_or(theme.scheme.error);
                             const QColor ink = theme.scheme.onErrorContainer.value_or(theme.scheme.onError);
                             auto* card = new QWidget(parent);
                             // The style rule names the card, so the background and rounding stay
                             // off the labels and buttons inside; a rule without the name would
                             // reach them too.
                             card->setObjectName(QStringLiteral("ownerAsk"));
                             card->setAttribute(Qt::WA_StyledBackground);
                             card->setStyleSheet(QStringLiteral("#ownerAsk { background: %1; border-radius: %2px; }")
                                                     .arg(back.name(QColor::HexArgb))
                                                     .arg(theme.metrics.radius.medium));
                             auto* column = columnOf(card, theme.metrics.spacing.s);
                             column->setContentsMargins(theme.metrics.padding.card);
                             column->addLayout(iconLine(QStringLiteral("warning"), ink,
                                                        wrappedWords(request.phoneName + QStringLiteral(" is trying to find your phone"),
                                                              theme.text.bodyMedium.withWeight(700).withColour(ink), card),
                                                        card));
                             column->addWidget(wrappedWords(QStringLiteral("Approved by ") + find_words::approvedNames(request) +
                                                         QStringLiteral(". With no answer from you, their phone can ring your devices, check they are on and their battery for ") +
                                                         LocateRequest::duration(request.accessMinutes) + QStringLiteral(". Where they are is never shown."),
                                                     theme.text.bodySmall.withColour(ink), card));
                             if (request.ownerWaitEndsAt) column->addWidget(new LocateCountdown(*request.ownerWaitEndsAt, card));
                             auto* buttons = new QHBoxLayout();
                             buttons->setSpacing(theme.metrics.spacing.s);
                             auto* approve = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Approve now"), QStringLiteral("check"), card);
                             auto* deny = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Deny"), QStringLiteral("block"), card);
                             approve->setEnabled(!busy);
                             deny->setEnabled(!busy);
                             // The task belongs to this widget and not to the button: answer
                             // redraws straight away, which replaces the card holding the button
                             // while the answer is still on its way. The handler keeps its own
                             // copy of the request, as the loop's reference is gone by then.
                             connect(approve, &QPushButton::clicked, this, [this, request] {
                                 startOwnedTask(this, QStringLiteral("locate owner answer"), [this, request] { return answer(request, true); });
                             });
                             connect(deny, &QPushButton::clicked, this, [this, request] {
                                 startOwnedTask(this, QStringLiteral("locate owner answer"), [this, request] { return answer(request, false); });
                             });
                             // With their own widths ignored, the two buttons split the row evenly
                             // and can shrink below the width of their words on a narrow page.
                             approve->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                             buttons->addWidget(approve);
                             deny->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                             buttons->addWidget(deny);
                             column->addLayout(buttons);
                             return card;
                         }});
    }
    cards_->show(parts);
    // With no cards the whole widget is hidden, so the column it sits in leaves no gap for it.
    setVisible(!parts.empty());
}

// Sends the owner's answer once. A second press for the same id finds it in busy_ and returns
// before anything is sent, and the id leaves the set after success and failure alike, so a failed
// answer can be tried again. The request is taken by value because its name and minutes are still
// read after the wait, when the list it came from may have been replaced.
QCoro::Task<> LocateOwnerAsks::answer(LocateRequest request, bool approve) {
    if (busy_.contains(request.id)) co_return;
    busy_.insert(request.id);
    redraw();
    StillShown shown(this);
    auto answering = attempt([&] { return guarded(this, locate_.ownerAnswer(request.id, approve)); });
    const Attempt<> answered = co_await answering;
    if (!answered) {
        if (shown) NotificationBar::show(this, friendlyError(answered.failure()));
    } else if (shown) {
        NotificationBar::show(this, approve ? request.phoneName + QStringLiteral("'s phone can ring your devices for ") +
                                                  LocateRequest::duration(request.accessMinutes) + QStringLiteral(", never see where they are.")
                                            : request.phoneName + QStringLiteral("'s phone can't ring your devices."));
    }
    busy_.remove(request.id);
    redraw();
}

// Has two pages, one for loading and errors and one for the cards, and redraw picks between them
// from loaded_ and error_. fullLoad reports a failure through error_, while quietLoad, run by the
// timer, keeps it to itself.
LocateHelpTab::LocateHelpTab(LocateZavevid& locate, std::function<void(const QWidget*, LocateRequest)> openSession, QWidget* parent)
    : QWidget(parent), locate_(locate), openSession_(std::move(openSession)) {
    const Theme& theme = Theme::of(parent);
    auto* column = columnOf(this, 0);
    auto* states = new QStackedWidget(this);
    waiting_ = new QWidget(states);
    columnOf(waiting_, theme.metrics.spacing.s);
    // This page has to be added first: redraw reaches the list page by index 1, since what is
    // added there is the scroll area and not list_ itself.
    states->addWidget(waiting_);
    list_ = new QWidget(states);
    auto* inner = columnOf(list_, theme.metrics.spacing.m);
    // These cards load and redraw themselves, so they stand apart from sections_. They sit in the
    // scrolled page, so they too are out of sight while the waiting page is up.
    inner->addWidget(new LocateOwnerAsks(locate_, list_));
    sections_ = new FindSections(list_);
    sections_->setSpacing(theme.metrics.spacing.m);
    inner->addWidget(sections_);
    inner->addStretch(1);
    states->addWidget(scrolling(list_, states));
    column->addWidget(states);
    connect(&locate_, &LocateZavevid::changed, this, &LocateHelpTab::redraw);
    auto* timer = new WidgetTimer(this);
    timer->startPeriodic(reloadEveryMs, [this] { startOwnedTask(this, QStringLiteral("locate help"), [this] { return quietLoad(); }); });
    // What pulling the list down does on a phone.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The keys work only while the focus is on this tab or something inside it; the default
    // context would take them for the whole window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { startOwnedTask(this, QStringLiteral("locate help"), [this] { return fullLoad(); }); });
    startOwnedTask(this, QStringLiteral("locate help"), [this] { return fullLoad(); });
    redraw();
}

// Loads the requests and the setup, and shows a failure in place of the list even if the list was
// loaded before. error_ is left alone until the load ends, so after a press on Try again the old
// sentence stays up until there is a result.
QCoro::Task<> LocateHelpTab::fullLoad() {
    StillShown shown(this);
    auto loading = attempt([&]() -> QCoro::Task<> {
        // Both loads are created before either is awaited, so they can overlap instead of running
        // one after the other.
        auto requests = guarded(this, locate_.loadRequests());
        auto setup = guarded(this, locate_.loadSetup());
        co_await requests;
        co_await setup;
        if (!shown) co_return;
        // Reached only when both awaits returned; a failure in either leaves the lambda at its
        // await, with loaded_ and error_ as they were.
        loaded_ = true;
        error_.reset();
    });
    const Attempt<> loaded = co_await loading;
    if (!shown) co_return;
    if (!loaded) error_ = friendlyError(loaded.failure());
    redraw();
}

// Loads the requests alone. A success also clears an earlier error and sets loaded_, so the page
// recovers by itself from a failed full load at a later tick.
QCoro::Task<> LocateHelpTab::quietLoad() {
    StillShown shown(this);
    // A quiet load that fails leaves what is shown as it is.
    auto loading = attempt([&] { return guarded(this, locate_.loadRequests()); });
    const Attempt<> loaded = co_await loading;
    if (!loaded || !shown) co_return;
    loaded_ = true;
    error_.reset();
    redraw();
}

// Picks the page, then lists the parts in order: asks this person has yet to answer, requests made
// from this phone, and the fixed card for picking a friend. It runs on every changed signal and
// after loads and answers, so it counts on the strings of each part to keep unchanged cards in
// place.
void LocateHelpTab::redraw() {
    const Theme& theme = Theme::of(this);
    // waiting_ sits directly in the stack, so its parent is the stack. list_ would not do here, as
    // the scroll area holds it.
    auto* states = static_cast<QStackedWidget*>(waiting_->parentWidget());
    if (error_ || !loaded_) {
        states->setCurrentWidget(waiting_);
        auto* column = static_cast<QVBoxLayout*>(waiting_->layout());
        // The waiting page is emptied and filled again each time. takeAt only detaches an item, so
        // the widget and the item are both deleted; a stretch has no widget, and deleting null
        // does nothing.
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        column->addStretch(1);
        if (error_) {
            auto* sentence = wrappedWords(*error_, theme.text.bodyMedium.withColour(theme.scheme.onSurface), waiting_);
            sentence->setAlignment(Qt::AlignCenter);
            column->addWidget(sentence);
            auto* again = new QPushButton(QStringLiteral("Try again"), waiting_);
            inkButton(again, theme.scheme.primary);
            connect(again, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("locate help"), [this] { return fullLoad(); }); });
            column->addWidget(again, 0, Qt::AlignHCenter);
        } else {
            column->addWidget(veltoBusyDot(kPaneBusyDot, theme.scheme.primary, waiting_), 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
        return;
    }
    states->setCurrentIndex(1);
    std::vector<FindSection> parts;
    QStringList asked;
    // The open asks share one card, so each adds three strings to one list: id, approvals so far
    // and busy. Request 7 with 1 approval, then request 9 with none and an answer on its way, give
    // 7, 1, 0, 9, 0, 1; a change in one of them rebuilds the card.
    for (const LocateRequest& request : locate_.asked())
        if (request.status == QLatin1String("pending") && !request.myAnswer)
            asked << QString::number(request.id) << QString::number(request.approved()) << QString::number(answering_.contains(request.id));
    if (!asked.isEmpty()) parts.push_back({QStringLiteral("asked"), asked, [this](QWidget* parent) { return askedCard(parent); }});
    // A request with another status gets no card. A status added here also needs its words in
    // fromPhoneCard, or its card has an empty line.
    static const QStringList shownStatuses{QStringLiteral("pending"), QStringLiteral("waiting"), QStringLiteral("approved"), QStringLiteral("denied")};
    for (const LocateRequest& request : locate_.fromThisPhone()) {
        if (!shownStatuses.contains(request.status)) continue;
        QStringList shows{request.status, QString::number(request.approved()), untilWords(request)};
        // An answer has three states, so it takes two strings: yes gives 1 and 1, no gives 0 and
        // 1, not answered gives 0 and 0. With the first alone, a no would look like no answer yet
        // and the card would not change.
        for (const LocateApproval& approval : request.approvals) shows << approval.name << QString::number(approval.answer.value_or(false)) << QString::number(approval.answer.has_value());
        parts.push_back({QStringLiteral("mine-%1").arg(request.id), shows, [this, request](QWidget* parent) { return fromPhoneCard(request, parent); }});
    }
    // Its list of strings is empty and so the same at each redraw: the card is built the first
    // time, when its holder has no content, and then kept.
    parts.push_back({QStringLiteral("find"), {}, [this](QWidget* parent) { return findCard(parent); }});
    sections_->show(parts);
}

QWidget* LocateHelpTab::askedCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = new QWidget(parent);
    auto* column = columnOf(inside, theme.metrics.spacing.m);
    column->addWidget(wrappedWords(QStringLiteral("Asked of you"), theme.text.titleSmall.withWeight(700).withColour(theme.scheme.onSurface), inside));
    for (const LocateRequest& request : locate_.asked()) {
        // The same test as in redraw, and the two have to stay alike: an entry let through here
        // but not there would be missing from the strings, so its changes would not rebuild the
        // card.
        if (request.status != QLatin1String("pending") || request.myAnswer) continue;
        auto* entry = new QWidget(inside);
        entry->setObjectName(QStringLiteral("askedEntry"));
        entry->setAttribute(Qt::WA_StyledBackground);
        entry->setStyleSheet(QStringLiteral("#askedEntry { border: 1px solid %1; border-radius: %2px; }")
                                 .arg(theme.scheme.outlineVariant.value_or(theme.scheme.outline).name(QColor::HexArgb))
                                 .arg(theme.metrics.radius.medium));
        auto* lines = columnOf(entry, theme.metrics.spacing.s);
        lines->setContentsMargins(theme.metrics.padding.card);
        lines->addWidget(wrappedWords(request.ownerName + QStringLiteral(" lost their phone"),
                               theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.onSurface), entry));
        lines->addWidget(wrappedWords(request.ownerName + QStringLiteral(" asks to find their phone from ") + request.phoneName +
                                   QStringLiteral("'s phone. Approve only after you've spoken to ") + request.ownerName +
                                   QStringLiteral(", so you know it's really them. ") + QString::number(request.approved()) +
                                   QStringLiteral(" of ") + QString::number(request.required) + QStringLiteral(" approvals so far."),
                               theme.text.bodySmall.withColour(theme.mutedText()), entry));
        lines->addWidget(progressOf(request, entry));
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(theme.metrics.spacing.s);
        auto* approve = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Approve"), QStringLiteral("check"), entry);
        auto* decline = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Decline"), {}, entry);
        // One answer per press: both stay busy while the answer goes out.
        const bool busy = answering_.contains(request.id);
        approve->setEnabled(!busy);
        decline->setEnabled(!busy);
        const qint64 id = request.id;
        connect(approve, &QPushButton::clicked, this, [this, id] { startOwnedTask(this, QStringLiteral("locate answer"), [this, id] { return answer(id, true); }); });
        connect(decline, &QPushButton::clicked, this, [this, id] { startOwnedTask(this, QStringLiteral("locate answer"), [this, id] { return answer(id, false); }); });
        approve->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(approve);
        decline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(decline);
        lines->addLayout(buttons);
        column->addWidget(entry);
    }
    return new SectionCard(inside, theme.metrics.padding.card, parent);
}

// Works as LocateOwnerAsks::answer does, with answering_ holding the ids on their way, but raises
// a bar only for a failure. The set is kept by id, so other requests can be answered meanwhile.
QCoro::Task<> LocateHelpTab::answer(qint64 requestId, bool approve) {
    if (answering_.contains(requestId)) co_return;
    answering_.insert(requestId);
    redraw();
    StillShown shown(this);
    auto answering = attempt([&] { return guarded(this, locate_.answer(requestId, approve)); });
    if (const Attempt<> answered = co_await answering; !answered && shown) NotificationBar::show(this, friendlyError(answered.failure()));
    answering_.remove(requestId);
    redraw();
}

// Draws one request made from this phone, with its content chosen by status. Approved, denied and
// pending each set text; waiting leaves it empty and writes its own lines further down, with a
// countdown when the end of the wait is known.
QWidget* LocateHelpTab::fromPhoneCard(const LocateRequest& request, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = new QWidget(parent);
    auto* column = columnOf(inside, theme.metrics.spacing.s);
    QString icon = QStringLiteral("hourglass_empty");
    QColor colour = theme.mutedText();
    QString text;
    if (request.status == QLatin1String("approved")) {
        icon = QStringLiteral("check_circle");
        colour = FixedRoles::status.good;
        text = QStringLiteral("Approved. This phone can ring their devices, check they are on and their battery until ") + untilWords(request) + QStringLiteral(".");
    } else if (request.status == QLatin1String("denied")) {
        icon = QStringLiteral("block");
        colour = theme.scheme.error;
        text = request.ownerName + QStringLiteral(" said no: this phone cannot ring their devices.");
    } else if (request.status == QLatin1String("pending")) {
        text = request.ownerName + QStringLiteral("'s helpers were asked. It opens when ") + QString::number(request.required) +
               QStringLiteral(" of them approve.");
    }
    column->addLayout(iconLine(icon, colour,
                               wrappedWords(QStringLiteral("Finding ") + request.ownerName + QStringLiteral("'s phone"),
                                     theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface), inside),
                               inside));
    if (request.status == QLatin1String("waiting")) {
        column->addWidget(wrappedWords(QStringLiteral("If ") + request.ownerName + QStringLiteral(" does not approve within ") +
                                    LocateRequest::duration(request.waitMinutes) + QStringLiteral(" you will be granted access for ") +
                                    LocateRequest::duration(request.accessMinutes) + QStringLiteral(" to help find their phone."),
                                theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.onSurface), inside));
        if (request.ownerWaitEndsAt) column->addWidget(new LocateCountdown(*request.ownerWaitEndsAt, inside));
    } else {
        column->addWidget(wrappedWords(text, theme.text.bodyMedium.withColour(theme.scheme.onSurface), inside));
    }
    if (request.status == QLatin1String("pending")) {
        column->addWidget(progressOf(request, inside));
        for (const LocateApproval& approval : request.approvals) {
            // An empty optional equals neither true nor false, so yes and no are both false for a
            // person who has not answered, and the choices below fall through to their third case.
            const bool yes = approval.answer == true;
            const bool no = approval.answer == false;
            auto* person = new QWidget(inside);
            auto* lines = columnOf(person, 0);
            lines->addWidget(wrappedWords(approval.name, theme.text.bodyMedium.withWeight(600).withColour(theme.scheme.onSurface), person));
            lines->addWidget(wrappedWords(yes ? QStringLiteral("Approved") : no ? QStringLiteral("Declined") : QStringLiteral("Asked · not answered yet"),
                                   theme.text.bodySmall.withColour(theme.mutedText()), person));
            column->addLayout(iconLine(yes ? QStringLiteral("check_circle") : no ? QStringLiteral("remove_circle_outline") : QStringLiteral("schedule"),
                                       yes ? FixedRoles::status.good : no ? theme.scheme.error : theme.mutedText(), person, inside));
        }
        column->addWidget(wrappedWords(QStringLiteral("Tip: call them, so they know ") + request.ownerName + QStringLiteral(" is really with you."),
                                theme.text.bodySmall.withColour(theme.mutedText()), inside));
    }
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(theme.metrics.spacing.s);
    if (request.status == QLatin1String("approved")) {
        auto* open = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Open ") + request.ownerName + QStringLiteral("'s devices"),
                                     QStringLiteral("devices"), inside);
        // The tab is passed along rather than the button or the card, which a redraw may replace;
        // the request is a copy for the same reason.
        connect(open, &QPushButton::clicked, this, [this, request] { openSession_(this, request); });
        open->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(open);
    }
    // Approved gets both buttons, pending and waiting get Cancel alone, and denied gets none, so
    // its row is added empty.
    if (request.status != QLatin1String("denied")) {
        auto* end = new VeltoButton(VeltoButton::Kind::outlined, request.status == QLatin1String("approved") ? QStringLiteral("End now") : QStringLiteral("Cancel"),
                                    {}, inside);
        const qint64 id = request.id;
        connect(end, &QPushButton::clicked, this, [this, id] {
            // The task belongs to the tab, so ending goes on even if a redraw replaces this card
            // before the reply.
            startOwnedTask(this, QStringLiteral("locate end"), [this, id]() -> QCoro::Task<> {
                // An end the service missed leaves the request as the next load shows it.
                auto ending = attempt([&] { return guarded(this, locate_.end(id)); });
                co_await ending;
            });
        });
        end->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(end);
    }
    column->addLayout(buttons);
    return new SectionCard(inside, theme.metrics.padding.card, parent);
}

QWidget* LocateHelpTab::findCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = new QWidget(parent);
    auto* column = columnOf(inside, theme.metrics.spacing.s);
    column->addLayout(iconLine(QStringLiteral("share_location"), theme.scheme.primary,
                               wrappedWords(QStringLiteral("Find a friend's phone"), theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface), inside),
                               inside));
    column->addWidget(wrappedWords(QStringLiteral("A friend with you lost every device? They ask here, on your phone. The friends they chose approve, then your phone can ring their devices, check they are on and their battery for a while. Where their devices are is never shown."),
                            theme.text.bodyMedium.withColour(theme.scheme.onSurface), inside));
    auto* pick = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Pick a friend"), QStringLiteral("person"), inside);
    connect(pick, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("locate pick"), [this] { return pickFriend(); }); });
    column->addWidget(pick);
    return new SectionCard(inside, theme.metrics.padding.card, parent);
}

// Opens a sheet of friends, waits for a pick, then sends the ask. The friends are read once,
// before the sheet opens, and copied into its builder, so the rows don't change while it is up.
QCoro::Task<> LocateHelpTab::pickFriend() {
    const QList<LocateZavevid::Askable> askable = locate_.askable();
    VeltoSheetOptions options;
    options.dragHandle = true;
    options.scrollable = true;
    auto picking = guarded(this, veltoSheet<qint64>(
                                     this,
                                     [askable](QWidget* parent) -> QWidget* {
                                         const Theme& theme = Theme::of(parent);
                                         auto* sheet = new QWidget(parent);
                                         auto* column = columnOf(sheet, theme.metrics.spacing.s);
                                         column->setContentsMargins(theme.metrics.padding.page);
                                         column->addWidget(wrappedWords(QStringLiteral("Which friend lost their phone?"),
                                                                 theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface), sheet));
                                         column->addWidget(wrappedWords(QStringLiteral("Only friends who chose helpers can ask."),
                                                                 theme.text.bodySmall.withColour(theme.mutedText()), sheet));
                                         if (askable.isEmpty())
                                             column->addWidget(wrappedWords(QStringLiteral("None of your friends has chosen helpers yet."),
                                                                     theme.text.bodyMedium.withColour(theme.scheme.onSurface), sheet));
                                         for (const LocateZavevid::Askable& person : askable) {
                                             auto* row = new QPushButton(sheet);
                                             row->setFlat(true);
                                             // The button has no text of its own, since the name
                                             // is in a label inside it, so screen readers get the
                                             // name from here.
                                             row->setAccessibleName(person.name);
                                             row->setCursor(Qt::PointingHandCursor);
                                             auto* line = new QHBoxLayout(row);
                                             line->setSpacing(theme.metrics.spacing.m);
                                             auto* avatar = new QLabel(person.name.isEmpty() ? QStringLiteral("?") : person.name.left(1).toUpper(), row);
                                             avatar->setFixedSize(kAvatar, kAvatar);
                                             avatar->setAlignment(Qt::AlignCenter);
                                             avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                                                                       .arg(theme.scheme.primaryContainer.value_or(theme.scheme.primary).name(QColor::HexArgb),
                                                                            theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary).name(QColor::HexArgb))
                                                                       .arg(kAvatar / 2));
                                             line->addWidget(avatar);
                                             line->addWidget(wrappedWords(person.name, theme.text.bodyLarge.withColour(theme.scheme.onSurface), row), 1);
                                             // Run once both labels are in the row, or it would
                                             // miss one. Mouse events pass through them to the
                                             // button beneath, so the row reacts as one piece.
                                             for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
                                             // A push button's size hint comes from its own text
                                             // and icon, not from a layout inside it. This row has
                                             // neither, so the theme's row height is set as its
                                             // least height.
                                             row->setMinimumHeight(theme.metrics.height.row);
                                             const qint64 userId = person.userId;
                                             // The id closes the sheet and comes back as the
                                             // result of the wait below, so its type has to match
                                             // the qint64 the sheet is made with.
                                             QObject::connect(row, &QPushButton::clicked, row, [row, userId] { Navigator::close(row, QVariant(userId)); });
                                             column->addWidget(row);
                                         }
                                         return sheet;
                                     },
                                     options));
    const std::optional<qint64> picked = co_await picking;
    // A sheet closed without a pick gives no value, and nothing is asked.
    if (!picked) co_return;
    StillShown shown(this);
    auto asking = attempt([&] { return guarded(this, locate_.ask(*picked)); });
    if (const Attempt<LocateRequest> asked = co_await asking; !asked && shown) NotificationBar::show(this, friendlyError(asked.failure()));
}

// Puts the helper setup and the help tab in one tab widget. services is read only during
// construction, but LocateHelpTab keeps a reference to services.locate, which therefore has to
// outlive this pane.
LocateZavevidPane::LocateZavevidPane(const FindDeviceServices& services, std::function<void(const QWidget*, LocateRequest)> openSession,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* column = columnOf(this, 0);
    auto* tabs = new QTabWidget(this);
    const Theme& theme = Theme::of(parent);
    auto* setup = new QWidget(tabs);
    auto* setupColumn = columnOf(setup, 0);
    setupColumn->addWidget(services.trustedEditor(setup));
    tabs->addTab(setup, QIcon(VeltoIcons::pixmap(QStringLiteral("settings"), kPaneIcon, theme.scheme.onSurface)), QStringLiteral("Setup"));
    tabs->addTab(new LocateHelpTab(services.locate, std::move(openSession), tabs),
                 QIcon(VeltoIcons::pixmap(QStringLiteral("share_location"), kPaneIcon, theme.scheme.onSurface)),
                 QStringLiteral("Help a friend find their phone"));
    // The tab row in the theme's colours rather than the platform's, which stays light in dark.
    tabs->setDocumentMode(true);
    tabs->tabBar()->setDrawBase(false);
    tabs->tabBar()->setExpanding(false);
    const int line = theme.metrics.spacing.xs - 1;
    // arg fills the lowest number still open: the spacings take %1 and %2, the two colours go in
    // together as %3 and %4, and the line takes %5. %4 stands twice, for the chosen tab's words
    // and its underline, and one value fills both.
    tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; }"
                                       "QTabBar::tab { padding: %1px %2px; color: %3; border: none; }"
                                       "QTabBar::tab:selected { color: %4; border-bottom: %5px solid %4; }")
                            .arg(theme.metrics.spacing.s)
                            .arg(theme.metrics.spacing.m)
                            .arg(theme.mutedText().name(), theme.scheme.primary.name())
                            .arg(line));
    column->addWidget(tabs);
}

}  // namespace velto
