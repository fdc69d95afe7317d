/*
 * Builds the widgets in which a note's blocks are shown and edited, and writes the member's input
 * into the Edit records behind them. viewFor finds a record's widget in views_ or has make choose
 * a builder by the record's type; the builders report edits through page_.changed(). A list is
 * redrawn from its record by refill and fillList, often one turn of the event loop later, because
 * the widget that asked may be inside its own signal. The widgets keep raw pointers to records and
 * their text controllers, so a record has to outlive its view, which retire and clear see to.
 */
#include "notes/src/ui/note_block_views.h"

#include "chat_ui/src/lines/velto_trackpad_switch.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/note_page_image.h"
#include "notes/src/ui/sheet_editor.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Calls `changed` when the controller's text changes; moving the caret alone is no change.
void onTextChange(TextController& controller, QObject* context, std::function<void()> changed) {
    // `last` starts as the text at the moment of connecting, so only later differences are
    // reported. The connection ends with `context`, normally the field, while the controller lives
    // on in its record.
    QObject::connect(&controller, &TextController::changed, context,
                     [&controller, last = controller.text(), changed = std::move(changed)]() mutable {
                         if (controller.text() == last) return;
                         last = controller.text();
                         changed();
                     });
}

QLineEdit* lineField(TextController& controller, const QString& hint, bool readOnly, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    // The placeholder disappears once there is text, so the hint is also set as the name that
    // screen readers use.
    field->setAccessibleName(hint);
    field->setReadOnly(readOnly);
    controller.bind(field);
    return field;
}

QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(VeltoIcons::pixmap(icon, 20, Theme::of(parent).mutedText()));
    button->setToolTip(tip);
    // The button has no text, so its tip doubles as its accessible name.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

// A flat button of an icon and its words.
QToolButton* textButton(const QString& icon, const QString& label, QWidget* parent) {
    auto* button = new QToolButton(parent);
    const Theme& theme = Theme::of(parent);
    button->setIcon(VeltoIcons::pixmap(icon, 20, theme.scheme.primary));
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // The palette colours the words alone; the icon got the same colour when its pixmap was made.
    QPalette ink = button->palette();
    ink.setColor(QPalette::ButtonText, theme.scheme.primary);
    button->setPalette(ink);
    return button;
}

// The full-screen text: typing and pasting stop at the note's length, and a paste cut to fit
// says so.
class PlainNoteField : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // How many characters still fit. Selected text counts as free because the input replaces it:
    // 10 characters below the limit with 30 selected leave room for 40. The result is negative
    // when the text is already past the limit.
    qsizetype room() const {
        const QTextCursor caret = textCursor();
        return NoteEditorPage::maxPlainLength - (toPlainText().size() - (caret.selectionEnd() - caret.selectionStart()));
    }
    void insertFromMimeData(const QMimeData* source) override {
        const QString text = source->text();
        if (text.size() <= room()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        // The clamp to 0 is needed because left() with a negative count returns the whole string,
        // which would let the full paste through.
        insertPlainText(text.left(std::max<qsizetype>(0, room())));
        NotificationBar::show(this, QStringLiteral("A note holds at most 500,000 characters: the rest was left out."));
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Only printable input is held back, so Backspace, the arrows and shortcuts keep working
        // in a full note. The whole event is dropped when its text does not fit.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && room() < event->text().size()) return;
        QPlainTextEdit::keyPressEvent(event);
    }
};


QWidget* card(QWidget* content, QWidget* parent) {
    const int inset = Theme::of(parent).metrics.spacing.m;
    return new SectionCard(content, QMargins(inset, inset, inset, inset), parent);
}

}  // namespace

NoteBlockViews::NoteBlockViews(NoteEditorPage& page, NoteFiles& files, VeltoTextHistory& history, QWidget* column)
    : page_(page), files_(files), history_(history), column_(column) {}

// `plain` counts only while the view is being made: a view that exists is returned as it is, so a
// text that switches between full-screen and block needs drop first. A view deleted from outside
// reads as null through its QPointer and is made again.
QWidget* NoteBlockViews::viewFor(Edit* edit, bool plain) {
    QWidget* view = viewOf(edit);
    if (!view) views_.insert(edit, view = make(edit, plain));
    return view;
}

// Deletes at once instead of at the next turn, so the records may be freed right after this
// returns. For the same reason it must not be called from a signal of one of these views. Entries
// whose widget is already gone hold null, which delete accepts.
void NoteBlockViews::clear() {
    for (const QPointer<QWidget>& view : std::as_const(views_)) delete view.data();
    views_.clear();
}

void NoteBlockViews::retire(std::unique_ptr<Edit> edit) {
    // With the entry taken out first, a refill or focusLater still queued for this list looks its
    // address up, finds no view and stops before it reads the record.
    QWidget* view = views_.take(edit.get());
    // Without a view no field uses the record, and `edit` frees it on return.
    if (!view) return;
    view->hide();
    // The view may be inside its own signal (a button of a list): it goes at the next turn of
    // the loop, and its fields use the record's controllers until then, so the record goes
    // with it.
    QObject::connect(view, &QObject::destroyed, [held = std::shared_ptr<Edit>(std::move(edit))] {});
    // The empty slot above exists for what it captures: the record is released together with the
    // connection, when the view is destroyed.
    view->deleteLater();
}

// The entry goes at once and the widget at the next turn, so viewFor can make the new view
// straight away while the hidden old one waits for its deletion. The record has to stay alive
// until then.
void NoteBlockViews::drop(const Edit* edit) {
    if (QWidget* view = views_.take(edit)) {
        view->hide();
        view->deleteLater();
    }
}

// The last line takes whatever is left for an EditDoc without checking. A new kind of Edit needs
// its own branch above it, or it would be read as a document.
QWidget* NoteBlockViews::make(Edit* edit, bool plain) {
    if (auto* words = dynamic_cast<EditWords*>(edit)) return plain ? plainView(words) : wordsView(words);
    if (auto* list = dynamic_cast<EditList*>(edit)) return listView(list);
    if (auto* sheet = dynamic_cast<EditSheet*>(edit)) return sheetView(sheet);
    return docView(static_cast<EditDoc*>(edit));
}

QWidget* NoteBlockViews::plainView(EditWords* words) {
    const bool editable = page_.canEdit();
    auto* holder = new QWidget(column_);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new PlainNoteField(holder);
    field->setAccessibleName(QStringLiteral("Note"));
    field->setPlaceholderText(QStringLiteral("Write a note"));
    field->setReadOnly(!editable);
    field->setTabChangesFocus(true);
    Theme::of(&page_).text.titleMedium.applyTo(field);
    PlainTextBinding::bind(&words->text, field);
    onTextChange(words->text, field, [this] { page_.changed(); });
    // Attached right away, where wordsView waits for the focus: this text fills the page, so undo
    // and redo belong to it from the start.
    history_.attach(&words->text);
    layout->addWidget(field, 1);
    // The caret shows only where the member writes, wider while the pad moves it; the pad
    // selects, so the field offers no selection menu of its own then.
    const auto caret = [this, field, editable] {
        field->setCursorWidth(!editable ? 0 : page_.padSwitch().value() ? 4 : 2);
        field->setContextMenuPolicy(page_.padSwitch().value() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    };
    // Sets the look for the pad's present state, since the signal below reports only later
    // switches.
    caret();
    QObject::connect(&page_.padSwitch(), &Listenable::changed, field, caret);
    if (editable) {
        layout->addWidget(new VeltoTrackpadSwitch(
            {.shown = &page_.padSwitch(), .controller = &words->text, .field = field, .onChanged = [this] { page_.changed(); }, .history = &history_},
            holder));
    }
    // The holder is still being built and not yet in its place, so the focus is asked for at the
    // next turn. With the field as context, the call is dropped if the field is deleted before
    // then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return holder;
}

QWidget* NoteBlockViews::titleField(TextController& controller, const QString& hint, QWidget* parent) {
    const bool readOnly = !page_.canEdit();
    // A reader gets no empty title field. Callers must expect nullptr here and leave the title out
    // of their layout.
    if (readOnly && controller.text().trimmed().isEmpty()) return nullptr;
    QLineEdit* title = lineField(controller, hint, readOnly, parent);
    title->setMaxLength(NoteEditorPage::maxTitleLength);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    onTextChange(controller, title, [this] { page_.changed(); });
    return title;
}

QWidget* NoteBlockViews::wordsView(EditWords* words) {
    auto* field = new QPlainTextEdit(column_);
    field->setAccessibleName(QStringLiteral("Text"));
    field->setPlaceholderText(QStringLiteral("Write here"));
    field->setReadOnly(!page_.canEdit());
    field->setTabChangesFocus(true);
    VeltoText::body(&page_).applyTo(field);
    // The field is made as tall as its text below, so it needs no scrolling of its own.
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // From one line, as tall as its lines.
    const auto fit = [field] {
        // A QPlainTextEdit's document gives its height in lines, not pixels, so it is multiplied
        // by the line spacing. Three lines at 20 pixels with a document margin of 4 and a frame of
        // 1 come to 60 + 10 + 2 = 72 pixels. An empty document still gets one line.
        const int lines = std::max(1, int(field->document()->size().height()));
        const int margins = int(field->document()->documentMargin() * 2) + field->frameWidth() * 2;
        field->setFixedHeight(lines * field->fontMetrics().lineSpacing() + margins + 2);
    };
    // The size also changes when a new width wraps the lines differently, so the height follows
    // resizing as well as typing.
    QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, field, fit);
    PlainTextBinding::bind(&words->text, field);
    fit();
    onTextChange(words->text, field, [this] { page_.changed(); });
    // Undo and redo follow the text being typed in.
    QObject::connect(qApp, &QApplication::focusChanged, field, [this, field, words](QWidget*, QWidget* now) {
        // Losing the focus detaches nothing here, so the text stays attached while the member
        // presses a button elsewhere.
        if (now == field) history_.attach(&words->text);
    });
    return field;
}

// Lays out the frame of a list: title, filter chips, caption, rows and actions. Chips, caption and
// rows start empty; fillList finds them again by property, object name or type and fills them, so
// those marks have to match on both sides.
QWidget* NoteBlockViews::listView(EditList* list) {
    const bool readOnly = !page_.canEdit();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* title = titleField(list->title, QStringLiteral("List title (optional)"), content)) layout->addWidget(title);
    const auto relay = [this, list] { refill(list); };
    auto* filters = new QHBoxLayout;
    for (const ListShow show : {ListShow::all, ListShow::open, ListShow::done}) {
        auto* chip = new Chip(QString(), false, content);
        // Marks the chip as a filter and says which one, for fillList to read back.
        chip->setProperty("listShow", int(show));
        KitAccessible::markButton(chip);
        // A filter changes what is shown and not the list's lines, so the list is redrawn without
        // telling the page of a change.
        QObject::connect(chip, &Chip::tapped, &page_, [list, show, relay] {
            list->show = show;
            relay();
        });
        filters->addWidget(chip);
    }
    filters->addStretch(1);
    layout->addLayout(filters);
    auto* caption = new QLabel(content);
    caption->setObjectName(QStringLiteral("listCaption"));
    VeltoText::captionOf(&page_).withColour(Theme::of(&page_).mutedText()).applyTo(caption);
    layout->addWidget(caption);
    // The lines, each a row kept while its line stays, with the gap the column has between rows.
    auto* lines = new KeyedRowList(content);
    lines->setSpacing(layout->spacing());
    layout->addWidget(lines);
    if (!readOnly) {
        auto* actions = new QHBoxLayout;
        QToolButton* more = textButton(QStringLiteral("add"), QStringLiteral("Add a line"), content);
        QObject::connect(more, &QToolButton::clicked, &page_, [this, list, relay] {
            // Lines are held by pointer, so their addresses stay the same when the vector grows.
            // Rows, timers and the "line" property all rely on that address.
            list->lines.push_back(std::make_unique<EditLine>(ListItem{}));
            EditLine* fresh = list->lines.back().get();
            // A new line is unticked and would be hidden under the filter for ticked lines, so
            // that filter gives way to all. The filter for open lines can stay.
            if (list->show == ListShow::done) list->show = ListShow::all;
            relay();
            page_.changed();
            focusLater(list, fresh);
        });
        actions->addWidget(more);
        actions->addStretch(1);
        QToolButton* drop = textButton(QStringLiteral("delete"), QStringLiteral("Remove list"), content);
        QObject::connect(drop, &QToolButton::clicked, &page_, [this, list] {
            startTask(QStringLiteral("note editor: remove list"), guarded(&page_, page_.confirmRemove(list, QStringLiteral("list"))));
        });
        actions->addWidget(drop);
        layout->addLayout(actions);
    }
    QWidget* view = card(content, column_);
    // Called directly and not through refill: viewFor enters the view into views_ only after make
    // returns, so refill would find nothing yet.
    fillList(view, list);
    return view;
}

void NoteBlockViews::refill(EditList* list) {
    if (QWidget* view = viewOf(list)) fillList(view, list);
}

// The line is compared by address and not read, so it does no harm if it was removed in the
// meantime. Fields without the property, such as the title, give 0 and do not match.
void NoteBlockViews::focusLater(EditList* list, EditLine* line) {
    QTimer::singleShot(0, &page_, [this, list, line] {
        if (QWidget* view = viewOf(list))
            for (QLineEdit* field : view->findChildren<QLineEdit*>())
                if (field->property("line").value<quintptr>() == quintptr(line)) field->setFocus();
    });
}

void NoteBlockViews::fillList(QWidget* view, EditList* list) {
    // The counts cover the whole list whatever the filter: five lines with two ticked read "All
    // 5", "Unchecked 3" and "Checked 2".
    const qsizetype ticked = std::count_if(list->lines.begin(), list->lines.end(), [](const auto& line) { return line->done; });
    const qsizetype all = qsizetype(list->lines.size());
    for (Chip* chip : view->findChildren<Chip*>()) {
        const QVariant show = chip->property("listShow");
        if (!show.isValid()) continue;
        const auto which = ListShow(show.toInt());
        const QString label = which == ListShow::all    ? QStringLiteral("All ") + QString::number(all)
                              : which == ListShow::open ? QStringLiteral("Unchecked ") + QString::number(all - ticked)
                                                        : QStringLiteral("Checked ") + QString::number(ticked);
        chip->setLabel(label);
        chip->setSelected(list->show == which);
    }
    std::vector<EditLine*> shown;
    for (const auto& line : list->lines)
        if (list->shows(*line)) shown.push_back(line.get());
    if (auto* caption = view->findChild<QLabel*>(QStringLiteral("listCaption"))) {
        caption->setText(list->show == ListShow::done ? QStringLiteral("Nothing is ticked yet.") : QStringLiteral("All done."));
        // The caption stands in for the rows, so it is seen only when the filter leaves no line to
        // show.
        caption->setVisible(shown.empty());
    }
    auto* rows = view->findChild<KeyedRowList*>();
    if (!rows) return;
    const Theme& theme = Theme::of(&page_);
    // The line's address is the row's key, so a line that stays keeps its row, along with the
    // caret and focus in it. The second callback makes a missing row; the last one brings a row up
    // to date with its line, and is the place where tick and strike are set, since lineRow leaves
    // both alone.
    rows->setItems(
        shown, [](EditLine* line) { return QString::number(quintptr(line)); },
        [this, list](EditLine* line) { return lineRow(list, line); },
        [&theme](QWidget* row, EditLine* line) {
            if (auto* tick = row->findChild<QCheckBox*>()) {
                // Without the blocker setChecked would emit toggled, and a mere redraw would be
                // reported as an edit and queue another refill.
                const QSignalBlocker quiet(tick);
                tick->setChecked(line->done);
            }
            if (auto* words = row->findChild<QLineEdit*>()) {
                QFont struck = words->font();
                struck.setStrikeOut(line->done);
                words->setFont(struck);
                if (line->done) {
                    QPalette muted = words->palette();
                    muted.setColor(QPalette::Text, theme.mutedText());
                    words->setPalette(muted);
                } else {
                    // An empty palette takes back the muted colour, so an unticked line has the
                    // inherited colours again.
                    words->setPalette(QPalette());
                }
            }
        });
    rows->setVisible(!shown.empty());
}

// Makes the row of one line and connects it to the record. The handlers hold `list` and `line` as
// raw pointers and have the page as context, so both records must live as long as the row can
// still send signals.
QWidget* NoteBlockViews::lineRow(EditList* list, EditLine* line) {
    const bool readOnly = !page_.canEdit();
    const auto relay = [this, list] { refill(list); };
    auto* row = new QWidget;
    QHBoxLayout* layout = flushRow(row, row->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    auto* tick = new QCheckBox(row);
    tick->setEnabled(!readOnly);
    tick->setAccessibleName(line->text.text().isEmpty() ? QStringLiteral("List item") : line->text.text());
    layout->addWidget(tick);
    QLineEdit* words = lineField(line->text, QStringLiteral("List item"), readOnly, row);
    QObject::connect(tick, &QCheckBox::toggled, &page_, [this, line, relay](bool on) {
        // The record changes at once, so whoever reads it in page_.changed() sees the new state;
        // only the drawing waits.
        line->done = on;
        page_.changed();
        // The counts, the strike and the filter follow at the next turn, outside the tick's signal.
        QTimer::singleShot(0, &page_, relay);
    });
    onTextChange(line->text, words, [this, tick, line] {
        tick->setAccessibleName(line->text.text().isEmpty() ? QStringLiteral("List item") : line->text.text());
        page_.changed();
    });
    // Ties the field to its line, for focusLater and focusFirstLine to find it.
    words->setProperty("line", QVariant::fromValue(quintptr(line)));
    layout->addWidget(words, 1);
    // A reader's row ends here, without a new line on Enter and without the remove button.
    if (readOnly) return row;
    QObject::connect(words, &QLineEdit::returnPressed, &page_, [this, list, line, relay] {
        const auto at = std::find_if(list->lines.begin(), list->lines.end(), [line](const auto& each) { return each.get() == line; });
        // The new line goes directly below this one: Enter in A of A, B, C gives A, new, B, C. If
        // the line is no longer in the list, the new one goes to the end. The insertion
        // invalidates `at`, so the code goes on with the iterator it returns.
        auto added = list->lines.insert(at == list->lines.end() ? at : at + 1, std::make_unique<EditLine>(ListItem{}));
        EditLine* fresh = added->get();
        if (list->show == ListShow::done) list->show = ListShow::all;
        relay();
        page_.changed();
        focusLater(list, fresh);
    });
    QToolButton* drop = iconButton(QStringLiteral("close"), QStringLiteral("Remove this line"), row);
    QObject::connect(drop, &QToolButton::clicked, &page_, [this, list, line, relay] {
        const auto at = std::find_if(list->lines.begin(), list->lines.end(), [line](const auto& each) { return each.get() == line; });
        if (at == list->lines.end()) return;
        // Removing the last line removes the whole list, so no list without lines is left behind.
        // The handler returns at once because the list is on its way out.
        if (list->lines.size() == 1) {
            page_.remove(list);
            return;
        }
        // The line's row is inside this signal: the rows follow at the next turn, and the line
        // goes with its row.
        std::shared_ptr<EditLine> gone(std::move(*at));
        // The move left a null pointer in this slot, and fillList reads every line it meets. The
        // slot therefore has to go before anything walks the lines again.
        list->lines.erase(at);
        QTimer::singleShot(0, &page_, [relay, gone] { relay(); });
        page_.changed();
    });
    layout->addWidget(drop);
    return row;
}

QWidget* NoteBlockViews::sheetView(EditSheet* sheet) {
    const bool readOnly = !page_.canEdit();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* title = titleField(sheet->title, QStringLiteral("Spreadsheet title (optional)"), content)) layout->addWidget(title);
    // Stays empty for a reader, and the editor is then given no remove action.
    std::function<void()> onRemove;
    if (!readOnly) {
        onRemove = [this, sheet] {
            startTask(QStringLiteral("note editor: remove sheet"), guarded(&page_, page_.confirmRemove(sheet, QStringLiteral("spreadsheet"))));
        };
    }
    // The change callback is passed to the constructor before the editor's address is known, so it
    // reads the address from this shared holder, filled right after. The QPointer turns null when
    // the editor is deleted.
    auto holder = std::make_shared<QPointer<SheetEditor>>();
    auto* editor = new SheetEditor(
        sheet->sheet,
        [this, sheet, holder](const Sheet& next) {
            // The record takes the new sheet first, then the editor gets the same value back, and
            // the page is told last, when both agree.
            sheet->sheet = next;
            if (*holder) (*holder)->setSheet(next);
            page_.changed();
        },
        readOnly, onRemove, content);
    *holder = editor;
    layout->addWidget(editor);
    return card(content, column_);
}

// Title, page count and picture are read once, here, and nothing updates them later. After a
// rename or a change of pages the card has to be dropped and made again. The buttons and the tap
// keep the record's pointer and read it when used.
QWidget* NoteBlockViews::docView(EditDoc* doc) {
    const bool editable = page_.canEdit();
    const Theme& theme = Theme::of(&page_);
    const QString title = doc->doc.title.trimmed().isEmpty() ? QStringLiteral("Document") : doc->doc.title.trimmed();
    const qsizetype pages = doc->doc.pages.size();
    const QString count = QString::number(pages) + (pages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
    auto* band = new TapBand([this, doc] { startTask(QStringLiteral("note editor: document"), guarded(&page_, page_.openDoc(doc))); }, nullptr);
    band->setAccessibleName(title + QStringLiteral(", ") + count);
    KitAccessible::markButton(band, true, KitAccessible::Inside::shown);
    QHBoxLayout* row = flushRow(band, theme.metrics.spacing.m);
    QWidget* thumbnail = nullptr;
    if (pages > 0) {
        // The first page stands for the document; one without pages gets an icon instead.
        thumbnail = new NotePageImage(DocBlock::shown(doc->doc.pages.front()), files_, 96, band);
    } else {
        thumbnail = new VeltoIcon(QStringLiteral("description"), 48, theme.mutedText(), band);
    }
    // Picture and icon take the same space, so the words line up from card to card.
    thumbnail->setFixedSize(72, 96);
    row->addWidget(thumbnail);
    auto* words = new QVBoxLayout;
    auto* name = new ElidedText(title, 2, band);
    VeltoText::body(&page_).withWeight(700).applyTo(name);
    words->addWidget(name);
    auto* facts = new ElidedText(count + QStringLiteral(" \u00b7 ") +
                                     (editable ? QStringLiteral("tap to view, sign or share") : QStringLiteral("tap to view or share")),
                                 2, band);
    VeltoText::captionOf(&page_).applyTo(facts);
    facts->setColour(theme.mutedText());
    words->addWidget(facts);
    words->addStretch(1);
    row->addLayout(words, 1);
    if (editable) {
        QToolButton* rename = iconButton(QStringLiteral("edit"), QStringLiteral("Rename this document"), band);
        QObject::connect(rename, &QToolButton::clicked, &page_,
                [this, doc] { startTask(QStringLiteral("note editor: rename document"), guarded(&page_, page_.renameDoc(doc))); });
        row->addWidget(rename, 0, Qt::AlignTop);
        QToolButton* drop = iconButton(QStringLiteral("delete"), QStringLiteral("Remove this document"), band);
        QObject::connect(drop, &QToolButton::clicked, &page_,
                [this, doc] { startTask(QStringLiteral("note editor: remove document"), guarded(&page_, page_.removeDoc(doc))); });
        row->addWidget(drop, 0, Qt::AlignTop);
    }
    return card(band, column_);
}

// Sets the focus at once, unlike focusLater, so the list's view and rows must already be there.
// When the filter hides the first line no field matches and the focus stays where it was.
void NoteBlockViews::focusFirstLine(EditList* list) {
    QWidget* view = viewOf(list);
    if (!view || list->lines.empty()) return;
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        if (field->property("line").value<quintptr>() == quintptr(list->lines.front().get())) field->setFocus();
}

}  // namespace velto
