/*
 * Shows one map point with its address, and looks the address up only when the widget is seen: on
 * its first show, or in panel mode when the panel is opened. setSpot, startLookUp and the end of a
 * look-up change started_, looking_ and place_, and redraw derives the texts and the visible parts
 * from these and lookUp_. generation_ ties a running look-up to the spot it was started for.
 * showPlaceAddress puts the widget, without a panel, into a bottom sheet and waits for the sheet
 * to close.
 */
#include "map/src/ui/place_address.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kCopyHeight = 44;
constexpr int kPinIconSide = 24;

}  // namespace

// In panel mode the maps buttons come first and the block folds away inside the panel; otherwise
// the order is block, maps buttons, copy button, actions, source line. buildBlock has to run
// before the lower part because it creates copy_ and source_, and redraw runs last because it
// writes to the widgets made here.
PlaceAddress::PlaceAddress(MapPoint point, bool lookUp, bool inPanel, std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent), point_(point), lookUp_(lookUp), inPanel_(inPanel) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this);
    mapsButtons_ = new MapsButtons(point.x(), point.y(), this);
    if (inPanel_) {
        column->addWidget(mapsButtons_);
        auto* body = new QWidget(this);
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->addWidget(buildBlock(body));
        panel_ = new VeltoPanel({.icon = QStringLiteral("place"), .title = QStringLiteral("Address"),
                                 .subtitle = QStringLiteral("Tap to look up the address"), .body = body},
                                false, [this] {
                                    // The handler flips the panel itself. started_ keeps a later
                                    // opening from asking again: open, close, open makes one
                                    // look-up, until setSpot clears the flag.
                                    panel_->setOpen(!panel_->isOpen());
                                    if (panel_->isOpen() && !started_) startLookUp();
                                },
                                this);
        column->addWidget(panel_);
    } else {
        column->addWidget(buildBlock(this));
        column->addWidget(mapsButtons_);
    }
    for (QWidget* action : actions) {
        action->setParent(this);
        column->addSpacing(theme.metrics.spacing.s);
        column->addWidget(action);
    }
    if (!inPanel_) {
        copy_->setParent(this);
        // The block sits at index 0 and the maps buttons at 1, so the gap goes in at 2 and the
        // button at 3, ahead of the actions the loop has already added. Another item placed
        // earlier in the column would shift these numbers.
        column->insertSpacing(2, theme.metrics.spacing.s);
        column->insertWidget(3, copy_);
        // A change of parent hides a widget, so the visibility is set again.
        copy_->setVisible(lookUp_);
        // The source of the address closes the block.
        source_->setParent(this);
        column->addSpacing(theme.metrics.spacing.xs);
        column->addWidget(source_);
    }
    redraw();
}

// Leaves the title and the detail empty; redraw fills them.
QWidget* PlaceAddress::buildBlock(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* block = new QWidget(parent);
    QVBoxLayout* column = flushColumn(block, theme.metrics.spacing.xs);

    auto* row = new QWidget(block);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, theme.metrics.spacing.s, 0, theme.metrics.spacing.s);
    rowLayout->setSpacing(theme.metrics.spacing.l);
    auto* icon = new QLabel(row);
    icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("place"), kPinIconSide, theme.scheme.primary));
    icon->setAlignment(Qt::AlignTop);
    rowLayout->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout();
    words->setSpacing(theme.metrics.spacing.xxs);
    title_ = new QLabel(row);
    title_->setWordWrap(true);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    words->addWidget(title_);
    detail_ = new QLabel(row);
    detail_->setWordWrap(true);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme.text.bodyMedium.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(detail_);
    words->addWidget(detail_);
    progress_ = new QProgressBar(row);
    // An equal minimum and maximum make the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(theme.metrics.spacing.xs);
    progress_->setAccessibleName(QString());
    words->addWidget(progress_);
    rowLayout->addLayout(words, 1);
    column->addWidget(row);

    copy_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Copy address"), QStringLiteral("content_copy"), block);
    copy_->setMinimumHeight(kCopyHeight);
    copy_->setVisible(lookUp_);
    connect(copy_, &QPushButton::clicked, this, &PlaceAddress::copy);
    // Without the panel the constructor places it under the maps buttons.
    if (inPanel_) column->addWidget(copy_);
    source_ = new QLabel(QStringLiteral("Address from OpenStreetMap"), block);
    theme.text.bodySmall.withColour(theme.scheme.outline).applyTo(source_);
    column->addWidget(source_);
    return block;
}

void PlaceAddress::setSpot(MapPoint point, bool lookUp) {
    if (point == point_ && lookUp == lookUp_) return;
    point_ = point;
    lookUp_ = lookUp;
    // Raised here as well as in startLookUp, so the answer for the old spot is dropped even when
    // no new look-up starts yet, as with a closed panel.
    ++generation_;
    started_ = false;
    looking_ = false;
    place_.reset();
    copy_->setVisible(lookUp_);
    // A hidden block without a panel waits for showEvent and a closed panel for its tap; both find
    // started_ false and start then. The redraw below covers the cases where nothing starts now.
    if (isVisible() && (!inPanel_ || panel_->isOpen())) startLookUp();
    redraw();
}

// Show events come again whenever the widget is hidden and shown, so started_ limits them to one
// look-up per spot.
void PlaceAddress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!inPanel_ && !started_) startLookUp();
}

void PlaceAddress::startLookUp() {
    started_ = true;
    // A spot without look-up still counts as started, so later show events do nothing more.
    if (!lookUp_) {
        redraw();
        return;
    }
    looking_ = true;
    // The task keeps its own number. If the first look-up runs as 1, setSpot raises the counter to
    // 2 and the next look-up to 3; when the first one ends, 1 differs from 3 and its answer is
    // ignored.
    const int generation = ++generation_;
    const MapPoint point = point_;
    redraw();
    startOwnedTask(this, QStringLiteral("place address"), [this, generation, point]() -> QCoro::Task<> {
        auto asking = guarded(this, PlaceSearch::addressAt(point));
        const std::optional<FoundPlace> found = co_await asking;
        // A stale look-up must not touch looking_ or place_, which by now belong to the newer
        // spot.
        if (generation != generation_) co_return;
        place_ = found;
        looking_ = false;
        redraw();
    });
}

void PlaceAddress::redraw() {
    const Theme& theme = Theme::of(this);
    // The bold style is set first because the waiting text below replaces it with the normal
    // weight.
    theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title_);
    const bool found = lookUp_ && !looking_ && place_;
    // A look-up that has not started is shown like a running one, so the title does not claim that
    // there is no address before anyone has asked.
    if (!lookUp_) {
        title_->setText(QStringLiteral("This spot"));
    } else if (looking_ || !started_) {
        title_->setText(QStringLiteral("Finding the address…"));
        theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(title_);
    } else {
        title_->setText(place_ ? place_->name : QStringLiteral("No address here"));
    }
    detail_->setText(found ? place_->detail : QString());
    detail_->setVisible(found && !place_->detail.isEmpty());
    progress_->setVisible(lookUp_ && (looking_ || !started_));
    source_->setVisible(found);
    {
        copy_->setText(found ? QStringLiteral("Copy address") : QStringLiteral("Copy location"));
        copy_->setAccessibleName(copy_->text());
        copy_->setEnabled(!looking_ && started_);
    }
}

QString PlaceAddress::copyText() const {
    if (!place_) return mapsUrlOf(point_.x(), point_.y()).toString();
    QStringList parts;
    // Empty parts are left out, so a place with a name and no detail gives the name alone, without
    // a trailing comma.
    for (const QString& part : {place_->name, place_->detail}) {
        if (!part.isEmpty()) parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

void PlaceAddress::copy() {
    QApplication::clipboard()->setText(copyText());
    NotificationBar::show(this, QStringLiteral("Address copied"));
}

// The builder copies the point, the actions and the flag, as it may run after the call that made
// it. An empty `actions` function adds no controls.
QCoro::Task<> showPlaceAddress(const QWidget* context, MapPoint point, std::function<std::vector<QWidget*>(QWidget* sheet)> actions,
                               bool lookUp) {
    VeltoSheetOptions options;
    options.dragHandle = true;
    auto showing = veltoSheet(context, [point, actions, lookUp](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* content = new QWidget(parent);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, theme.metrics.spacing.s);
        // The actions are first made under the content widget; the PlaceAddress constructor then
        // moves them under itself.
        column->addWidget(new PlaceAddress(point, lookUp, false, actions ? actions(content) : std::vector<QWidget*>{}, content));
        return content;
    }, options);
    co_await showing;
}

}  // namespace velto
