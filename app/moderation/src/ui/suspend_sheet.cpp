/*
 * Builds the form, keeps the chosen length in hours_ and hands both answers back through the
 * navigator when the button is clicked. The chips speak in string keys, which keyOf() makes from
 * hours and the chip handler turns back. Each edit of the reason runs follow(), which enforces the
 * limit and updates the counter and the button together.
 */
#include "moderation/src/ui/suspend_sheet.h"

#include "moderation/src/ui/moderation_controls.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "ui/src/dialogs/velto_sheet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

struct Length {
    const char* label;
    std::optional<qint64> hours;
};

// One entry has to equal kChosenAtFirst, here 168, or the sheet would open with a key that no chip
// carries.
const Length kLengths[] = {{"1 day", 24}, {"3 days", 72}, {"1 week", 168}, {"30 days", 720}, {"Until lifted", std::nullopt}};

// A word for the open-ended choice cannot collide with a number: 72 hours gives "72", no value
// gives "lifted".
QString keyOf(std::optional<qint64> hours) { return hours ? QString::number(*hours) : QStringLiteral("lifted"); }

}  // namespace

SuspendSheet::SuspendSheet(const QString& name, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const StyleMetrics& m = theme.metrics;
    auto* column = new QVBoxLayout(this);
    const QMargins pad = m.padding.page;
    column->setContentsMargins(pad);
    column->setSpacing(m.spacing.m);
    auto* title = new QLabel(QStringLiteral("Suspend ") + name, this);
    title->setWordWrap(true);
    theme.text.titleLarge.withColour(theme.scheme.onSurface).applyTo(title);
    column->addWidget(title);
    auto* line = new QLabel(
        QStringLiteral("Until it ends they cannot sign in or post, and nobody sees their posts. They are told why."), this);
    line->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line);
    column->addWidget(line);

    std::vector<ChoiceChip> chips;
    for (const Length& length : kLengths) chips.push_back({QString::fromLatin1(length.label), keyOf(length.hours)});
    lengths_ = new ChoiceChips(std::move(chips), keyOf(hours_), this);
    connect(lengths_, &ChoiceChips::chosenChanged, this, [this](const QString& key) {
        // Looks the key up in the same table that made the chips; a key found nowhere leaves
        // hours_ as it was.
        for (const Length& length : kLengths)
            if (keyOf(length.hours) == key) hours_ = length.hours;
    });
    column->addWidget(lengths_);

    auto* label = new QLabel(QStringLiteral("Why (they are told)"), this);
    theme.text.labelLarge.withColour(theme.mutedText()).applyTo(label);
    column->addWidget(label);
    reason_ = new QPlainTextEdit(this);
    reason_->setAccessibleName(QStringLiteral("Why (they are told)"));
    // Tab moves on to the next control instead of being typed into the reason, which keeps the
    // sheet usable by keyboard.
    reason_->setTabChangesFocus(true);
    const int line_ = reason_->fontMetrics().lineSpacing();
    reason_->setMinimumHeight(2 * line_ + 2 * m.spacing.m);
    reason_->setMaximumHeight(4 * line_ + 2 * m.spacing.m);
    label->setBuddy(reason_);
    column->addWidget(reason_);
    counter_ = new QLabel(this);
    counter_->setAlignment(Qt::AlignRight);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(counter_);
    column->addWidget(counter_);
    connect(reason_, &QPlainTextEdit::textChanged, this, &SuspendSheet::follow);

    suspend_ = new ActionButton(ActionLook::danger, QStringLiteral("Suspend"), QStringLiteral("block"), this);
    connect(suspend_, &QPushButton::clicked, this, [this] {
        const QString reason = reason_->toPlainText().trimmed();
        // Checked here too, so an empty reason cannot be sent even if the click does not depend on
        // the button's state.
        if (reason.isEmpty()) return;
        Navigator::close(this, QVariant::fromValue(SuspendAnswer{hours_, reason}));
    });
    column->addWidget(suspend_);
    // Has to come last: it uses counter_ and suspend_, and gives the empty field its "0/500" and
    // disabled button.
    follow();
}

void SuspendSheet::follow() {
    QString text = reason_->toPlainText();
    if (text.size() > kMostReason) {
        // Typing or pasting past the limit keeps the first 500 characters.
        text.truncate(kMostReason);
        // setPlainText would emit textChanged and enter follow() again. It also puts the cursor at
        // the start, hence the move to the end.
        const QSignalBlocker quiet(reason_);
        reason_->setPlainText(text);
        reason_->moveCursor(QTextCursor::End);
    }
    const QString count = QStringLiteral("%1/%2").arg(text.size()).arg(kMostReason);
    counter_->setText(count);
    reason_->setAccessibleDescription(count);
    // The counter includes surrounding spaces but the button ignores them: three spaces show
    // "3/500" and leave it disabled.
    suspend_->setEnabled(!text.trimmed().isEmpty());
}

void SuspendSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus waits for the next turn of the event loop, after showing is done. With the field as
    // context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, reason_, [field = reason_] { field->setFocus(Qt::OtherFocusReason); });
}

// The name is taken by value because a coroutine may outlive the caller's string once it suspends.
QCoro::Task<std::optional<SuspendAnswer>> SuspendSheet::ask(const QWidget* context, QString name) {
    auto asking = veltoSheet<SuspendAnswer>(context, [name](QWidget* parent) { return new SuspendSheet(name, parent); },
                                            {.dragHandle = true});
    co_return co_await asking;
}

}  // namespace velto
