/*
 * Runs the drill as a small state machine: step_ picks the step, done_ counts the rows typed right
 * in it, and hideAll_ holds the choice made with the eye. open() builds the widgets of a step, and
 * refresh() redraws the values, rows and buttons from that state. ok() judges one row and next()
 * moves to the following step or closes the page. A change to the state shows only after
 * refresh(), so each handler that changes it ends up there, unless it closes the page.
 */
#include "account/src/ui/login_id_drill_page.h"

#include "account/src/services/velto_account.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/velto_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// One fixed width for the OK button and the tick that replaces it, so the entries keep their size
// when a row is done.
constexpr int kSlotWidth = 72;
// The entries share a narrow window's width rather than widening the page.
constexpr int kNarrowestEntry = 48;

// account() is dereferenced only while signed in. The number is read once, when the page is built,
// and does not follow later changes of the account.
qint64 loginNumberOf(const VeltoAccount& account) { return account.signedIn() ? account.account()->userId : 0; }

}  // namespace

// steps_ is built from handle_, since the parameter has been moved from by then. This relies on
// handle_ being declared before steps_ in the class, as members are initialised in that order.
LoginIdDrillPage::LoginIdDrillPage(QString handle, QString password, VeltoAccount& account, QWidget* parent)
    : PageFrame({}, parent),
      handle_(std::move(handle)),
      password_(std::move(password)),
      steps_(login_id_drill::steps(loginNumberOf(account), handle_)) {
    setReadableWidth(true);
    open();
}

std::unique_ptr<PageRoute> LoginIdDrillPage::route(QString handle, QString password, VeltoAccount& account) {
    // The builder keeps its own copies of the handle and password but only a reference to the
    // account, which must therefore outlive the route.
    auto route = PageRoute::of([handle, password, &account] {
        return RouteRegistry::wrap(
            [&](QWidget* parent) { return new LoginIdDrillPage(handle, password, account, parent); });
    });
    route->setRefusesBack(true);
    return route;
}

// Null in the first step, whose rows have no separate number entry. An index outside the current
// rows throws, here and in the other row getters.
TextField* LoginIdDrillPage::numberEntry(int i) const { return rows_.at(size_t(i)).number; }
TextField* LoginIdDrillPage::mainEntry(int i) const { return rows_.at(size_t(i)).main; }
QPushButton* LoginIdDrillPage::okButton(int i) const { return rows_.at(size_t(i)).ok; }

QString LoginIdDrillPage::rowError(int i) const {
    const QLabel* error = rows_.at(size_t(i)).error;
    // isVisibleTo asks whether the label would show if the page did, so the answer is right even
    // before the page is on screen.
    return error->isVisibleTo(this) ? error->text() : QString();
}
QString LoginIdDrillPage::shownNumber() const { return number_->text(); }
QString LoginIdDrillPage::shownHandle() const { return handleValue_->text(); }
QString LoginIdDrillPage::shownPassword() const { return passwordValue_->text(); }

void LoginIdDrillPage::open() {
    // The state is reset before the new step is built, so no tick, error or eye choice carries
    // over from the step before.
    done_ = 0;
    error_.reset();
    errorOnNumber_ = false;
    hideAll_.reset();
    // The old rows point into the view that is about to be hidden. buildStep appends to this
    // vector, so it has to start empty for row i to sit at index i.
    rows_.clear();
    // The finished step stays hidden until the page closes: deleting it while a screen reader
    // still asks about its controls has crashed the accessibility bridge.
    if (stepView_) stepView_->hide();
    stepView_ = buildStep();
    bodyLayout()->addWidget(stepView_);
    stepView_->show();
    setTitle(QStringLiteral("Your %1 (step %2 of %3)").arg(current().label).arg(step_ + 1).arg(steps_.size()));
    // The value labels, ticks and error labels are built without their state; this call gives them
    // their text and visibility and opens the first row.
    refresh();
}

QWidget* LoginIdDrillPage::buildStep() {
    const Theme& theme = Theme::of(body());
    const DrillStep& step = current();
    auto* view = new QWidget(body());
    QVBoxLayout* column = flushColumn(view, theme.metrics.spacing.m);
    column->addWidget(new VeltoCard(buildCard(view), theme.metrics.padding.card, {0, 0, 0, 0}, view));
    auto* explanation = mutedNote(step.explanation, view);
    explanation->setAlignment(Qt::AlignHCenter);
    column->addWidget(explanation);
    auto* prompt = new QLabel(
        step.asksNumberFirst
            ? QStringLiteral("To help commit them to memory, type your login ID, then your %1:").arg(step.label)
            : QStringLiteral("To help commit your %1 to memory, type it in again:").arg(step.label),
        view);
    prompt->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(prompt);
    column->addWidget(prompt);
    for (int i = 0; i < step.times; ++i) {
        auto* row = new QWidget(view);
        rows_.push_back(buildRow(i, row));
        column->addWidget(row);
    }
    const bool last = step_ + 1 == int(steps_.size());
    // The label of the following step is read only when there is one; in the last step that index
    // would lie past the end of steps_.
    next_ = new VeltoButton(VeltoButton::Kind::filled,
                            last ? QStringLiteral("Next: a test login")
                                 : QStringLiteral("Next: your %1").arg(steps_[size_t(step_ + 1)].label),
                            {}, view);
    connect(next_, &QPushButton::clicked, this, &LoginIdDrillPage::next);
    column->addWidget(next_);
    return view;
}

QWidget* LoginIdDrillPage::buildCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* card = new QWidget(parent);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(theme.metrics.spacing.xxs);
    // Each value takes two grid rows, its caption and the value under it: the password, as value
    // 2, lands in rows 4 and 5. The label is returned empty for refresh() to fill.
    auto value = [&](const QString& label, int row, const TextStyle& style) {
        grid->addWidget(mutedNote(label, card), row * 2, 0);
        auto* shown = new QLabel(card);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        style.applyTo(shown);
        grid->addWidget(shown, row * 2 + 1, 0);
        return shown;
    };
    number_ = value(QStringLiteral("Login number"), 0, theme.text.headlineSmall.withWeight(800).withColour(s.primary));
    handleValue_ = value(QStringLiteral("Login handle"), 1, theme.text.headlineSmall.withWeight(800).withColour(s.primary));
    passwordValue_ = value(QStringLiteral("Password"), 2, theme.text.titleLarge.withWeight(600).withColour(s.onSurface));
    eye_ = new QToolButton(card);
    eye_->setAutoRaise(true);
    eye_->setIconSize(QSize(24, 24));
    connect(eye_, &QToolButton::clicked, this, [this] {
        // Flips what the number shows now and applies the result to all three values. In the
        // second step the number starts hidden and the rest shown, so the first click shows
        // everything and the next hides everything.
        hideAll_ = !hides(true);
        refresh();
    });
    // Spans all six grid rows, two for each of the three values.
    grid->addWidget(eye_, 0, 1, 6, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    return card;
}

LoginIdDrillPage::Row LoginIdDrillPage::buildRow(int i, QWidget* parent) {
    const DrillStep& step = current();
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* rowColumn = flushColumn(parent, theme.metrics.spacing.xxs);
    auto* line = new QHBoxLayout;
    line->setSpacing(theme.metrics.spacing.s);
    rowColumn->addLayout(line);
    Row row;
    if (step.asksNumberFirst) {
        auto* controller = new TextController({}, parent);
        controller->setFormatters({InputFormatters::digitsOnly()});
        row.number = new TextField(controller, {.label = QStringLiteral("Login number")}, parent);
        row.number->input()->setInputMethodHints(Qt::ImhDigitsOnly);
        row.number->setMinimumWidth(kNarrowestEntry);
        line->addWidget(row.number, 2);
        // Looks the row up by index when Enter is pressed, since this Row is a local that gets
        // into rows_ only after buildRow returns.
        connect(row.number->input(), &QLineEdit::returnPressed, this, [this, i] { rows_[size_t(i)].main->input()->setFocus(); });
    }
    auto* controller = new TextController({}, parent);
    if (step.digitsOnly) controller->setFormatters({InputFormatters::digitsOnly()});
    row.main = new TextField(
        controller, {.label = QStringLiteral("Your %1, time %2 of %3").arg(step.label).arg(i + 1).arg(step.times)}, parent);
    row.main->input()->setInputMethodHints(step.digitsOnly ? Qt::ImhDigitsOnly
                                                           : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    row.main->setMinimumWidth(kNarrowestEntry);
    line->addWidget(row.main, 3);
    // Enter and the OK button take the same path, so both are judged by ok().
    connect(row.main->input(), &QLineEdit::returnPressed, this, [this, i] { ok(i); });
    auto* slot = new QWidget(parent);
    slot->setFixedWidth(kSlotWidth);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    row.tick = new QLabel(slot);
    row.tick->setPixmap(VeltoIcons::pixmap(QStringLiteral("check_circle"), 28, FixedRoles::status.confirmed));
    row.tick->setAccessibleName(QStringLiteral("Typed right"));
    slotLayout->addWidget(row.tick, 0, Qt::AlignCenter);
    row.ok = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("OK"), {}, slot);
    slotLayout->addWidget(row.ok);
    connect(row.ok, &QPushButton::clicked, this, [this, i] { ok(i); });
    line->addWidget(slot, 0, Qt::AlignBottom);
    // Under both entries, so a long sentence about the narrow number entry still reads whole.
    row.error = new QLabel(parent);
    row.error->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.scheme.error).applyTo(row.error);
    row.error->setMaximumHeight(3 * row.error->fontMetrics().lineSpacing());
    rowColumn->addWidget(row.error);
    return row;
}

// A choice made with the eye decides for all values. Without one, only the login number is hidden,
// and only in the step that asks for it from memory.
bool LoginIdDrillPage::hides(bool number) const {
    if (hideAll_) return *hideAll_;
    return number && current().asksNumberFirst;
}

void LoginIdDrillPage::refresh() {
    const QString number = steps_[0].value;
    const QString handle = steps_[1].value;
    number_->setText(hides(true) ? login_id_drill::hidden(number) : number);
    handleValue_->setText(hides(false) ? login_id_drill::hidden(handle) : handle);
    passwordValue_->setText(hides(false) ? login_id_drill::hidden(password_) : password_);
    const bool numberHidden = hides(true);
    const QString tip = numberHidden ? QStringLiteral("Show your login number, handle and password")
                                     : QStringLiteral("Hide your login number, handle and password");
    const Theme& theme = Theme::of(this);
    eye_->setIcon(QIcon(VeltoIcons::pixmap(numberHidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                           24, theme.mutedText())));
    eye_->setToolTip(tip);
    eye_->setAccessibleName(tip);
    // With done_ at 2 of 5, rows 0 and 1 show a tick, row 2 is open, and rows 3 and 4 show a
    // disabled OK. Once done_ reaches the row count, no row is open and the Next button is
    // enabled.
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row& row = rows_[size_t(i)];
        const bool at = i == done_;
        if (row.number) row.number->setEnabled(at);
        row.main->setEnabled(at);
        row.error->setText(at && error_ ? *error_ : QString());
        row.error->setVisible(at && error_);
        row.tick->setVisible(i < done_);
        row.ok->setVisible(i >= done_);
        row.ok->setEnabled(at);
    }
    next_->setEnabled(done_ >= current().times);
}

void LoginIdDrillPage::ok(int i) {
    // Rows are answered strictly in order; a call for a row already done or not yet open changes
    // nothing.
    if (i != done_) return;
    const DrillStep& step = current();
    const Row& row = rows_[size_t(i)];
    if (step.asksNumberFirst) {
        const QString number = row.number->controller()->text();
        // The number is judged first, with the first step's check. A wrong one returns before the
        // handle is looked at and clears only the number entry, so a handle already typed stays.
        if (!steps_[0].check(number)) {
            errorOnNumber_ = true;
            error_ = number.trimmed().isEmpty()
                         ? QStringLiteral("Type your login number first.")
                         : QStringLiteral("That's not your login number. Try again, or tap the eye to see it.");
            row.number->controller()->clear();
            row.number->input()->setFocus();
            refresh();
            return;
        }
    }
    const QString entry = row.main->controller()->text();
    if (step.check(entry)) {
        // done_ moves on before refresh(), which then enables the next row; a disabled entry could
        // not take the focus. After the last row there is no entry to go to, so the focus is
        // cleared.
        done_ = i + 1;
        error_.reset();
        errorOnNumber_ = false;
        refresh();
        if (done_ < step.times) focusLater(done_);
        else if (QWidget* focused = focusWidget()) focused->clearFocus();
        return;
    }
    // Reaching this point means that the number, if asked for, was right. Its entry is left as
    // typed and only the main entry has to be filled in again.
    errorOnNumber_ = false;
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" within the handle is
    // shown as it is and not replaced.
    error_ = entry.trimmed().isEmpty() ? QStringLiteral("Type your %1, then OK.").arg(step.label)
                                       : QStringLiteral("That's not it. Your %1 is %2.").arg(step.label, step.value);
    row.main->controller()->clear();
    row.main->input()->setFocus();
    refresh();
}

void LoginIdDrillPage::next() {
    if (step_ + 1 < int(steps_.size())) {
        // Counted up before open(), which reads the step through current(). With two steps, the
        // first call goes from 0 to 1 and the second closes the page.
        ++step_;
        open();
        focusLater(0);
        return;
    }
    Navigator::close(this, true);
}

// The entry where typing starts in a row: the number where the step asks for it, else the main
// entry.
QWidget* LoginIdDrillPage::first(int i) const {
    const Row& row = rows_.at(size_t(i));
    return row.number ? row.number->input() : row.main->input();
}

void LoginIdDrillPage::focusLater(int i) {
    Deferred::afterThisFrame(guardedCallback(this, [this, i] {
        // Checked when the callback runs, not when it is queued, because open() may have replaced
        // rows_ in the meantime.
        if (i < int(rows_.size())) first(i)->setFocus(Qt::OtherFocusReason);
    }));
}

}  // namespace velto
