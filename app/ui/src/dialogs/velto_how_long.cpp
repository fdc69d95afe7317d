/*
 * Asks for a length of time in two ways. askHowLong shows the fixed time frames as menu rows,
 * whose values are positions in timeFrames(), and howLongOfChoice turns a position back into a
 * length. askBlockLength opens BlockLengthDialog, where two typed numbers are checked by confirm()
 * and closed as seconds. In both, none means that nothing was chosen, which callers must keep
 * apart from a choice without an end.
 */
#include "ui/src/dialogs/velto_how_long.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/nav_history.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

namespace {

// Lies outside the positions of the time frames, which start at 0.
constexpr int alwaysChoice = -1;
constexpr int hoursInAYear = 365 * 24;
const QString wholeNumberError = QStringLiteral("A whole number, 0 or more.");

}  // namespace

// The list is made on the first call and shared afterwards. The order is that of the menu rows,
// and the labels are also read by howLongWords.
const std::vector<TimeFrame>& timeFrames() {
    using std::chrono::seconds;
    static const std::vector<TimeFrame> frames = {
        {"1 hour", seconds(3600)}, {"8 hours", seconds(28800)}, {"1 day", seconds(86400)}, {"1 week", seconds(604800)}};
    return frames;
}

// Position 1 gives 28800 seconds; -1, 4 or any other value outside the list gives an empty
// HowLong, which means "Always". The check comes before the cast, as a negative number would
// become a huge index.
HowLong howLongOfChoice(int choice) {
    if (choice < 0 || choice >= int(timeFrames().size())) return {};
    return {timeFrames()[size_t(choice)].length};
}

QCoro::Task<std::optional<HowLong>> askHowLong(const QWidget* context, QString title, std::optional<QColor> colour,
                                               std::optional<QString> explain) {
    const QColor tint = colour.value_or(FixedRoles::actions.mute);
    std::vector<VeltoMenuItem> rows;
    for (int i = 0; i < int(timeFrames().size()); ++i)
        rows.push_back({.icon = "timer", .colour = tint, .title = timeFrames()[size_t(i)].label, .value = i});
    rows.push_back({.icon = "all_inclusive", .colour = tint, .title = "Always", .value = alwaysChoice});
    ShowMenuSheet menu{.items = rows, .title = std::move(title), .explain = explain};
    QCoro::Task<std::optional<int>> asked = showVeltoMenuSheet<int>(context, std::move(menu));
    const std::optional<int> choice = co_await std::move(asked);
    // Two levels of none: a dismissed sheet returns no HowLong, "Always" returns a HowLong with no
    // length inside.
    if (!choice) co_return std::nullopt;
    co_return howLongOfChoice(*choice);
}

// The leading space lets the words be appended to a sentence directly: 28800 seconds gives " for 8
// hours", while 7200 matches no frame and adds nothing.
QString howLongWords(std::optional<std::chrono::seconds> length) {
    if (!length) return {};
    for (const TimeFrame& frame : timeFrames())
        if (frame.length == *length) return " for " + frame.label;
    return {};
}

std::optional<int> blockCount(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    // toInt alone would accept a sign, so only the digits 0 to 9 pass: "007" is 7, "+5" and "1.5"
    // are none.
    for (QChar c : trimmed)
        if (c < '0' || c > '9') return std::nullopt;
    bool ok = false;
    const int count = trimmed.toInt(&ok);
    // Digits too large for an int, such as "99999999999", fail here and are none as well.
    return ok ? std::optional<int>(count) : std::nullopt;
}

// The fields start at 0 days and 8 hours, so confirming at once gives 8 hours. The body is handed
// to a VeltoDialogFrame, which reparents it, styles the unstyled question and centres both labels
// under the badge.
BlockLengthDialog::BlockLengthDialog(QString title, QWidget* parent)
    : QWidget(parent), daysText_(new TextController("0", this)), hoursText_(new TextController("8", this)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* body = new QWidget(this);
    QVBoxLayout* column = flushColumn(body);
    auto* ask = new QLabel("For how many days/hours?", body);
    ask->setWordWrap(true);
    column->addWidget(ask);
    column->addSpacing(theme.metrics.spacing.xs);
    auto* note = new QLabel(
        "It turns off by itself when the time is up. 0 days and 0 hours keeps it on until you turn it off.", body);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(note);
    column->addWidget(note);
    column->addSpacing(theme.metrics.spacing.l);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(theme.metrics.spacing.m);
    days_ = new TextField(daysText_, {.label = "Days"}, body);
    hours_ = new TextField(hoursText_, {.label = "Hours"}, body);
    for (TextField* field : {days_, hours_}) {
        field->input()->installEventFilter(this);
        fields->addWidget(field, 1, Qt::AlignTop);
        // Typing in a field takes its error away.
        connect(field->controller(), &TextController::changed, field, [field] {
            FieldDecoration d = field->decoration();
            // Without an error there is nothing to take away, so ordinary typing does not reset
            // the decoration.
            if (!d.error) return;
            d.error.reset();
            field->setDecoration(d);
        });
    }
    column->addLayout(fields);
    // "Turn on" calls confirm() instead of being a closing action, so the dialog can stay open
    // when a field is wrong.
    auto* frame = new VeltoDialogFrame({.icon = DialogIcon{.glyph = "timer"},
                                        .title = std::move(title),
                                        .content = body,
                                        .actions = {DialogAction::closing("Cancel", DialogButtonKind::text, {}),
                                                    {"Turn on", DialogButtonKind::filled, [this](QWidget*) { confirm(); }}}},
                                       this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // Focus given to the dialog lands in the hours field.
    setFocusProxy(hours_->input());
}

void BlockLengthDialog::confirm() {
    const std::optional<int> days = blockCount(daysText_->text());
    const std::optional<int> hours = blockCount(hoursText_->text());
    auto mark = [](TextField* field, std::optional<QString> error) {
        FieldDecoration d = field->decoration();
        d.error = std::move(error);
        field->setDecoration(d);
    };
    // Both fields are marked before returning, so two mistakes show together and errors from an
    // earlier try are cleared.
    mark(days_, days ? std::nullopt : std::optional<QString>(wholeNumberError));
    mark(hours_, hours ? std::nullopt : std::optional<QString>(wholeNumberError));
    if (!days || !hours) return;
    // 3 days and 4 hours make 76 hours. The sum is 64-bit because a large day count that still
    // fits an int would overflow when multiplied by 24.
    const qint64 total = qint64(*days) * 24 + *hours;
    // 365 days and 0 hours are 8760 and pass; one hour more is refused.
    if (total > hoursInAYear) {
        mark(hours_, QStringLiteral("At most a year (365 days)."));
        return;
    }
    // 0 and 0 close with zero seconds, a real answer that differs from the none of "Cancel".
    Navigator::close(this, QVariant::fromValue(std::chrono::seconds(total * 3600)));
}

// Returning true keeps Enter from reaching the frame, which would press "Turn on" even from the
// days field.
bool BlockLengthDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Days moves on to hours; hours confirms.
            if (watched == days_->input()) hours_->input()->setFocus();
            else confirm();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<std::chrono::seconds>> askBlockLength(const QWidget* context, QString title) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // The dialog brings its own frame, so it is passed as the builder of the whole dialog.
    VeltoDialogParts parts{.builder = [title](QWidget* parent) { return new BlockLengthDialog(title, parent); }};
    auto route = veltoDialogRoute(std::move(parts), navigator);
    const std::optional<QVariant> answer = co_await navigator->push(std::move(route));
    // "Cancel" closes with an empty QVariant, which does not convert to seconds, so it ends as
    // none just like a dismissal.
    if (!answer || !answer->canConvert<std::chrono::seconds>()) co_return std::nullopt;
    co_return answer->value<std::chrono::seconds>();
}

}  // namespace velto
