/*
 * Opens bottom sheets and lays out the kind with a fixed header. veltoSheet finds a navigator, has
 * veltoSheetRoute wrap the builder in a route, pushes it and waits for its result. The
 * `scrollable` option decides both the wrapping and the height limit, so the two have to change
 * together. VeltoPinnedSheet is a separate widget that a builder can return.
 */
#include "ui/src/dialogs/velto_sheet.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/fitted_scroll.h"
#include "ui/src/nav_history.h"
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {
// A sheet whose content does not scroll by itself is held to this share of the window.
constexpr double scrollingSheetShare = 0.85;
}  // namespace

std::unique_ptr<SheetRoute> veltoSheetRoute(SheetBuilder builder, VeltoSheetOptions options, QWidget* themeSource) {
    // The builder may run after the theme source has been destroyed; it then receives null instead
    // of a dangling pointer.
    QPointer<QWidget> source = themeSource;
    const bool scrollable = options.scrollable;
    auto build = [builder = std::move(builder), source, scrollable]() -> QWidget* {
        QWidget* content = builder(source.data());
        // Content that scrolls by itself is not wrapped, which would nest two scroll areas.
        if (scrollable) return content;
        auto* scroll = new FittedScroll(content);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return scroll;
    };
    // In a window 1000 pixels high, wrapped content gets at most 850 and self-scrolling content
    // may take all 1000.
    SheetLook look{.maxHeightShare = scrollable ? 1.0 : scrollingSheetShare,
                   .draggable = options.draggable,
                   .dragHandle = options.dragHandle,
                   .padding = QMargins(0, 0, 0, 0)};
    return std::make_unique<SheetRoute>(std::move(build), look, options.dismissible);
}

QCoro::Task<std::optional<QVariant>> veltoSheet(const QWidget* context, SheetBuilder builder,
                                                VeltoSheetOptions options) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    // With no navigator the caller gets the same empty result as from a dismissed sheet.
    if (!navigator) co_return std::nullopt;
    auto sheet = veltoSheetRoute(std::move(builder), options, navigator);
    co_return co_await navigator->push(std::move(sheet));
}

// Takes over `header`, which must not be null. The children go into a body inside a FittedScroll,
// so only they scroll.
VeltoPinnedSheet::VeltoPinnedSheet(QWidget* header, std::vector<QWidget*> children, QMargins insets,
                                   Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), header_(header) {
    auto* column = new QVBoxLayout(this);
    // A desktop has no on-screen keyboard to keep clear of; the insets stand as given.
    column->setContentsMargins(insets);
    column->setSpacing(Theme::of(parent).metrics.spacing.xs);
    header->setParent(this);
    column->addWidget(header);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    for (QWidget* child : children) list->addWidget(child, 0, alignment);
    // Keeps the children together at the top when the view is taller than they are.
    list->addStretch();
    column->addWidget(new FittedScroll(body, this), 1);
}

}  // namespace velto
