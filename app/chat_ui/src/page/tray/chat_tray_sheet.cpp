/*
 * Builds the tray of things to send and runs what the member picks from it. showChatTray opens a
 * sheet, and chatTrayContent fills it with sections of tiles and, where given, the recent media
 * rows. A tile answers by closing the sheet with its index in the item list; the media rows leave
 * an action in a shared slot and close it with -1. The coroutine then goes on and runs the item or
 * the action, so nothing chosen starts while the sheet still waits for its answer. Tiles have no
 * layout of their own: their section sizes and places them whenever it is resized.
 */
#include "chat_ui/src/page/tray/chat_tray_sheet.h"

#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace velto {

namespace {

// Used for the size hint, the painted label and the row's height alike, so these stay in step.
constexpr double labelHeight = 34;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(8);
    line->setContentsMargins(Theme::of(parent).metrics.spacing.l, 0, Theme::of(parent).metrics.spacing.l, 0);
    // A scheme without an outline variant falls back to its plain outline colour.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).scheme.outlineVariant.value_or(
        Theme::of(parent).scheme.outline).name()));
    return line;
}

}  // namespace

// All that the tile paints is read from the item here, so a later change of the item's state does
// not show on a tile already built.
TrayTileView::TrayTileView(const ChatTrayItem& item, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), icon_(item.shownIcon()), on_(item.isOn()), dim_(item.isDim()), tint_(item.colour()) {
    setText(item.label);
    setAccessibleName(item.label);
    setCheckable(true);
    setChecked(on_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A tap only closes the tray; checking belongs to the item's own state.
    connect(this, &QAbstractButton::clicked, this, [this, onTap] {
        // A checkable button has flipped itself by the time clicked fires, so its state is put
        // back first. onTap comes last because it may close the sheet that holds this tile.
        setChecked(on_);
        if (onTap) onTap();
    });
    // A first size, as for one tile alone in a row 110 wide, so that sizeHint has numbers to work
    // with until the section places the tile.
    setTileSize(trayTileSize(110, 1));
}

void TrayTileView::setTileSize(const TrayTileSize& size) {
    size_ = size;
    updateGeometry();
    update();
}

// The 6 is the 2 above the circle plus the 4 between circle and label in paintEvent. With a circle
// of 52, the circle runs from 2 to 54 and the label from 58 to 92, and the hint is 52 + 6 + 34 =
// 92.
QSize TrayTileView::sizeHint() const { return QSize(int(size_.width), int(size_.circle + 6 + labelHeight)); }

QColor TrayTileView::tint() const { return tint_; }

void TrayTileView::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (dim_) painter.setOpacity(0.45);
    const QRectF circle((width() - size_.circle) / 2, 2, size_.circle, size_.circle);
    // The button paints itself entirely, so the keyboard focus shows only through this ring.
    painter.setPen(hasFocus() ? QPen(theme.scheme.primary, 2) : Qt::NoPen);
    // Fill and icon ink go in pairs: an on tile has its full tint under a fixed ink, an off tile
    // has both worked out from the tint and the theme. Changing one side alone can make the icon
    // hard to see.
    painter.setBrush(on_ ? tint() : VeltoTint::fillOn(theme, tint()));
    painter.drawEllipse(circle);
    const double glyph = size_.circle * 0.5;
    VeltoIcons::paint(painter, QRectF(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph),
                      icon_, on_ ? FixedRoles::actions.ink : VeltoTint::inkOn(theme, tint()));
    TextStyle style = (size_.compact ? theme.text.labelSmall : theme.text.labelMedium)
                          .withColour(theme.scheme.onSurface);
    if (on_) style = style.withWeight(700);
    painter.setFont(style.fontFor(this));
    painter.setPen(theme.scheme.onSurface);
    const QRectF label(0, circle.bottom() + 4, width(), labelHeight);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

ChatTraySection::ChatTraySection(const QString& title, std::vector<TrayTileView*> tiles, QWidget* parent)
    : QWidget(parent), row_(new QWidget(this)), tiles_(std::move(tiles)) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l,
                               theme.metrics.spacing.s);
    column->setSpacing(theme.metrics.spacing.s);
    auto* heading = new QLabel(title, this);
    theme.text.titleSmall.withWeight(700).withColour(theme.scheme.onSurface).applyTo(heading);
    column->addWidget(heading);
    // As children of the row, the tiles are placed from its left edge and are deleted with it.
    for (TrayTileView* tile : tiles_) tile->setParent(row_);
    // The row has no layout that could give it a height, so it holds 52 + 6 + 34 = 92 until
    // place() knows the real circle.
    row_->setMinimumHeight(int(52 + 6 + labelHeight));
    column->addWidget(row_);
}

// place() is called from here alone, so the tiles keep their first size until the section is given
// a width.
void ChatTraySection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ChatTraySection::place() {
    const TrayTileSize size = trayTileSize(row_->width(), int(tiles_.size()));
    // Widths are cut to whole pixels both for the tile and for the step to the next one, so
    // neighbours touch without overlapping: a width of 71.5 puts tiles at 0, 71 and 142.
    int x = 0;
    for (TrayTileView* tile : tiles_) {
        tile->setTileSize(size);
        tile->setGeometry(x, 0, int(size.width), int(size.circle + 6 + labelHeight));
        x += int(size.width);
    }
    // The tile size follows from the row's width and the number of tiles, not from its height, so
    // setting a height during a resize settles instead of going round again.
    row_->setMinimumHeight(int(size.circle + 6 + labelHeight));
}

QWidget* chatTrayContent(QWidget* parent, const std::vector<ChatTrayItem>& items, QWidget* recentMedia,
                         std::function<void(QWidget* tile, int index)> chose) {
    auto* content = new QWidget(parent);
    QVBoxLayout* column = flushColumn(content);
    std::vector<QWidget*> parts;
    // This list fixes the order of the sections. An item whose section is none of the three gets
    // no tile, and a section without items gets no heading.
    for (const QString& section : {traySections::attach, traySections::fun, traySections::waysToSend}) {
        std::vector<TrayTileView*> tiles;
        for (int index = 0; index < int(items.size()); ++index) {
            if (items[size_t(index)].section() != section) continue;
            // The index counts in the whole list, not in the section, because showChatTray looks
            // the answer up there: with items of attach, fun, attach, the attach tiles answer 0
            // and 2.
            tiles.push_back(new TrayTileView(items[size_t(index)], [content, index, chose] { chose(content, index); }, content));
        }
        if (!tiles.empty()) parts.push_back(new ChatTraySection(section, std::move(tiles), content));
    }
    if (recentMedia) {
        recentMedia->setParent(content);
        parts.push_back(recentMedia);
    }
    // Dividers go between parts only, so three parts get two and a single part none.
    for (size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) column->addWidget(divider(content));
        column->addWidget(parts[index]);
    }
    // Takes up spare height, so the parts stay together at the top when the scroll area is taller
    // than they are.
    column->addStretch();
    return content;
}

QCoro::Task<> showChatTray(QWidget* caller, ChatHandle handle, std::vector<ChatTrayItem> items) {
    QPointer<QWidget> context(caller);
    // What the recent media rows chose: an action run in the caller's context.
    auto recentChoice = std::make_shared<std::function<void(QWidget*)>>();
    const ChatRecentMediaRows recent = VeltoChatExtensions::activeRecentMedia();
    // Item indexes start at 0, so -1 cannot be mistaken for one.
    const int recentValue = -1;
    VeltoSheetOptions options;
    options.scrollable = true;
    // The items are captured by reference: they live in this coroutine's frame, which stays while
    // the sheet is awaited.
    const auto build = [&items, handle, recent, recentChoice, caller](QWidget* parent) -> QWidget* {
        QWidget* recentRows = nullptr;
        QPointer<QWidget> sheetParent(parent);
        if (recent) {
            recentRows = recent(parent, handle, [recentChoice, sheetParent](std::function<void(QWidget*)> action) {
                *recentChoice = std::move(action);
                // The action is stored before closing, since closing gives the answer that lets
                // the code below read it. The sheet may already be gone when the rows call, hence
                // the guarded pointer.
                if (sheetParent) Navigator::close(sheetParent, QVariant(recentValue));
            });
        }
        QWidget* content = chatTrayContent(parent, items, recentRows, [](QWidget* tile, int index) {
            Navigator::close(tile, QVariant(index));
        });
        auto* scroll = new QScrollArea(parent);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        const QWidget* window = caller ? caller->window() : nullptr;
        // In a window 800 high the tray may take 640. Content of 400 then gets a minimum of 400,
        // while content of 900 is held to 640 and scrolls.
        const int tallest = window ? int(window->height() * 0.8) : 560;
        scroll->setMaximumHeight(tallest);
        scroll->setMinimumHeight(qMin(tallest, content->sizeHint().height()));
        return scroll;
    };
    const std::optional<int> chosen = co_await veltoSheet<int>(caller, build, options);
    // A sheet closed without a choice answers nothing. A caller deleted meanwhile ends it here
    // too, before an action is handed a dead widget.
    if (!chosen || !context) co_return;
    if (*chosen == recentValue) {
        if (*recentChoice) (*recentChoice)(context);
        co_return;
    }
    if (*chosen < 0 || *chosen >= int(items.size())) co_return;
    const auto run = items[size_t(*chosen)].run;
    co_await run();
}

}  // namespace velto
