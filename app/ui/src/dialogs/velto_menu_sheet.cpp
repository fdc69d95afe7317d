/*
 * Makes menu rows, the sheet body that stacks them, and the routes that present a body as a bottom
 * sheet or as a floating menu at a point. showVeltoMenuSheet settles on a body and a route, pushes
 * it and waits. A tile's choose() either gives the value to a pick callback or closes the route
 * with it, and the closing value is what the wait yields. Each tile keeps its own copy of its
 * item, and setItem updates the row in place, so labels, fade and press handler must follow that
 * copy.
 */
#include "ui/src/dialogs/velto_menu_sheet.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "ui/src/controls/fitted_scroll.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double fadedOpacity = 0.45;
constexpr double tileRadius = 16;
constexpr int badgeSize = 40;
constexpr int floatingMaxWidth = 380;
constexpr int edge = 8;

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new WrappedLabel(text, parent);
    style.applyTo(label);
    return label;
}

}  // namespace

// The base is initialised before the members, so the enabled test reads the parameter, which has
// not been moved into item_ yet. The lambda uses item_ only when pressed, long after construction.
VeltoMenuTile::VeltoMenuTile(VeltoMenuItem item, Pick pick, QWidget* parent)
    : Pressable(parent, item.enabled ? std::function<void()>([this] { choose(); }) : std::function<void()>()),
      item_(std::move(item)),
      pick_(std::move(pick)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    // Destructive wins over the item's own colour, and the primary colour is the last resort.
    // setItem repeats this choice for a new badge.
    const QColor accent = item_.destructive ? s.error : item_.colour.value_or(s.primary);
    const QColor titleColour = item_.destructive ? s.error : s.onSurface;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.m, theme.metrics.spacing.l, theme.metrics.spacing.m);
    row->setSpacing(0);
    // badge_ is set only when there is no leading builder; setItem relies on that null to leave a
    // custom leading widget alone.
    QWidget* leading = item_.leading ? item_.leading(this) : badge_ = new VeltoIconCircle(item_.icon, accent, badgeSize, {}, this);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addSpacing(theme.metrics.spacing.l);
    texts_ = new QVBoxLayout;
    texts_->setSpacing(theme.metrics.spacing.xxs);
    title_ = styledLabel(item_.title, theme.text.titleMedium.withWeight(700).withColour(titleColour), this);
    texts_->addWidget(title_);
    // Without a subtitle no label is made, and subtitle_ stays null until setItem first brings a
    // text.
    if (!item_.subtitle.isEmpty()) {
        subtitle_ = styledLabel(item_.subtitle, theme.text.bodySmall.withColour(theme.mutedText()), this);
        texts_->addWidget(subtitle_);
    }
    row->addLayout(texts_, 1);
    // The end of the row has a layout of its own, so makeEnd can empty and refill it without
    // disturbing the badge or the texts.
    end_ = new QHBoxLayout;
    end_->setContentsMargins({});
    end_->setSpacing(0);
    row->addLayout(end_);
    makeEnd();
    applyState();
}

void VeltoMenuTile::makeEnd() {
    // takeAt hands the item over, and deleting a layout item does not delete its widget, so both
    // are deleted, widget first because it is reached through the item. For a spacing item
    // widget() is null and that delete does nothing.
    while (QLayoutItem* old = end_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    // The old trailing widget has just been deleted. The pointer stays null while busy, since the
    // dot takes the trailing widget's place.
    trailing_ = nullptr;
    const Theme& theme = Theme::of(this);
    if (item_.busy) {
        end_->addSpacing(theme.metrics.spacing.m);
        end_->addWidget(veltoBusyDot(18, theme.scheme.primary, this), 0, Qt::AlignVCenter);
    } else if (item_.trailing) {
        end_->addSpacing(theme.metrics.spacing.m);
        trailing_ = item_.trailing(this);
        end_->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
}

// Safe to repeat: the effect is made only on turning faded and removed only on turning back, where
// setGraphicsEffect(nullptr) deletes it. A dimmed but enabled row fades too, yet is still marked
// as an enabled button and can be chosen.
void VeltoMenuTile::applyState() {
    if (isFaded() && !graphicsEffect()) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(fadedOpacity);
        setGraphicsEffect(fade);
    } else if (!isFaded() && graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }
    setAccessibleName(item_.title);
    setAccessibleDescription(item_.subtitle);
    KitAccessible::markButton(this, item_.enabled);
}

void VeltoMenuTile::setItem(VeltoMenuItem item, const QVariant& trailingState) {
    // These comparisons need the old item, so they come before item_ is overwritten. Builders
    // cannot be compared, which is why trailingState speaks for the trailing one: true then true
    // keeps the widget, true then false makes it again.
    const bool remakeEnd = !trailingState_ || *trailingState_ != trailingState || item.busy != item_.busy;
    const bool retint = item.destructive != item_.destructive || item.colour != item_.colour || item.icon != item_.icon;
    const bool wasEnabled = item_.enabled;
    item_ = std::move(item);
    trailingState_ = trailingState;
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    // replaceWidget puts the new badge in the old one's place and returns the old layout item,
    // which the caller must delete. The old badge widget is not part of that and is deleted
    // separately.
    if (retint && badge_) {
        auto* badge = new VeltoIconCircle(item_.icon, item_.destructive ? s.error : item_.colour.value_or(s.primary), badgeSize, {}, this);
        delete layout()->replaceWidget(badge_, badge);
        delete badge_;
        badge_ = badge;
    }
    if (retint)
        theme.text.titleMedium.withWeight(700).withColour(item_.destructive ? s.error : s.onSurface).applyTo(title_);
    title_->setText(item_.title);
    // Made on first need, then kept: a later empty subtitle hides the label so that it takes no
    // room, and a new text shows it again.
    if (!item_.subtitle.isEmpty() && !subtitle_) {
        subtitle_ = styledLabel(item_.subtitle, theme.text.bodySmall.withColour(theme.mutedText()), this);
        texts_->addWidget(subtitle_);
    }
    if (subtitle_) {
        subtitle_->setText(item_.subtitle);
        subtitle_->setVisible(!item_.subtitle.isEmpty());
    }
    if (remakeEnd) makeEnd();
    // The handler changes only with the enabled state. choose() reads item_ at the moment of the
    // press, so a new value or action needs no new handler.
    if (item_.enabled != wasEnabled) setOnPress(item_.enabled ? std::function<void()>([this] { choose(); }) : std::function<void()>());
    applyState();
}

void VeltoMenuTile::choose() {
    if (!item_.enabled) return;
    // The row's action may close the page under the menu; keep what it needs first.
    auto onTap = item_.onTap;
    // A pick callback takes precedence, so with one the row closes nothing even when popsWithValue
    // is true. From here on the row may be gone, and the last line uses only the local copy.
    if (pick_) pick_(item_.value);
    else if (item_.popsWithValue) Navigator::close(this, item_.value);
    if (onTap) onTap();
}

void VeltoMenuTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = Theme::of(this).scheme;
    QColor surface = s.surfaceContainerHighest.value_or(s.surface);
    // Focus shows as a denser surface, 0.9 against 0.45. On a faded row the opacity effect
    // multiplies this, so an unfocused one ends near 0.2.
    surface.setAlphaF(float(hasFocus() ? 0.9 : 0.45));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
    p.fillPath(shape, surface);
}

// The leading picture, the title and the subtitle, each cut after two lines.
QWidget* VeltoMenuSheet::buildHeader(const VeltoMenuSheetParts& parts) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s, theme.metrics.spacing.m);
    row->setSpacing(theme.metrics.spacing.l);
    if (parts.leading) row->addWidget(parts.leading(header_), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A long title or subtitle takes a second line, then ends in "…".
    auto* title = new ElidedText(parts.title.value_or(QString()), 2, header_);
    theme.text.titleLarge.withWeight(700).withColour(parts.titleColour.value_or(s.onSurface)).applyTo(title);
    texts->addWidget(title);
    if (parts.subtitle) {
        auto* subtitle = new ElidedText(*parts.subtitle, 2, header_);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    return header_;
}

// The card that says why the rows under it are disabled, raised over them.
void VeltoMenuSheet::buildReasonCard(const QString& reason, QWidget* block) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    reasonCard_ = new QWidget(block);
    // The name limits the style rule to the card; a rule without a selector would also reach the
    // icon and the label inside it.
    reasonCard_->setObjectName("menuReason");
    // Has the plain widget draw the background that its style sheet describes.
    reasonCard_->setAttribute(Qt::WA_StyledBackground);
    reasonCard_->setStyleSheet(QString("#menuReason{background:%1;border-radius:12px;}")
                                   .arg(s.surfaceContainerLow.value_or(s.surface).name(QColor::HexArgb)));
    // Raised over the dimmed rows it lies on, so it reads as a card and not as a row.
    constexpr double reasonElevation = 4;
    auto* shadow = new QGraphicsDropShadowEffect(reasonCard_);
    // With an elevation of 4 the shadow is blurred by 8 and falls 2 below the card.
    shadow->setBlurRadius(reasonElevation * 2);
    shadow->setOffset(0, reasonElevation / 2);
    shadow->setColor(veltoShadow(theme, 0.3));
    reasonCard_->setGraphicsEffect(shadow);
    auto* card = new QHBoxLayout(reasonCard_);
    card->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l);
    card->setSpacing(theme.metrics.spacing.m);
    card->addWidget(new VeltoIcon("info_outline", 24, s.primary, reasonCard_), 0, Qt::AlignVCenter);
    card->addWidget(styledLabel(reason, theme.text.bodyMedium.withWeight(600).withColour(s.onSurface), reasonCard_), 1);
}

VeltoMenuSheet::VeltoMenuSheet(VeltoMenuSheetParts parts, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.l);
    column->setSpacing(0);
    // A subtitle alone brings no header; it is shown only along with a leading picture or a title.
    if (parts.leading || parts.title) column->addWidget(buildHeader(parts));
    if (parts.explain) {
        QLabel* explain = styledLabel(*parts.explain, theme.text.bodyMedium.withColour(theme.mutedText()), this);
        explain->setContentsMargins(theme.metrics.spacing.s, 0, theme.metrics.spacing.s, theme.metrics.spacing.m);
        column->addWidget(explain);
    }
    // The gap is added on both sides of a tile, so neighbours stand two gaps apart. Tiles get no
    // pick callback, so choosing one closes the sheet unless its item says otherwise. The order of
    // calls is the order rowTitles() reports.
    auto addTile = [&](QBoxLayout* into, const VeltoMenuItem& item, QWidget* owner) {
        into->addSpacing(theme.metrics.spacing.xs);
        auto* tile = new VeltoMenuTile(item, {}, owner);
        into->addWidget(tile);
        into->addSpacing(theme.metrics.spacing.xs);
        tiles_.push_back(tile);
    };
    // With a reason, only enabled rows are added here and the disabled ones wait for the block
    // below. For A on, B off, C on the order becomes A, C, B; without a reason it stays A, B, C.
    const bool withReason = parts.reason.has_value();
    for (const VeltoMenuItem& item : parts.items)
        if (!withReason || item.enabled) addTile(column, item, this);
    // A reason with no disabled row to explain is dropped, and reasonCard() stays null.
    const bool anyDisabled = std::any_of(parts.items.begin(), parts.items.end(), [](auto& i) { return !i.enabled; });
    if (withReason && anyDisabled) {
        // The disabled rows, with the card that says why laid over their middle.
        auto* block = new QWidget(this);
        auto* stack = new QGridLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        for (const VeltoMenuItem& item : parts.items)
            if (!item.enabled) addTile(rows, item, block);
        stack->addLayout(rows, 0, 0);
        // Must follow the loop above: the card and the tiles are children of the same block, and
        // later siblings are drawn over earlier ones.
        buildReasonCard(*parts.reason, block);
        auto* margin = new QVBoxLayout;
        margin->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.m, theme.metrics.spacing.m, theme.metrics.spacing.m);
        margin->addWidget(reasonCard_);
        // Shares the grid cell with the rows, which is what lays the card over them. The cell is
        // as tall as the taller of the two, so one short disabled row still leaves room for the
        // card and its margins.
        stack->addLayout(margin, 0, 0, Qt::AlignCenter);
        column->addWidget(block);
    }
    if (parts.footer) {
        QLabel* footer = styledLabel(*parts.footer, theme.text.bodySmall.withColour(theme.mutedText()), this);
        footer->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.s, 0);
        column->addWidget(footer);
    }
}

QStringList VeltoMenuSheet::rowTitles() const {
    QStringList titles;
    // Reads each tile's current item, so a title changed through setItem is reported as it is now.
    for (const VeltoMenuTile* tile : tiles_) titles << tile->item().title;
    return titles;
}

// Each tile gets a copy of the same pick callback. Without one, a row whose popsWithValue is still
// true calls Navigator::close from the page it sits on, so rows meant to stay need a callback or
// that flag off.
VeltoMenuItems::VeltoMenuItems(std::vector<VeltoMenuItem> items, VeltoMenuTile::Pick pick, QWidget* parent)
    : QWidget(parent) {
    const int gap = Theme::of(parent).metrics.spacing.xs;
    QVBoxLayout* column = flushColumn(this);
    for (const VeltoMenuItem& item : items) {
        column->addSpacing(gap);
        column->addWidget(new VeltoMenuTile(item, pick, this));
        column->addSpacing(gap);
    }
}

QRect floatingMenuRect(QPoint point, QSize size, QSize overlay) {
    const int w = size.width(), h = size.height();
    // In a 400 by 800 overlay, a 200 by 300 menu at (390, 700) would end at 1000, past 792, so it
    // opens upwards with its top at 400. Its left is 390 - 200 = 190.
    int top = point.y() + h > overlay.height() - edge ? point.y() - h : point.y();
    int left = point.x() - w;
    // qBound needs an upper limit no lower than the first one, and qMax ensures it when the menu
    // is larger than the overlay: a height of 300 in 200 gives limits 8 and 8, so the top is 8. At
    // x = 100 a width of 200 gives -100, which becomes 8.
    left = qBound(edge, left, qMax(edge, overlay.width() - w - edge));
    top = qBound(edge, top, qMax(edge, overlay.height() - h - edge));
    return QRect(left, top, w, h);
}

std::unique_ptr<MenuRoute> floatingMenuRoute(QPoint point, std::function<QWidget*(QWidget* parent)> body,
                                             QWidget* themeSource) {
    // The route builds its body later, and this turns null if the source widget is destroyed
    // before that.
    QPointer<QWidget> source = themeSource;
    const Theme& theme = Theme::of(themeSource);
    MenuLook look{.colour = theme.scheme.surfaceContainerLow.value_or(theme.scheme.surface),
                  .radius = 24,
                  .elevation = 8,
                  .padding = QMargins(0, theme.metrics.spacing.m, 0, 0),
                  .minWidth = 0,
                  .maxWidth = floatingMaxWidth};
    // Placement is worked out as if the area began at zero and then shifted by its corner: a
    // result of (190, 400) in an area starting at (0, 24) lands at (190, 424).
    auto route = std::make_unique<MenuRoute>(
        [body = std::move(body), source] { return new FittedScroll(body(source.data())); },
        [point](const QRect& area, QSize size) { return floatingMenuRect(point, size, area.size()).translated(area.topLeft()); },
        look);
    route->setBarrierLabel("Dismiss");
    return route;
}

QCoro::Task<std::optional<QVariant>> showVeltoMenuSheet(const QWidget* context, ShowMenuSheet menu) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    std::function<QWidget*(QWidget*)> body = menu.builder;
    // A builder replaces the whole body, so the items, titles, explanation and footer of the
    // request are then unused.
    if (!body) {
        // No reason is passed on, so disabled rows keep their place among the others here.
        VeltoMenuSheetParts parts{.items = menu.items,
                                  .leading = menu.leading,
                                  .title = menu.title,
                                  .subtitle = menu.subtitle,
                                  .titleColour = menu.titleColour,
                                  .explain = menu.explain,
                                  .footer = menu.footer};
        body = [parts](QWidget* parent) { return new VeltoMenuSheet(parts, parent); };
    }
    if (menu.at) {
        // Converted once, before the push, so the menu keeps this point for as long as it is open.
        const QPoint point = navigator->mapFromGlobal(*menu.at);
        // The body is moved away only in this branch, which returns; the bottom sheet below still
        // finds it whole.
        auto floating = floatingMenuRoute(point, std::move(body), navigator);
        co_return co_await navigator->push(std::move(floating));
    }
    // The sheet's body gets its scroll area here, while floatingMenuRoute adds its own, so a
    // builder should return bare content in either case.
    auto scrolling = [body](QWidget* parent) -> QWidget* { return new FittedScroll(body(parent)); };
    const VeltoSheetOptions options{.dragHandle = true, .scrollable = true};
    auto sheet = veltoSheetRoute(scrolling, options, navigator);
    co_return co_await navigator->push(std::move(sheet));
}

}  // namespace velto
