/*
 * Decides which delayed lines can be merged, lets the member pick among them in a sheet, and words
 * the outcome. The set is sorted by send time once, in mergeableSet, and MergeSheet relies on that
 * order: the first and last picked lines are taken as the earliest and latest. Each tick goes
 * through setPicked to refresh, which rebuilds the choice of time and the button from the picked
 * ids. askMerge shows the sheet and hands back what choice() gave at the moment of confirming.
 */
#include "chat_ui/src/line_menu/delayed_lines.h"

#include "chat_simple/src/models/conversation.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "ui/src/controls/fitted_scroll.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

using namespace velto_when;

// The code below dereferences sendAt without a test, so lines must pass this check before they
// enter a merge set. Text of spaces alone does not count as text.
bool isMergeable(const ChatLine& line) {
    return line.fromMe && line.status == ChatStatus::scheduled && !line.extras().held && line.extras().sendAt && line.extras().scheduledId >= 1 &&
           !line.attachment && !line.text.trimmed().isEmpty();
}

std::vector<ChatLine> mergeableSet(const Conversation* conversation, const ChatLine& line) {
    std::vector<ChatLine> set;
    if (!conversation || !isMergeable(line)) return set;
    // The line itself is not added apart: it passes both tests, so the loop picks it up with the
    // others.
    for (const ChatLine& other : conversation->lines())
        if (isMergeable(other) && other.hidden == line.hidden) set.push_back(other);
    // Stable, so lines with the same send time stay in the order the conversation has them.
    std::stable_sort(set.begin(), set.end(), [](const ChatLine& a, const ChatLine& b) { return *a.extras().sendAt < *b.extras().sendAt; });
    return set;
}

MergeRow::MergeRow(const ChatLine& line, bool picked, QWidget* parent) : QAbstractButton(parent) {
    const Theme& theme = Theme::of(parent);
    setCheckable(true);
    setChecked(picked);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(line.text.trimmed());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* layout = new QHBoxLayout(this);
    const int inset = theme.metrics.spacing.s;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(theme.metrics.spacing.m);
    // The tick has a layout of its own so that each new one lands in the same place, left of the
    // words.
    tickSlot_ = new QHBoxLayout;
    tickSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tickSlot_);
    auto* words = new QVBoxLayout;
    words->setSpacing(theme.metrics.spacing.xxs);
    auto* text = new ElidedText(line.text.trimmed(), 3, this);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(text);
    words->addWidget(text);
    auto* goes = new ElidedText(QStringLiteral("Goes ") + sendsIn(*line.extras().sendAt), 1, this);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(goes);
    words->addWidget(goes);
    layout->addLayout(words, 1);
    // The checked state was set before the signal was connected, so the first tick has to be drawn
    // by hand.
    showTick();
    connect(this, &QAbstractButton::toggled, this, &MergeRow::showTick);
}

// Replaces the tick with one built for the current state. Deleting the old widget also takes it
// out of the slot, and on the first call there is none to delete.
void MergeRow::showTick() {
    delete tick_;
    tick_ = new SelectTick(isChecked(), 22, this);
    // Without this a press on the tick would go to the tick rather than to the row that toggles.
    tick_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tickSlot_->addWidget(tick_, 0, Qt::AlignTop);
}

void MergeRow::paintEvent(QPaintEvent*) {
    // The row itself draws only the member's focus and hover; its parts draw the rest.
    if (!hasFocus() && !underMouse()) return;
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = theme.scheme.onSurface;
    // Focus wins over hover, so a row with both gets the stronger wash.
    wash.setAlphaF(hasFocus() ? 0.12f : 0.06f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(QRectF(rect()), theme.metrics.radius.medium, theme.metrics.radius.medium);
}

MergeSheet::MergeSheet(std::vector<ChatLine> set, const QString& startId, QWidget* parent)
    : QWidget(parent), set_(std::move(set)) {
    // Must come before the rows are built, as each row takes its first state from picked_.
    picked_.insert(startId);
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.page);
    column->setSpacing(theme.metrics.spacing.m);
    auto* title = new QLabel(QStringLiteral("Merge delayed messages"), this);
    theme.text.titleLarge.withColour(theme.scheme.onSurface).applyTo(title);
    column->addWidget(title);
    auto* explain = new QLabel(QStringLiteral("Pick the ones to put together. They go as one message, in the order below."), this);
    explain->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(explain);
    column->addWidget(explain);
    for (const ChatLine& line : set_) {
        auto* row = new MergeRow(line, picked_.contains(line.id), this);
        rows_.insert(line.id, row);
        // Connected after the row has its first state, so building the sheet does not run
        // setPicked and refresh before when_ and merge_ exist.
        connect(row, &QAbstractButton::toggled, this, [this, id = line.id](bool on) { setPicked(id, on); });
        column->addWidget(row);
    }
    when_ = new QWidget(this);
    auto* whenLayout = new QVBoxLayout(when_);
    whenLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(when_);
    merge_ = new VeltoButton(VeltoButton::Kind::filled, QString(), QStringLiteral("call_merge"), this);
    connect(merge_, &QPushButton::clicked, this, [this] {
        if (choice()) emit confirmed();
    });
    column->addWidget(merge_);
    refresh();
}

// Serves both a tap on a row and a call from code. When code picks a line, setChecked makes the
// row emit toggled and this runs a second time; by then the row agrees with `on`, so it goes no
// deeper. An id that is not in the set is kept in picked_ but never reaches pickedLines.
void MergeSheet::setPicked(const QString& lineId, bool on) {
    if (on)
        picked_.insert(lineId);
    else
        picked_.remove(lineId);
    if (MergeRow* row = rows_.value(lineId); row && row->isChecked() != on) row->setChecked(on);
    refresh();
}

// Walks set_ rather than picked_, because the hash set has no order and the callers need send time
// order.
std::vector<ChatLine> MergeSheet::pickedLines() const {
    std::vector<ChatLine> lines;
    for (const ChatLine& line : set_)
        if (picked_.contains(line.id)) lines.push_back(line);
    return lines;
}

// With lines for 9:00, 10:00 and 12:00 picked, keepId is the 9:00 line, or the 12:00 line when
// atLast_ is set; lineIds holds all three, the kept one included.
std::optional<MergeChoice> MergeSheet::choice() const {
    const std::vector<ChatLine> lines = pickedLines();
    if (lines.size() < 2) return std::nullopt;
    MergeChoice choice;
    for (const ChatLine& line : lines) choice.lineIds << line.id;
    choice.keepId = atLast_ ? lines.back().id : lines.front().id;
    return choice;
}

void MergeSheet::refresh() {
    const std::vector<ChatLine> lines = pickedLines();
    const bool enough = lines.size() >= 2;
    // Its labels follow the picked lines: made anew (never from its own signal).
    delete whenChoice_;
    // Cleared because the branch below may not make a new one, and the next refresh would then
    // delete the same widget twice.
    whenChoice_ = nullptr;
    if (enough) {
        QStringList labels;
        labels << QStringLiteral("Send ") + sendsIn(*lines.front().extras().sendAt) << QStringLiteral("Send ") + sendsIn(*lines.back().extras().sendAt);
        // atLast_ outlives the widget, so the member's choice of first or last stays while ticks
        // change, even through a spell with fewer than two picked.
        whenChoice_ = new SegmentedButtons(labels, atLast_ ? 1 : 0, when_);
        connect(whenChoice_, &SegmentedButtons::selectedChanged, this, [this](int index) { atLast_ = index == 1; });
        when_->layout()->addWidget(whenChoice_);
    }
    when_->setVisible(enough);
    merge_->setEnabled(enough);
    const QString label = enough ? QStringLiteral("Merge %1 into one").arg(lines.size()) : QStringLiteral("Pick at least two");
    merge_->setText(label);
    merge_->setAccessibleName(label);
}

QCoro::Task<std::optional<MergeChoice>> askMerge(const QWidget* context, std::vector<ChatLine> set, QString startId) {
    // Shared between this coroutine and the sheet's handler, which writes the choice before the
    // sheet closes; it is read here after the sheet has gone.
    auto chosen = std::make_shared<std::optional<MergeChoice>>();
    const QWidget* window = context ? context->window() : nullptr;
    // A window 900 high gives a sheet of at most 720; 560 stands in when there is no context.
    const int tallest = window ? int(window->height() * 0.8) : 560;
    VeltoSheetOptions options;
    options.scrollable = true;
    options.dragHandle = true;
    const auto build = [set, startId, chosen, tallest](QWidget* parent) -> QWidget* {
        auto* sheet = new MergeSheet(set, startId, parent);
        QObject::connect(sheet, &MergeSheet::confirmed, sheet, [sheet, chosen] {
            *chosen = sheet->choice();
            Navigator::close(sheet, QVariant(true));
        });
        auto* scroll = new FittedScroll(sheet, parent);
        scroll->setMaximumHeight(tallest);
        return scroll;
    };
    const std::optional<bool> yes = co_await veltoSheet<bool>(context, build, options);
    if (!yes.value_or(false)) co_return std::nullopt;
    co_return *chosen;
}

// The kept line is not counted in `merged`, so full success is one less than `picked`. With 4
// picked, 3 merged is full success, 2 gives "Merged 2. 1 had already gone.", and 0 means it was
// too late.
QString mergedWords(int merged, int picked, const ChatLine& kept) {
    if (merged == picked - 1)
        return QStringLiteral("Merged into one message, going ") + (kept.extras().sendAt ? sendsIn(*kept.extras().sendAt) : QString()) +
               QStringLiteral(".");
    if (merged > 0)
        return QStringLiteral("Merged %1. %2 had already gone.").arg(merged).arg(picked - 1 - merged);
    return QStringLiteral("Too late: it has gone.");
}

}  // namespace velto
