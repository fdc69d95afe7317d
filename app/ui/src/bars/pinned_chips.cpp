/*
 * Turns a list of chip sources into a bar above a page and rebuilds that bar whenever a source
 * reports a change. listen() joins the given sources with the status pills and connects to them,
 * then rebuild() asks each for its chip and lays out those that exist. A tap on a chip comes back
 * through tapped(), which either runs the chip's own action or moves the open panel and rebuilds.
 * The page widget is placed once and left alone by the rebuilds.
 */
#include "ui/src/bars/pinned_chips.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/bars/velto_status_pills.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int partHeight = 32;
constexpr int chipIcon = 18;

// A part of a chip that takes taps (the main part, the second button).
class ChipPart : public QWidget {
public:
    ChipPart(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setMinimumHeight(partHeight);
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap counts only if the release is still inside the part, so a press can be cancelled
        // by dragging off it.
        if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

QLabel* inkLabel(const QString& text, const TextStyle& style, QColor ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    style.withColour(ink).applyTo(label);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

PinnedChipView::PinnedChipView(PinnedChip chip, bool open, std::function<void()> onMain, QWidget* parent)
    : QWidget(parent), chip_(std::move(chip)) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.m, 0, theme.metrics.spacing.m, 0);
    row->setSpacing(0);
    // A chip with neither a panel nor an action is a plain notice: no callback, no hand cursor and
    // no button role.
    const bool takesTaps = bool(chip_.panel) || bool(chip_.onTap);
    main_ = new ChipPart(takesTaps ? onMain : nullptr, this);
    QHBoxLayout* line = flushRow(main_);
    line->addWidget(new VeltoIcon(chip_.icon, chipIcon, chip_.ink, main_));
    line->addSpacing(theme.metrics.spacing.s);
    line->addWidget(inkLabel(chip_.label, theme.text.labelLarge, chip_.ink, main_), 1);
    if (chip_.panel) {
        line->addSpacing(theme.metrics.spacing.xxs);
        line->addWidget(new VeltoIcon(open ? "keyboard_arrow_up" : "keyboard_arrow_down", chipIcon, chip_.ink, main_));
    }
    // Clicks must reach the ChipPart and not the icons and label on it. This has to run after the
    // last child is added, as it covers only those present now.
    for (QWidget* part : main_->findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    main_->setAccessibleName(chip_.semanticsLabel);
    if (chip_.panel) main_->setAccessibleDescription(open ? "expanded" : "collapsed");
    if (takesTaps) KitAccessible::markButton(main_);
    row->addWidget(main_, 1);
    // The second button needs both its label and its action; with only one of them it is left out.
    if (chip_.sideAction && chip_.sideLabel) {
        row->addSpacing(theme.metrics.spacing.s);
        auto* divider = new QWidget(this);
        divider->setFixedSize(1, 18);
        QColor line = chip_.ink;
        line.setAlphaF(0.4f);
        divider->setStyleSheet(QString("background:%1;").arg(line.name(QColor::HexArgb)));
        row->addWidget(divider);
        row->addSpacing(theme.metrics.spacing.s);
        auto action = chip_.sideAction;
        // While busy the part gets no callback and shows a dot in place of its words, but it keeps
        // the label as its accessible name.
        side_ = new ChipPart(chip_.busy ? nullptr : action, this);
        auto* sideRow = new QHBoxLayout(side_);
        sideRow->setContentsMargins(0, 0, 0, 0);
        if (chip_.busy) sideRow->addWidget(veltoBusyDot(14, chip_.ink, side_));
        else sideRow->addWidget(inkLabel(*chip_.sideLabel, theme.text.labelLarge.withWeight(700), chip_.ink, side_));
        side_->setAccessibleName(*chip_.sideLabel);
        KitAccessible::markButton(side_, !chip_.busy);
        row->addWidget(side_);
    }
}

void PinnedChipView::paintEvent(QPaintEvent*) {
    FillPainter p(this, chip_.colour);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

PinnedChips::PinnedChips(std::vector<PinnedChipSource> sources, QWidget* child, bool withStatusPills, QWidget* parent)
    : QWidget(parent), given_(std::move(sources)), withStatusPills_(withStatusPills), child_(child) {
    QVBoxLayout* column = flushColumn(this);
    child_->setParent(this);
    child_->setObjectName("velto-pinned-app");
    column->addWidget(child_, 1);
    connect(&VeltoStatusPills::changes(), &Listenable::changed, this, &PinnedChips::listen);
    listen();
}

void PinnedChips::listen() {
    // The given sources are connected again on each call, so the old connections must go first, or
    // one change would rebuild the bar several times.
    for (const auto& connection : listening_) disconnect(connection);
    listening_.clear();
    delete pillSourcesOwner_;
    pillSourcesOwner_ = new QObject(this);
    // The given sources come first, so their positions, which open_ refers to, stay the same
    // however many pills follow.
    sources_ = given_;
    if (withStatusPills_)
        for (PinnedChipSource& source : VeltoStatusPills::sources(pillSourcesOwner_)) sources_.push_back(std::move(source));
    for (const PinnedChipSource& source : sources_)
        if (source.listenable)
            listening_.push_back(connect(source.listenable, &Listenable::changed, this, &PinnedChips::rebuild));
    rebuild();
}

std::vector<PinnedChipView*> PinnedChips::chips() const {
    // Looking under the current bar leaves out chips of an earlier bar that are still waiting to
    // be deleted.
    if (!bar_) return {};
    auto found = bar_->findChildren<PinnedChipView*>();
    return std::vector<PinnedChipView*>(found.begin(), found.end());
}

void PinnedChips::tapped(int position, bool hasPanel, const std::function<void()>& onTap) {
    if (!hasPanel) {
        if (onTap) onTap();
        return;
    }
    // At most one panel is open. With position 2 open, a tap on 2 closes it and a tap on 0 moves
    // the panel there. A chip with a panel does not have its onTap called.
    open_ = open_ == position ? std::nullopt : std::optional<int>(position);
    rebuild();
}

void PinnedChips::rebuild() {
    const Theme& theme = Theme::of(this);
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (QWidget* old : {bar_, panel_}) {
        if (!old) continue;
        column->removeWidget(old);
        old->hide();
        // The rebuild may have been started by a tap on one of these chips, whose event handler
        // and callback are still running. Deleting at once would destroy them under that call, so
        // the widgets are hidden now and deleted from the event loop.
        old->deleteLater();
    }
    bar_ = nullptr;
    panel_ = nullptr;
    // Each chip is kept with its position among the sources, not in the bar. If source 1 of three
    // gives none, the bar holds 0 and 2, and a tap on the second chip reports 2.
    std::vector<std::pair<int, PinnedChip>> kept;
    for (int i = 0; i < int(sources_.size()); ++i)
        if (sources_[size_t(i)].build)
            if (std::optional<PinnedChip> chip = sources_[size_t(i)].build(this)) kept.emplace_back(i, std::move(*chip));
    // With no chips there is no bar and the page has the full height. open_ is not cleared, so a
    // chip that returns at that position has its panel open again.
    if (kept.empty()) return;
    bar_ = new QWidget(this);
    bar_->setObjectName("pinnedChipBar");
    bar_->setAttribute(Qt::WA_StyledBackground);
    bar_->setStyleSheet(QString("#pinnedChipBar{background:%1;}")
                            .arg(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface).name()));
    const Spacing& gap = theme.metrics.spacing;
    auto* flow = new FlowLayout(bar_, gap.xs + gap.xxs, gap.xs);
    flow->setContentsMargins(gap.s, gap.xs + gap.xxs, gap.s, gap.xs + gap.xxs);
    for (auto& [position, chip] : kept) {
        const bool open = open_ == position && bool(chip.panel);
        const bool hasPanel = bool(chip.panel);
        auto onTap = chip.onTap;
        const int at = position;
        // Positions are unique, so this runs for one chip at most and panel_ is set no more than
        // once.
        if (open) panel_ = chip.panel(this);
        flow->addWidget(new PinnedChipView(chip, open, [this, at, hasPanel, onTap] { tapped(at, hasPanel, onTap); }, bar_));
    }
    column->insertWidget(0, bar_);
    bar_->show();
    if (panel_) {
        column->insertWidget(1, panel_);
        panel_->show();
    }
}

}  // namespace velto
