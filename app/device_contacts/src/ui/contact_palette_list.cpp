/*
 * Fills the palette sheet with one row per stored palette and turns taps, deletes, new palettes
 * and pastes into store calls. The actions don't touch the rows: each runs as an owned task, and
 * the store's changed signal leads to redraw, which matches the rows to the store again. The list
 * draws itself as soon as it is built, so showContactPalettes loads and refreshes the store before
 * it opens the sheet. In pick mode a tap skips the store and closes the sheet with the palette.
 * Screen readers meet each row through PaletteRowAccessible, whose factory is installed when the
 * first row is built.
 */
#include "device_contacts/src/ui/contact_palette_list.h"

#include "device_contacts/src/contact_palettes.h"
#include "device_contacts/src/ui/contact_palette_editor.h"
#include "device_contacts/src/ui/contact_palette_views.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_link_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int stripDot = 16;

// A palette's row: the whole row takes the tap and is one focus stop that Space and Return tap.
// Its radio only shows whether the palette is in use; a screen reader meets the row as that
// radio button, named by the palette.
class PaletteRow : public TapBand {
public:
    PaletteRow(QString name, std::function<void()> tap, QWidget* parent) : TapBand(std::move(tap), parent), name_(std::move(name)) {}
    const QString& name() const { return name_; }
    // The radio is set only after the row is built, so until then a row reads as not in use.
    bool inUse() const { return radio && radio->isChecked(); }
    // Set by paletteRow and owned by the row as its child widget.
    QRadioButton* radio = nullptr;

private:
    QString name_;
};

class PaletteRowAccessible : public QAccessibleWidget {
public:
    explicit PaletteRowAccessible(PaletteRow* row) : QAccessibleWidget(row, QAccessible::RadioButton) {}
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? row()->name() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        // The base gives the usual flags, such as focus; the mark is read from the radio on each
        // call, so it can't lag behind redraw.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = row()->inUse();
        return state;
    }
    // The name, the dots and the radio are the row itself; the delete button stays its own.
    int childCount() const override { return int(buttons().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto shown = buttons();
        return index >= 0 && index < int(shown.size()) ? shown[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto shown = buttons();
        // Comparing pointers works because Qt caches one accessible interface per object, so the
        // same button gives the same pointer on every query.
        const auto it = std::find(shown.begin(), shown.end(), child);
        return it == shown.end() ? -1 : int(it - shown.begin());
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // The press goes through the row's own key handling, so a screen reader's tap takes the
        // same path as the Space key. sendEvent delivers before it returns, which is why an event
        // on the stack will do.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }

private:
    PaletteRow* row() const { return static_cast<PaletteRow*>(widget()); }
    std::vector<QAccessibleInterface*> buttons() const {
        std::vector<QAccessibleInterface*> shown;
        // Direct push buttons only: a built-in palette's row has none, an own palette's row has
        // its delete button. The radio is a QRadioButton and so is not found here.
        for (auto* button : widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button)) shown.push_back(face);
        return shown;
    }
};

// Qt offers the factory objects of every kind, and null leaves the others to the next factory. The
// cast is dynamic_cast because PaletteRow has no Q_OBJECT of its own, so Qt's meta-object can't
// tell it from a plain TapBand.
QAccessibleInterface* paletteRowFactory(const QString&, QObject* object) {
    if (auto* row = dynamic_cast<PaletteRow*>(object)) return new PaletteRowAccessible(row);
    return nullptr;
}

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
    // The first drawing doesn't wait for a signal, so the store has to be loaded by now.
    redraw();
}

// A palette's row is kept while the palette reads the same; a change of the palette in use
// only moves the mark, so the focus stays where it was.
void ContactPaletteList::redraw() {
    // The lambdas below hold this by reference, so they count on being run before redraw returns.
    const QString inUse = palettes_.current().id;
    const QList<ContactPalette> all = palettes_.all();
    rows_->setItems(
        std::vector<ContactPalette>(all.begin(), all.end()),
        [](const ContactPalette& palette) {
            // The key decides whether a row is kept or rebuilt. An own palette with id p1 gives
            // p1, then 0, then its JSON text, each on a line of its own. An edit that alters the
            // JSON has to rebuild the row, because the row's tap and delete handlers hold a copy
            // of the palette and would go on using the old one.
            return palette.id + QLatin1Char('\n') + QString::number(palette.builtIn) + QLatin1Char('\n') + palette.toJsonText();
        },
        [this, &inUse](const ContactPalette& palette) { return paletteRow(palette, palette.id == inUse); },
        [&inUse](QWidget* row, const ContactPalette& palette) {
            auto* radio = row->findChild<QRadioButton*>();
            // When the mark moves from one palette to another, just those two rows get past this
            // check; the others cause no repaint and no announcement.
            if (!radio || radio->isChecked() == (palette.id == inUse)) return;
            // Qt makes radio buttons exclusive among those under one parent. Each radio here is
            // alone in its row, so it can be unchecked directly, and checking one doesn't clear
            // the rest: each row's mark has to be set here.
            radio->setChecked(palette.id == inUse);
            if (QAccessible::isActive()) {
                QAccessible::State changed;
                // This bit says that the checked state changed, not what it became, so it is true
                // for an uncheck too. The reader then asks state() for the value, so the radio
                // must be set before the event goes out.
                changed.checked = true;
                QAccessibleStateChangeEvent event(row, changed);
                QAccessible::updateAccessibility(&event);
            }
        });
}

QWidget* ContactPaletteList::paletteRow(const ContactPalette& palette, bool inUse) {
    const Theme& theme = Theme::of(this);
    static const bool factoryInstalled = (QAccessible::installFactory(paletteRowFactory), true);
    (void)factoryInstalled;
    // The handler keeps its own copy of the palette, so it doesn't depend on the list that redraw
    // read from the store.
    auto* row = new PaletteRow(palette.name, [this, palette] { tap(palette); }, rows_);
    row->setAccessibleName(palette.name);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.m);
    auto* radio = new QRadioButton(row);
    radio->setChecked(inUse);
    // Clicks on it reach the row, and the row is the focus stop.
    radio->setAttribute(Qt::WA_TransparentForMouseEvents);
    radio->setFocusPolicy(Qt::NoFocus);
    row->radio = radio;
    line->addWidget(radio, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xs);
    auto* name = new QLabel(palette.name, row);
    // Without this QLabel guesses the format, and a name that holds markup would be rendered
    // instead of shown as typed.
    name->setTextFormat(Qt::PlainText);
    theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(name);
    texts->addWidget(name);
    texts->addWidget(new ContactPaletteStrip(palette, stripDot, row));
    line->addLayout(texts, 1);
    // Built-in palettes get no delete button, so remove is never reached for them. The button must
    // stay a direct child of the row, or PaletteRowAccessible no longer finds it.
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
        // The result travels as a QVariant, which is why the header declares ContactPalette as a
        // metatype. The palette in use stays as it was.
        Navigator::close(this, QVariant::fromValue(palette));
        return;
    }
    // The task can outlive this call and the palette it refers to, so it takes a copy of the id.
    const QString id = palette.id;
    startOwnedTask(this, QStringLiteral("palette list"), [this, id]() -> QCoro::Task<> {
        auto using_ = guarded(this, palettes_.use(id));
        co_await using_;
    });
}

void ContactPaletteList::remove(const ContactPalette& palette) {
    // The palette is captured by value because the reference points into the click handler of the
    // very row that goes away once the palette is deleted. The row isn't removed here; redraw does
    // that when the store reports the change.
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
    // The new palette starts with one colour, the first of the palette in use: red, blue and green
    // there give just red here. If that palette has no colours, the new one starts with none.
    // Nothing is stored until the editor saves.
    if (!inUse.colours.isEmpty()) blank.colours = {inUse.colours.first()};
    startOwnedTask(this, QStringLiteral("palette list"), [this, blank]() -> QCoro::Task<> {
        auto editing = guarded(this, ContactPaletteEditor::open(this, blank, palettes_));
        co_await editing;
    });
}

void ContactPaletteList::paste() {
    // Text in which split finds no palette ends in the notice below, before any task starts.
    const std::optional<ContactPalette> pasted = ContactPalette::split(TextClipboard::read().value_or(QString())).palette;
    if (!pasted) {
        NotificationBar::show(this, QStringLiteral("Nothing to paste: copy a palette from a post first."));
        return;
    }
    startOwnedTask(this, QStringLiteral("palette list"), [this, palette = *pasted]() -> QCoro::Task<> {
        // A pasted line never carries an id, so it is always kept as a new palette.
        auto keeping = guarded(this, palettes_.keep(palette.copyWith({.id = QString()})));
        const ContactPalette kept = co_await keeping;
        // Shown once the store has finished, and named from the palette it gave back, not from the
        // pasted one.
        NotificationBar::show(this, kept.name + QStringLiteral(" is your palette now."));
    });
}

QCoro::Task<std::optional<ContactPalette>> showContactPalettes(const QWidget* context, bool pick) {
    auto showing = showContactPalettes(context, pick, ContactPalettes::instance());
    co_return co_await showing;
}

QCoro::Task<std::optional<ContactPalette>> showContactPalettes(const QWidget* context, bool pick,
                                                              ContactPalettes& palettes) {
    // The calling widget may be destroyed during the two waits below. The pointer then turns null,
    // and the sheet is not opened on a dead widget.
    QPointer<const QWidget> caller(context);
    auto loading = palettes.load();
    co_await loading;
    auto refreshing = palettes.refresh();
    co_await refreshing;
    if (!caller) co_return std::nullopt;
    // The sheet's content holds the store by reference, so a store passed in must outlive the
    // sheet.
    auto showing = veltoSheet<ContactPalette>(
        context, [pick, &palettes](QWidget* parent) -> QWidget* { return new ContactPaletteList(pick, palettes, parent); },
        VeltoSheetOptions{.dragHandle = true, .scrollable = true});
    co_return co_await showing;
}

}  // namespace velto
