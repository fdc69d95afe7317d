/*
 * Draws a sheet for one contact's colour and rebuilds its whole content from the colour and
 * palette stores whenever either signals a change. A redraw makes a header, a sample bubble, a row
 * about the palette and a grid of swatches, and carries the keyboard focus over from the old grid
 * to the new. A tap or key on a swatch leads to one stored choice, after which the callback given
 * by the opener closes the sheet. The opening function also starts a refresh of both stores, so
 * the sheet can appear with what they hold already and redraw later.
 */
#include "device_contacts/src/ui/contact_colour_sheet.h"

#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/contact_palettes.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_palette_editor.h"
#include "device_contacts/src/ui/contact_palette_list.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_link_button.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/overlays/velto_colour_sliders.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int rowAvatarRadius = 24;
constexpr double sheetSwatchSize = 44;
constexpr int swatchGap = 4;
constexpr int bubbleRadius = 24;
// Radius of the bubble's bottom left corner, against 24 for the other three, which gives the
// pointed look without a separate tail shape.
constexpr int bubbleTail = 8;

// The sample message, drawn in the contact's bubble colour.
class SampleBubble : public QWidget {
public:
    SampleBubble(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
        const Theme& theme = Theme::of(parent);
        auto* line = new QVBoxLayout(this);
        line->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.m, theme.metrics.spacing.l,
                                 theme.metrics.spacing.m);
        auto* text = new QLabel(QStringLiteral("Hi! See you at six?"), this);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(text);
        line->addWidget(text);
        // Maximum makes the size hint the widest the bubble gets, so it hugs its text instead of
        // filling the sheet; the height stays at the hint.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // As a QRectF the right and bottom are the true edges (left + width), where QRect's own
        // would fall one pixel short.
        const QRectF box = rect();
        // Round corners, but a small one at the bottom left where the bubble points.
        QPainterPath path;
        // The outline runs clockwise from the top edge. Qt counts angles anticlockwise from three
        // o'clock, so each corner sweeps -90: 90 to 0 at the top right, 0 to -90 at the bottom
        // right, and so on. arcTo draws the straight side to the start of each arc itself, so the
        // sides need no lineTo.
        path.moveTo(box.left() + bubbleRadius, box.top());
        path.arcTo(QRectF(box.right() - 2 * bubbleRadius, box.top(), 2 * bubbleRadius, 2 * bubbleRadius), 90, -90);
        path.arcTo(QRectF(box.right() - 2 * bubbleRadius, box.bottom() - 2 * bubbleRadius, 2 * bubbleRadius,
                          2 * bubbleRadius), 0, -90);
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * bubbleTail, 2 * bubbleTail, 2 * bubbleTail), 270, -90);
        path.arcTo(QRectF(box.left(), box.top(), 2 * bubbleRadius, 2 * bubbleRadius), 180, -90);
        path.closeSubpath();
        painter.fillPath(path, colour_);
    }

private:
    QColor colour_;
};


}  // namespace

// Both stores are kept by reference and must outlive the sheet. The callback runs once a choice
// has been stored, and may be empty.
ContactColourSheet::ContactColourSheet(std::optional<QString> id, QString name, QStringList numbers,
                                       std::function<void()> done, ContactColours& colours,
                                       ContactPalettes& palettes, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), name_(std::move(name)), numbers_(std::move(numbers)),
      done_(std::move(done)), colours_(colours), palettes_(palettes) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    connect(&colours_, &ContactColours::changed, this, [this] { redraw(); });
    connect(&palettes_, &ContactPalettes::changed, this, [this] { redraw(); });
    redraw();
}

// Relies on each swatch being a direct child of the grid, made in display order, since
// findChildren follows the order of creation. Before the first redraw there is no grid and the
// list is empty.
QList<VeltoColourSwatch*> ContactColourSheet::swatches() const {
    return grid_ ? grid_->findChildren<VeltoColourSwatch*>(Qt::FindDirectChildrenOnly) : QList<VeltoColourSwatch*>();
}

void ContactColourSheet::redraw() {
    const Theme& theme = Theme::of(this);
    // The focus is read before the old content is hidden, because hiding a focused widget moves
    // the focus away. If a link button has it, the cast gives null, the index is -1 and no swatch
    // is focused afterwards.
    const bool hadFocus = content_ && content_->isAncestorOf(focusWidget());
    const int focused = hadFocus ? int(swatches().indexOf(qobject_cast<VeltoColourSwatch*>(focusWidget()))) : -1;
    if (content_) {
        content_->hide();
        // Deletion waits for the event loop: a redraw can be set off from a swatch of this very
        // content, whose handler is still running.
        content_->deleteLater();
    }
    // This is the colour the contact is shown in, for header and bubble. The grid asks
    // chosenColour instead, which tells a chosen colour from an automatic one. With no colour at
    // all, the theme's surface and text colours stand in.
    const std::optional<ContactColour> shown = colours_.of(id_, name_, numbers_);
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    const QColor raised = theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface);
    const QColor ink = shown ? shown->ink(brightness) : theme.scheme.onSurface;
    const QColor tint = shown ? shown->tint(brightness) : raised;

    content_ = new QWidget(this);
    auto* inside = new QVBoxLayout(content_);
    inside->setContentsMargins(theme.metrics.padding.page);
    inside->setSpacing(theme.metrics.spacing.l);
    inside->addWidget(header(content_, ink, tint));
    inside->addWidget(new SampleBubble(shown ? veltoTint(this, shown->fill) : raised, content_), 0, Qt::AlignLeft);
    inside->addWidget(paletteRow(content_));
    grid_ = swatchGrid(content_);
    inside->addWidget(grid_);
    column_->addWidget(content_);
    // A child added to a window that is already visible stays hidden until shown, which matters on
    // each redraw after the first.
    content_->show();
    const QList<VeltoColourSwatch*> drawn = swatches();
    // The new grid may be shorter. With the focus at index 5 and only 4 swatches now, it goes to
    // index 3, the last.
    if (focused >= 0 && !drawn.isEmpty()) drawn[qMin(focused, int(drawn.size()) - 1)]->setFocus();
}

QWidget* ContactColourSheet::header(QWidget* parent, const QColor& ink, const QColor& tint) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.m);
    line->addWidget(contactAvatar(name_, std::nullopt, tint, ink, rowAvatarRadius, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xs);
    auto* title = new ElidedText(QStringLiteral("Colour for ") + name_, 1, row);
    title->setObjectName(QStringLiteral("colourSheetTitle"));
    title->setFont(theme.text.titleMedium.withWeight(700).fontFor(row));
    title->setColour(ink);
    texts->addWidget(title);
    auto* note = new QLabel(QStringLiteral("Their name, picture and bubbles. Kept on this phone."), row);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    texts->addWidget(note);
    line->addLayout(texts, 1);
    return row;
}

// The buttons capture the sheet and run their tasks on it, not on this row, because a palette
// change made meanwhile redraws the sheet and deletes the row.
QWidget* ContactColourSheet::paletteRow(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ContactPalette palette = palettes_.current();
    auto* row = new QWidget(parent);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.s);
    auto* icon = new QLabel(row);
    const int iconSize = theme.metrics.spacing.l + theme.metrics.spacing.xs;
    icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("palette"), iconSize, theme.mutedText()));
    line->addWidget(icon);
    auto* name = new ElidedText(QStringLiteral("Palette: ") + palette.name, 1, row);
    name->setFont(theme.text.bodyMedium.withWeight(700).fontFor(row));
    name->setColour(theme.scheme.onSurface);
    line->addWidget(name, 1, Qt::AlignVCenter);
    auto* list = veltoLinkButton(QStringLiteral("Palettes"), row);
    connect(list, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("contact colour sheet"), [this]() -> QCoro::Task<> {
            auto showing = guarded(this, showContactPalettes(this, false, palettes_));
            co_await showing;
        });
    });
    line->addWidget(list);
    auto* edit = veltoLinkButton(QStringLiteral("Edit palette"), row);
    connect(edit, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("contact colour sheet"), [this]() -> QCoro::Task<> {
            // The palette is read again at the tap, so the editor opens on the one in use then.
            auto editing = guarded(this, ContactPaletteEditor::open(this, palettes_.current(), palettes_));
            co_await editing;
        });
    });
    line->addWidget(edit);
    return row;
}

// The order is Automatic, then the palette, then "Theirs" if needed. A palette of 3 with a chosen
// colour outside it gives 5 swatches, the last one marked.
QWidget* ContactColourSheet::swatchGrid(QWidget* parent) {
    const std::optional<ContactColour> chosen = colours_.chosenColour(id_, name_, numbers_);
    auto* grid = new QWidget(parent);
    auto* flow = new FlowLayout(grid, swatchGap, swatchGap);
    const auto add = [&](VeltoColourSwatch::Look look, std::optional<ContactColour> colour) {
        look.size = sheetSwatchSize;
        // The colour is captured by value, as the tap comes long after this function has returned.
        look.onTap = [this, colour] { choose(colour); };
        auto* swatch = new VeltoColourSwatch(std::move(look), grid);
        swatch->setFocusPolicy(Qt::StrongFocus);
        swatch->installEventFilter(this);
        flow->addWidget(swatch);
    };
    add({.label = QStringLiteral("Automatic"), .chosen = !chosen}, std::nullopt);
    bool inPalette = false;
    for (const PaletteColour& colour : palettes_.current().colours) {
        // The whole pair is compared, not just the fill. If the palette holds the same pair twice,
        // both swatches are marked.
        const bool same = chosen && *chosen == colour.colour;
        inPalette = inPalette || same;
        add({.label = colour.name, .colour = colour.colour.fill, .chosen = same, .ring = colour.colour.outline},
            colour.colour);
    }
    // Without this swatch a choice missing from the palette in use would leave nothing in the grid
    // marked.
    if (chosen && !inPalette)
        add({.label = QStringLiteral("Theirs"), .colour = chosen->fill, .chosen = true, .ring = chosen->outline},
            chosen);
    return grid;
}

// Gives the swatches their keyboard control. Up and Down step through the drawn order just as Left
// and Right do; they don't jump between the lines of the flow layout.
bool ContactColourSheet::eventFilter(QObject* watched, QEvent* event) {
    auto* swatch = qobject_cast<VeltoColourSwatch*>(watched);
    if (!swatch || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QList<VeltoColourSwatch*> all = swatches();
    const qsizetype at = all.indexOf(swatch);
    qsizetype next = at;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: next = at - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: next = at + 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (swatch->look().onTap) swatch->look().onTap();
        return true;
    default: return QWidget::eventFilter(watched, event);
    }
    // There is no wrapping at the ends: Left on the first swatch gives -1 and moves nothing, yet
    // the key is still consumed.
    if (next >= 0 && next < all.size()) all[next]->setFocus(Qt::TabFocusReason);
    return true;
}

void ContactColourSheet::choose(std::optional<ContactColour> colour) {
    // The first tap wins. Nothing sets the flag back, so one sheet makes at most one choice and
    // its callback can't run twice.
    if (choosing_) return;
    choosing_ = true;
    startOwnedTask(this, QStringLiteral("contact colour sheet"), [this, colour]() -> QCoro::Task<> {
        auto choosing = guarded(this, colours_.choose(colour, id_, name_, numbers_));
        co_await choosing;
        if (done_) done_();
    });
}

QCoro::Task<> showContactColourSheet(const QWidget* context, std::optional<QString> id, QString name,
                                     QStringList numbers) {
    auto showing = showContactColourSheet(context, std::move(id), std::move(name), std::move(numbers),
                                          ContactColours::instance(), ContactPalettes::instance());
    co_await showing;
}

// The stores are captured by reference in the builder and must last as long as the sheet.
QCoro::Task<> showContactColourSheet(const QWidget* context, std::optional<QString> id, QString name,
                                     QStringList numbers, ContactColours& colours, ContactPalettes& palettes) {
    // The refreshes are started before the sheet is built but not awaited, so it opens at once;
    // the changed signals bring in whatever arrives later.
    startTask(QStringLiteral("contact colours chosen"), colours.refreshChosen());
    startTask(QStringLiteral("contact palettes"), palettes.refresh());
    auto showing = veltoSheet(
        context,
        [id, name, numbers, &colours, &palettes](QWidget* parent) -> QWidget* {
            // The callback is needed to construct the sheet, yet has to close that same sheet. The
            // shared pointer is filled in just after construction, and QPointer turns null when
            // the sheet is destroyed, so a late call does nothing.
            auto shown = std::make_shared<QPointer<QWidget>>();
            auto* sheet = new ContactColourSheet(
                id, name, numbers,
                [shown] {
                    if (*shown) Navigator::close(*shown, QVariant(true));
                },
                colours, palettes, parent);
            *shown = sheet;
            return sheet;
        },
        {.dragHandle = true});
    co_await showing;
}

}  // namespace velto
