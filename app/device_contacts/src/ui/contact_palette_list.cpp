#include "device_contacts/src/ui/contact_palette_list.h"

#include "device_contacts/src/contact_palettes.h"
#include "device_contacts/src/ui/contact_palette_editor.h"
#include "device_contacts/src/ui/contact_palette_views.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/notification_bar.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_icons.h"
#include "ui/src/velto_link_button.h"
#include "ui/src/velto_sheet.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int stripDot = 16;


}  // namespace

ContactPaletteList::ContactPaletteList(bool pick, ContactPalettes& palettes, QWidget* parent)
    : QWidget(parent), pick_(pick), palettes_(palettes) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.page);
    column->setSpacing(theme.metrics.spacing.m);
    auto* title = new QLabel(pick ? QStringLiteral("Which palette?") : QStringLiteral("Palettes"), this);
    theme.text.titleLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title);
    column->addWidget(title);
    rows_ = new KeyedRowList(this);
    rows_->setSpacing(theme.metrics.spacing.s);
    column->addWidget(rows_);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, theme.metrics.spacing.s, theme.metrics.spacing.s);
    const int iconSize = theme.metrics.spacing.l + theme.metrics.spacing.xs;
    auto* fresh = veltoLinkButton(QStringLiteral("New palette"), buttons, QStringLiteral("add"), iconSize);
    connect(fresh, &QPushButton::clicked, this, [this] { startNew(); });
    flow->addWidget(fresh);
    auto* paste = veltoLinkButton(QStringLiteral("Paste a palette"), buttons, QStringLiteral("content_paste"), iconSize);
    connect(paste, &QPushButton::clicked, this, [this] { this->paste(); });
    flow->addWidget(paste);
    column->addWidget(buttons);

    connect(&palettes_, &ContactPalettes::changed, this, [this] { redraw(); });
    redraw();
}

// A palette's row is kept while the palette reads the same; a change of the palette in use
// only moves the mark, so the focus stays where it was.
void ContactPaletteList::redraw() {
    const QString inUse = palettes_.current().id;
    const QList<ContactPalette> all = palettes_.all();
    rows_->setItems(
        std::vector<ContactPalette>(all.begin(), all.end()),
        [](const ContactPalette& palette) {
            return palette.id + QLatin1Char('\n') + QString::number(palette.builtIn) + QLatin1Char('\n') + palette.toJsonText();
        },
        [this, &inUse](const ContactPalette& palette) { return paletteRow(palette, palette.id == inUse); },
        [&inUse](QWidget* row, const ContactPalette& palette) {
            if (auto* radio = row->findChild<QRadioButton*>()) radio->setChecked(palette.id == inUse);
        });
}

QWidget* ContactPaletteList::paletteRow(const ContactPalette& palette, bool inUse) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(rows_);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.m);
    auto* radio = new QRadioButton(row);
    radio->setChecked(inUse);
    radio->setAccessibleName(palette.name);
    radio->setCursor(Qt::PointingHandCursor);
    connect(radio, &QRadioButton::clicked, this, [this, palette, radio] {
        radio->setChecked(palette.id == palettes_.currentId());
        tap(palette);
    });
    line->addWidget(radio, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xs);
    auto* name = new QLabel(palette.name, row);
    name->setTextFormat(Qt::PlainText);
    theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(name);
    texts->addWidget(name);
    texts->addWidget(new ContactPaletteStrip(palette, stripDot, row));
    line->addLayout(texts, 1);
    if (!palette.builtIn) {
        auto* bin = new QPushButton(row);
        bin->setFlat(true);
        bin->setCursor(Qt::PointingHandCursor);
        const int size = theme.metrics.spacing.xl;
        bin->setIcon(VeltoIcons::pixmap(QStringLiteral("delete_outline"), size, theme.mutedText()));
        bin->setIconSize(QSize(size, size));
        bin->setAccessibleName(QStringLiteral("Delete"));
        Tooltip::attach(bin, QStringLiteral("Delete"));
        connect(bin, &QPushButton::clicked, this, [this, palette] { remove(palette); });
        line->addWidget(bin, 0, Qt::AlignTop);
    }
    return row;
}

void ContactPaletteList::tap(const ContactPalette& palette) {
    if (pick_) {
        Navigator::close(this, QVariant::fromValue(palette));
        return;
    }
    const QString id = palette.id;
    startOwnedTask(this, QStringLiteral("palette list"), [this, id]() -> QCoro::Task<> {
        auto using_ = guarded(this, palettes_.use(id));
        co_await using_;
    });
}

void ContactPaletteList::remove(const ContactPalette& palette) {
    startOwnedTask(this, QStringLiteral("palette list"), [this, palette]() -> QCoro::Task<> {
        auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Delete ") + palette.name + QStringLiteral("?"),
                                                 {.words = QStringLiteral("Its colours go from this phone."),
                                                  .cancelLabel = QStringLiteral("Keep"),
                                                  .confirmLabel = QStringLiteral("Delete"),
                                                  .destructive = true}));
        const bool sure = co_await asking;
        if (!sure) co_return;
        auto removing = guarded(this, palettes_.remove(palette.id));
        co_await removing;
    });
}

void ContactPaletteList::startNew() {
    ContactPalette blank;
    blank.name = QStringLiteral("My palette");
    const ContactPalette inUse = palettes_.current();
    if (!inUse.colours.isEmpty()) blank.colours = {inUse.colours.first()};
    startOwnedTask(this, QStringLiteral("palette list"), [this, blank]() -> QCoro::Task<> {
        auto editing = guarded(this, ContactPaletteEditor::open(this, blank, palettes_));
        co_await editing;
    });
}

void ContactPaletteList::paste() {
    const std::optional<ContactPalette> pasted = ContactPalette::split(TextClipboard::read().value_or(QString())).palette;
    if (!pasted) {
        NotificationBar::show(this, QStringLiteral("Nothing to paste: copy a palette from a post first."));
        return;
    }
    startOwnedTask(this, QStringLiteral("palette list"), [this, palette = *pasted]() -> QCoro::Task<> {
        // A pasted line never carries an id, so it is always kept as a new palette.
        auto keeping = guarded(this, palettes_.keep(palette.copyWith({.id = QString()})));
        const ContactPalette kept = co_await keeping;
        NotificationBar::show(this, kept.name + QStringLiteral(" is your palette now."));
    });
}

QCoro::Task<std::optional<ContactPalette>> showContactPalettes(const QWidget* context, bool pick) {
    auto showing = showContactPalettes(context, pick, ContactPalettes::instance());
    co_return co_await showing;
}

QCoro::Task<std::optional<ContactPalette>> showContactPalettes(const QWidget* context, bool pick,
                                                              ContactPalettes& palettes) {
    QPointer<const QWidget> caller(context);
    auto loading = palettes.load();
    co_await loading;
    auto refreshing = palettes.refresh();
    co_await refreshing;
    if (!caller) co_return std::nullopt;
    auto showing = veltoSheet<ContactPalette>(
        context, [pick, &palettes](QWidget* parent) -> QWidget* { return new ContactPaletteList(pick, palettes, parent); },
        VeltoSheetOptions{.dragHandle = true, .scrollable = true});
    co_return co_await showing;
}

}  // namespace velto
