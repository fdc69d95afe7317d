/*
 * Edits a palette as a page of rows, each with a swatch, a name and a handle. The palette it was
 * opened with stays as it was: the rows and the name field hold the edits, and a new palette is
 * gathered from them on saving or sharing. Two flags, one for unsaved changes and one for a save
 * under way, together decide whether back, Escape or closing the window may leave at once or must
 * ask first. Colours are picked in a separate sheet that is awaited, so code after such a wait
 * looks at the rows afresh.
 */
#include "device_contacts/src/ui/contact_palette_editor.h"

#include "device_contacts/src/contact_palettes.h"
#include "device_contacts/src/ui/contact_brightness.h"
#include "device_contacts/src/ui/contact_colour_picker.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double rowSwatch = 36;

// Keeps at most `max` user-perceived characters; a longer edit is refused.
InputFormatter characterLimit(int max) {
    return [max](const TextValue& old, const TextValue& proposed) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, proposed.text);
        int count = 0;
        while (finder.toNextBoundary() != -1) ++count;
        return count <= max ? proposed : old;
    };
}

QPushButton* iconButton(const QString& icon, const QString& tip, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    const int size = theme.metrics.spacing.xl;
    button->setIcon(VeltoIcons::pixmap(icon, size, theme.mutedText()));
    button->setIconSize(QSize(size, size));
    button->setAccessibleName(tip);
    Tooltip::attach(button, tip);
    return button;
}

}  // namespace

ContactPaletteEditorRow::ContactPaletteEditorRow(int key, const PaletteColour& colour, QWidget* parent)
    : QWidget(parent), key_(key), colour_(colour.colour) {
    const Theme& theme = Theme::of(parent);
    line_ = flushRow(this, theme.metrics.spacing.s);
    nameText_ = new TextController(colour.name, this);
    nameText_->setFormatters({characterLimit(ContactPaletteEditor::maxColourNameLength)});
    name_ = new TextField(nameText_, {.hint = QStringLiteral("Colour name")}, this);
    name_->input()->setAccessibleName(QStringLiteral("Colour name"));
    // Connected after the starting name is set, so building a row doesn't report an edit.
    connect(nameText_, &TextController::changed, this, &ContactPaletteEditorRow::edited);
    remove_ = iconButton(QStringLiteral("remove_circle_outline"), QStringLiteral("Remove"), this);
    connect(remove_, &QPushButton::clicked, this, &ContactPaletteEditorRow::removeTapped);
    auto* handle = new QLabel(this);
    handle->setPixmap(VeltoIcons::pixmap(QStringLiteral("drag_handle"), theme.metrics.spacing.xl, theme.mutedText()));
    handle->setCursor(Qt::OpenHandCursor);
    handle->setAccessibleName(QStringLiteral("Drag to reorder"));
    Tooltip::attach(handle, QStringLiteral("Drag to reorder"));
    handle_ = handle;
    line_->addWidget(name_, 1);
    line_->addWidget(remove_);
    line_->addWidget(handle_);
    // Comes last because setColour puts the first swatch at index 0, before the widgets already in
    // the line, and restyles the name field, which must exist.
    setColour(colour_);
}

// Builds a new swatch for each colour rather than altering the old one. It leaves reporting the
// change to the caller.
void ContactPaletteEditorRow::setColour(const ContactColour& colour) {
    colour_ = colour;
    VeltoColourSwatch::Look look;
    look.label = QStringLiteral("Change");
    look.colour = colour.fill;
    look.ring = colour.outline;
    look.size = rowSwatch;
    look.onTap = [this] { emit swatchTapped(); };
    auto* swatch = new VeltoColourSwatch(look, this);
    Tooltip::attach(swatch, QStringLiteral("Change"));
    if (swatch_) {
        // replaceWidget hands back the old layout item but leaves the old widget alive, so the two
        // are deleted separately.
        delete line_->replaceWidget(swatch_, swatch);
        delete swatch_;
    } else {
        line_->insertWidget(0, swatch);
    }
    swatch_ = swatch;
    restyleName();
}

QString ContactPaletteEditorRow::typedName() const { return nameText_->text(); }

// Shows the name as a contact's name would look, bold and in the ink that suits the present
// brightness.
void ContactPaletteEditorRow::restyleName() {
    QFont bold = name_->input()->font();
    bold.setBold(true);
    name_->input()->setFont(bold);
    QPalette ink = name_->input()->palette();
    ink.setColor(QPalette::Text, colour_.ink(brightnessOf(this)));
    name_->input()->setPalette(ink);
}

// The palettes store is kept by reference and must outlive the page. Filling in the name and the
// rows here doesn't count as a change, so an untouched page can be left without a question.
ContactPaletteEditor::ContactPaletteEditor(ContactPalette palette, ContactPalettes& palettes, QWidget* parent)
    : PageFrame({}, parent), palette_(std::move(palette)), palettes_(palettes) {
    const Theme& theme = Theme::of(parent);
    setReadableWidth(true);
    AppBarParts bar{.title = QStringLiteral("Edit palette"), .backOverride = [this] { leave(); }};
    // The action is there only if a share hook was set when the page was built.
    if (VeltoDeviceContacts::hooks.onSharePalette)
        bar.actions.push_back(new BarAction(QStringLiteral("campaign"), QStringLiteral("Share palette"), [this] { share(); }));
    setTitleBar(new VeltoAppBar(bar, this));

    bodyLayout()->setSpacing(theme.metrics.spacing.m);
    nameText_ = new TextController(palette_.name, this);
    nameText_->setFormatters({characterLimit(maxNameLength)});
    name_ = new TextField(nameText_, {.label = QStringLiteral("Palette name"), .maxLength = maxNameLength}, body());
    name_->input()->setAccessibleName(QStringLiteral("Palette name"));
    connect(nameText_, &TextController::changed, this, [this] { setChanged(true); });
    bodyLayout()->addWidget(name_);

    auto* help = new QLabel(QStringLiteral("Tap a colour to change it, drag to reorder. Each is a light fill (pictures, "
                                           "bubbles) and a dark outline (names)."),
                            body());
    help->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(help);
    bodyLayout()->addWidget(help);

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(theme.metrics.spacing.s);
    bodyLayout()->addLayout(rowsLayout_);
    for (const PaletteColour& colour : palette_.colours) addRow(colour);
    bodyLayout()->addStretch();

    addAction(buildButtons(theme));
    // Has to follow buildButtons, as it uses the buttons made there.
    refreshButtons();

    askBeforeLeaving();
}

// The buttons stack, full width, under the list.
QWidget* ContactPaletteEditor::buildButtons(const Theme& theme) {
    auto* buttons = new QWidget(this);
    QVBoxLayout* stack = flushColumn(buttons, theme.metrics.spacing.s);
    add_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add a colour"), QStringLiteral("add"), buttons);
    connect(add_, &QPushButton::clicked, this, [this] { addColour(); });
    stack->addWidget(add_);
    // Save is offered only for a palette already among the member's own. For others save_ stays
    // null and "Save as new" becomes the filled, main button.
    const bool own = isOwnSaved();
    if (own) {
        save_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Save"), QStringLiteral("save"), buttons);
        connect(save_, &QPushButton::clicked, this, [this] { save(false); });
        stack->addWidget(save_);
    }
    saveAsNew_ = new VeltoButton(own ? VeltoButton::Kind::outlined : VeltoButton::Kind::filled,
                                 QStringLiteral("Save as new"), QStringLiteral("library_add"), buttons);
    connect(saveAsNew_, &QPushButton::clicked, this, [this] { save(true); });
    stack->addWidget(saveAsNew_);
    return buttons;
}

void ContactPaletteEditor::askBeforeLeaving() {
    // The frame's own back keys go back only when nothing is unsaved; then they ask instead.
    // Escape leaves the same way.
    const auto askIfRefused = [this] {
        if (changed_ && !saving_ && isCurrentPage()) leave();
    };
    // Runs before the Escape shortcut is created, which would otherwise be found as a direct child
    // too and get a second handler.
    for (QShortcut* back : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        connect(back, &QShortcut::activated, this, askIfRefused);
        // Qt sends this signal instead of activated when several enabled shortcuts share the key;
        // without it such a press would ask nothing.
        connect(back, &QShortcut::activatedAmbiguously, this, askIfRefused);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (isCurrentPage()) leave();
    });
}

ContactPaletteEditor::~ContactPaletteEditor() = default;

void ContactPaletteEditor::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    // The filter goes in on show because the page's window is known for certain only then. Showing
    // the page again adds no second filter, since Qt just moves an installed one to the front.
    window()->installEventFilter(this);
}

// False as well when there is no navigator or no route, so a page outside navigation never asks.
bool ContactPaletteEditor::isCurrentPage() const {
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    return route && route->isCurrent();
}

QCoro::Task<> ContactPaletteEditor::open(const QWidget* context, ContactPalette palette) {
    return open(context, std::move(palette), ContactPalettes::instance());
}

// Without a navigator around the context it completes at once and shows nothing. The store is
// captured by reference and must last as long as the page.
QCoro::Task<> ContactPaletteEditor::open(const QWidget* context, ContactPalette palette, ContactPalettes& palettes) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto route = PageRoute::of([palette, &palettes] {
        return RouteRegistry::wrap([&](QWidget* parent) { return new ContactPaletteEditor(palette, palettes, parent); });
    });
    auto pushing = navigator->push(std::move(route));
    co_await pushing;
}

HslColour ContactPaletteEditor::suggestedHsl(int rows) {
    // Steps the hue by 47 degrees per row so neighbours differ clearly: 0 rows give 200, 1 gives
    // 247, 3 give 341, and 4 give 388, which wraps to 28. As 47 and 360 share no factor, a hue
    // comes back only after 360 rows.
    return {.hue = double((rows * 47 + 200) % 360), .saturation = 0.95, .lightness = 0.62, .alpha = 1};
}

// Reads the rows in their present order. Names are trimmed and blank ones replaced, so no palette
// or colour leaves here without a name. The id is kept, and builtIn is cleared even if the palette
// opened was built in.
ContactPalette ContactPaletteEditor::edited() const {
    ContactPalette palette;
    palette.id = palette_.id;
    const QString name = nameText_->text().trimmed();
    palette.name = name.isEmpty() ? QStringLiteral("My palette") : name;
    for (const ContactPaletteEditorRow* row : rows_) {
        const QString colourName = row->typedName().trimmed();
        palette.colours.append({colourName.isEmpty() ? QStringLiteral("Colour") : colourName, row->colour()});
    }
    palette.builtIn = false;
    return palette;
}

QPushButton* ContactPaletteEditor::addButton() const { return add_; }
QPushButton* ContactPaletteEditor::saveButton() const { return save_; }
QPushButton* ContactPaletteEditor::saveAsNewButton() const { return saveAsNew_; }

bool ContactPaletteEditor::isOwnSaved() const {
    if (palette_.builtIn) return false;
    for (const ContactPalette& own : palettes_.own())
        if (own.id == palette_.id) return true;
    return false;
}

// Doesn't mark the page as changed or refresh the buttons, since the constructor uses it too;
// callers adding a colour do that themselves. Keys only count up, so the key of a removed row is
// never given to another.
ContactPaletteEditorRow* ContactPaletteEditor::addRow(const PaletteColour& colour) {
    auto* row = new ContactPaletteEditorRow(nextRowKey_++, colour, body());
    connect(row, &ContactPaletteEditorRow::edited, this, [this] { setChanged(true); });
    connect(row, &ContactPaletteEditorRow::removeTapped, this, [this, row] { removeRow(row); });
    connect(row, &ContactPaletteEditorRow::swatchTapped, this, [this, row] { changeColour(row); });
    // These two filters are what bring Alt+arrow in the name field and dragging by the handle to
    // eventFilter.
    row->nameField()->input()->installEventFilter(this);
    row->handle()->installEventFilter(this);
    rowsLayout_->addWidget(row);
    rows_.append(row);
    return row;
}

void ContactPaletteEditor::removeRow(ContactPaletteEditorRow* row) {
    rows_.removeOne(row);
    rowsLayout_->removeWidget(row);
    // Ends a drag of this row, which would otherwise go on through a pointer to a deleted widget.
    if (dragged_ == row) dragged_ = nullptr;
    // Deferred because the signal that led here comes from the row's own button.
    row->deleteLater();
    setChanged(true);
    refreshButtons();
}

// The target is the row's index after the move: in A, B, C, D, moving 0 to 2 gives B, C, A, D.
// List and layout are changed alike, as the rest of the class relies on their order matching. An
// index out of range or an unchanged place returns early and doesn't mark the page as changed.
void ContactPaletteEditor::moveRow(int from, int to) {
    if (from < 0 || from >= rows_.size() || to < 0 || to >= rows_.size() || from == to) return;
    ContactPaletteEditorRow* row = rows_.takeAt(from);
    rows_.insert(to, row);
    rowsLayout_->removeWidget(row);
    rowsLayout_->insertWidget(to, row);
    setChanged(true);
}

// Serves three kinds of watched object: the window for closing, the name fields for keys, and the
// handles for dragging.
bool ContactPaletteEditor::eventFilter(QObject* watched, QEvent* event) {
    const auto rowOf = [this](QObject* child) -> ContactPaletteEditorRow* {
        for (ContactPaletteEditorRow* row : rows_)
            if (row->isAncestorOf(qobject_cast<QWidget*>(child))) return row;
        return nullptr;
    };
    // Closing the window with unsaved changes asks first, as back does.
    if (event->type() == QEvent::Close && watched == window() && changed_ && !saving_ && isCurrentPage()) {
        // Returning true stops the event from going further, while ignore is what tells Qt to keep
        // the window open.
        event->ignore();
        leave();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up, down = key->key() == Qt::Key_Down;
        if ((up || down) && key->modifiers() == Qt::AltModifier) {
            if (ContactPaletteEditorRow* row = rowOf(watched)) {
                const int at = int(rows_.indexOf(row));
                // At either end the index falls outside the list and moveRow does nothing; the key
                // is consumed all the same.
                moveRow(at, up ? at - 1 : at + 1);
                row->nameField()->input()->setFocus();
                return true;
            }
        }
    }
    // A drag starts only from a row's handle; the row goes where the pointer is.
    if (event->type() == QEvent::MouseButtonPress) {
        if (ContactPaletteEditorRow* row = rowOf(watched); row && watched == row->handle()) dragged_ = row;
    } else if (event->type() == QEvent::MouseMove && dragged_ && watched == dragged_->handle()) {
        // Row geometries are relative to the body, so the pointer is brought into the same
        // coordinates.
        const QPoint at = body()->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // Takes the first row whose bottom lies below the pointer. With bottoms at 39, 87 and 135,
        // y = 60 gives row 1, anything above the list gives row 0, and y = 300 keeps this default,
        // the last row.
        int target = int(rows_.size()) - 1;
        for (int i = 0; i < rows_.size(); ++i)
            if (at.y() < rows_[i]->geometry().bottom()) {
                target = i;
                break;
            }
        moveRow(int(rows_.indexOf(dragged_)), target);
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        dragged_ = nullptr;
    }
    return PageFrame::eventFilter(watched, event);
}

void ContactPaletteEditor::setChanged(bool changed) {
    changed_ = changed;
    // The route must be told each time either flag changes. It refuses back only for unsaved
    // changes with no save running. Outside a navigator just the flag is kept.
    if (Route* route = Navigator::of(this) ? Navigator::of(this)->routeOf(this) : nullptr)
        route->setRefusesBack(changed_ && !saving_);
}

void ContactPaletteEditor::refreshButtons() {
    const bool full = rows_.size() >= ContactPalette::maxColours;
    add_->setEnabled(!full);
    add_->setText(full ? QStringLiteral("At most 24 colours") : QStringLiteral("Add a colour"));
    add_->setAccessibleName(add_->text());
    // Null when the palette isn't one of the member's own.
    if (save_) save_->setEnabled(!saving_);
    saveAsNew_->setEnabled(!saving_);
}

void ContactPaletteEditor::changeColour(ContactPaletteEditorRow* row) {
    // The task keeps the key and not the row pointer, because the row can be removed and deleted
    // while the picker is open.
    const int key = row->key();
    startOwnedTask(this, QStringLiteral("palette editor"), [this, key, colour = row->colour()]() -> QCoro::Task<> {
        auto picking = guarded(this, showContactColourPicker(this, colour, QStringLiteral("Change colour")));
        const std::optional<ContactColour> picked = co_await picking;
        if (!picked) co_return;
        // The row may have gone while the picker was open.
        for (ContactPaletteEditorRow* shown : rows_)
            if (shown->key() == key) {
                shown->setColour(*picked);
                setChanged(true);
            }
    });
}

void ContactPaletteEditor::addColour() {
    // Counted before the picker opens and used for both hue and name: with 3 rows the picker
    // starts at hue 341 and the new row is called "Colour 4".
    const int rows = int(rows_.size());
    const ContactColour start = ContactColour::suggest(contactRgb(suggestedHsl(rows)));
    startOwnedTask(this, QStringLiteral("palette editor"), [this, rows, start]() -> QCoro::Task<> {
        auto picking = guarded(this, showContactColourPicker(this, start, QStringLiteral("Add a colour")));
        const std::optional<ContactColour> picked = co_await picking;
        if (!picked) co_return;
        setChanged(true);
        // Checked again after the wait, since the number of rows may no longer be the one the
        // button was enabled for.
        if (rows_.size() >= ContactPalette::maxColours) co_return;
        // The page is already visible, so a row added now has to be shown explicitly.
        addRow({QStringLiteral("Colour %1").arg(rows + 1), *picked})->show();
        refreshButtons();
    });
}

void ContactPaletteEditor::save(bool asNew) {
    if (saving_) return;
    if (rows_.isEmpty()) {
        NotificationBar::show(this, QStringLiteral("Add a colour first."));
        return;
    }
    saving_ = true;
    // The value stays the same, but with saving_ now set this lifts the route's refusal, so back
    // works while the save runs.
    setChanged(changed_);
    refreshButtons();
    // Gathered once, before the task starts; what is typed after this is not part of the save.
    ContactPalette palette = edited();
    // An empty id separates the copy from the palette that was opened, which Save would keep under
    // its own id.
    if (asNew) palette = palette.copyWith({.id = QString()});
    startOwnedTask(this, QStringLiteral("palette editor"), [this, palette]() -> QCoro::Task<> {
        auto keeping = guarded(this, palettes_.keep(palette));
        const ContactPalette kept = co_await keeping;
        changed_ = false;
        const QString name = kept.name;
        // The page may already be closed (back once the save started): then it shows nothing.
        const QWidget* navigator = Navigator::of(this);
        if (!Navigator::close(this)) co_return;
        NotificationBar::show(navigator, name + QStringLiteral(" saved, and in use."));
    });
}

// Shares the rows as they stand, unsaved edits included, and leaves the unsaved mark untouched. An
// empty palette is not shared.
void ContactPaletteEditor::share() {
    if (!VeltoDeviceContacts::hooks.onSharePalette || rows_.isEmpty()) return;
    const ContactPalette palette = edited();
    startOwnedTask(this, QStringLiteral("palette editor"), [this, palette]() -> QCoro::Task<> {
        auto sharing = guarded(this, VeltoDeviceContacts::hooks.onSharePalette(this, palette));
        co_await sharing;
    });
}

// The common way out for the title bar's back, the back keys, Escape and closing the window. While
// a save runs it closes without asking, as those changes are already on their way.
void ContactPaletteEditor::leave() {
    if (!changed_ || saving_) {
        Navigator::close(this);
        return;
    }
    startOwnedTask(this, QStringLiteral("palette editor"), [this]() -> QCoro::Task<> {
        auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Discard your changes?"),
                                                 {.words = QStringLiteral("This palette is not saved."),
                                                  .cancelLabel = QStringLiteral("Keep editing"),
                                                  .confirmLabel = QStringLiteral("Discard"),
                                                  .destructive = true}));
        const bool discard = co_await asking;
        if (!discard) co_return;
        // Cleared before closing, so the route no longer refuses back and a window close doesn't
        // ask a second time.
        setChanged(false);
        Navigator::close(this);
    });
}

}  // namespace velto
