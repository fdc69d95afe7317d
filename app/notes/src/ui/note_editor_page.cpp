#include "notes/src/ui/note_editor_page.h"

#include "chat_ui/src/lines/velto_trackpad_switch.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/document_handout.h"
#include "notes/src/ui/document_page.h"
#include "notes/src/ui/note_page_image.h"
#include "notes/src/ui/sheet_editor.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/notification_bar.h"
#include "ui/src/tap_band.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/velto_action.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_card.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <typeinfo>

namespace velto {

namespace {

// Calls `changed` when the controller's text changes; moving the caret alone is no change.
void onTextChange(TextController& controller, QObject* context, std::function<void()> changed) {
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
    field->setAccessibleName(hint);
    field->setReadOnly(readOnly);
    controller.bind(field);
    return field;
}

QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(VeltoIcons::pixmap(icon, 20, Theme::of(parent).mutedText()));
    button->setToolTip(tip);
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
        insertPlainText(text.left(std::max<qsizetype>(0, room())));
        NotificationBar::show(this, QStringLiteral("A note holds at most 500,000 characters: the rest was left out."));
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && room() < event->text().size()) return;
        QPlainTextEdit::keyPressEvent(event);
    }
};

// A block as the note writes it alone, to tell whether two records read the same.
QString writtenOf(const Edit& edit) { return NoteDoc::write({edit.block()}); }

QWidget* card(QWidget* content, QWidget* parent) {
    const int inset = Theme::of(parent).metrics.spacing.m;
    return new SectionCard(content, QMargins(inset, inset, inset, inset), parent);
}

}  // namespace

NoteEditorPage::NoteEditorPage(QString id, std::optional<NoteKind> start, Notes& notes, NoteFiles& files, QWidget* parent)
    : PageFrame(QString(), parent), id_(std::move(id)), start_(start), notes_(notes), files_(files) {
    history_ = new VeltoTextHistory(this);
    const std::optional<Note> note = notes_.byId(id_);
    kept_ = note ? note->text : QString();
    column_ = new QWidget(body());
    columnLayout_ = flushColumn(column_, Theme::of(this).metrics.spacing.m);
    bodyLayout()->addWidget(column_, 1);
    build(kept_);
    if (auto* words = dynamic_cast<EditWords*>(edits_.front().get()))
        words->text.setSelection(TextSelection::collapsed(int(words->text.text().size())));
    connect(&notes_, &Listenable::changed, this, [this] { notesChanged(); });
    connect(&pad_, &Listenable::changed, this, [this] { redraw(); });
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] { history_->undo(); });
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(redo, &QShortcut::activated, this, [this] { history_->redo(); });
    redraw();
}

NoteEditorPage::~NoteEditorPage() {
    disconnect(&notes_, nullptr, this, nullptr);
    disconnect(&pad_, nullptr, this, nullptr);
    history_->dispose();
    keepNow();
    if (!gone_) notes_.dropIfEmpty(id_);
    for (const QPointer<QWidget>& view : std::as_const(views_)) delete view.data();
    views_.clear();
    edits_.clear();
}

QCoro::Task<> NoteEditorPage::open(QWidget* context, QString id, std::optional<NoteKind> start) {
    co_await open(context, std::move(id), start, Notes::instance(), NoteFiles::instance());
}

QCoro::Task<> NoteEditorPage::open(QWidget* context, QString id, std::optional<NoteKind> start, Notes& notes,
                                   NoteFiles& files) {
    Notes* store = &notes;
    NoteFiles* pictures = &files;
    auto route = PageRoute::of([id, start, store, pictures] { return new NoteEditorPage(id, start, *store, *pictures); },
                               {QStringLiteral("note"), {id}});
    co_await Navigator::of(context)->push(std::move(route));
}

bool NoteEditorPage::canEdit() const {
    const std::optional<Note> note = notes_.byId(id_);
    return !note || note->owner == 0 || note->role == QStringLiteral("edit");
}

bool NoteEditorPage::plain() const { return edits_.size() == 1 && dynamic_cast<EditWords*>(edits_.front().get()); }

void NoteEditorPage::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    if (!start_ || begun_) return;
    begun_ = true;
    // After the first frame, so the page is on screen when the new note begins.
    QTimer::singleShot(0, this, [this, kind = *start_] { startTask(QStringLiteral("note editor: begin"), begin(kind)); });
}

void NoteEditorPage::build(const QString& text) {
    for (auto& edit : edits_) retire(std::move(edit));
    edits_ = editsOf(text);
    layOut();
}

void NoteEditorPage::takeIn(const QString& text) {
    Edits next = editsOf(text);
    Edits old = std::move(edits_);
    edits_.clear();
    std::vector<std::unique_ptr<EditLine>> dropped;
    std::vector<EditList*> refilled;
    size_t from = 0;
    for (auto& fresh : next) {
        const QString written = writtenOf(*fresh);
        size_t same = from;
        while (same < old.size() && !(typeid(*old[same]) == typeid(*fresh) && writtenOf(*old[same]) == written)) ++same;
        if (same < old.size()) {
            for (; from < same; ++from) retire(std::move(old[from]));
            edits_.push_back(std::move(old[same]));
            from = same + 1;
            continue;
        }
        // A list changed in its place keeps the rows of its lines that stay; a view-only list
        // whose title comes or goes is drawn anew, as its title field is made only when there
        // is a title to show.
        auto* list = from < old.size() ? dynamic_cast<EditList*>(old[from].get()) : nullptr;
        auto* freshList = dynamic_cast<EditList*>(fresh.get());
        if (list && freshList &&
            (canEdit() || list->title.text().trimmed().isEmpty() == freshList->title.text().trimmed().isEmpty())) {
            for (auto& line : takeInList(*list, *freshList)) dropped.push_back(std::move(line));
            refilled.push_back(list);
            edits_.push_back(std::move(old[from++]));
            continue;
        }
        edits_.push_back(std::move(fresh));
    }
    for (; from < old.size(); ++from) retire(std::move(old[from]));
    for (EditList* list : refilled) refill(list);
    // The rows of the lines that went are gone now, and so are the lines.
    dropped.clear();
    layOut();
}

std::vector<std::unique_ptr<EditLine>> NoteEditorPage::takeInList(EditList& into, EditList& from) {
    if (into.title.text() != from.title.text()) into.title.setText(from.title.text());
    std::vector<std::unique_ptr<EditLine>> lines;
    std::vector<std::unique_ptr<EditLine>> dropped;
    size_t at = 0;
    for (auto& fresh : from.lines) {
        size_t same = at;
        while (same < into.lines.size() &&
               !(into.lines[same]->text.text() == fresh->text.text() && into.lines[same]->done == fresh->done))
            ++same;
        if (same == into.lines.size()) {
            lines.push_back(std::move(fresh));
            continue;
        }
        for (; at < same; ++at) dropped.push_back(std::move(into.lines[at]));
        lines.push_back(std::move(into.lines[same]));
        at = same + 1;
    }
    for (; at < into.lines.size(); ++at) dropped.push_back(std::move(into.lines[at]));
    into.lines = std::move(lines);
    return dropped;
}

void NoteEditorPage::changed() {
    keep_.cancel();
    keep_ = Timer::singleShot(keepDelay, [this] { keepNow(); }, this);
}

void NoteEditorPage::keepNow() {
    keep_.cancel();
    if (gone_) return;
    const QString now = text();
    if (now == kept_) return;
    kept_ = now;
    notes_.write(id_, now);
}

void NoteEditorPage::notesChanged() {
    const std::optional<Note> note = notes_.byId(id_);
    if (!note) {
        if (gone_) return;
        gone_ = true;
        keep_.cancel();
        NotificationBar::show(this, deletedElsewhere);
        Navigator::close(this);
        return;
    }
    if (!keep_.isActive() && note->text != kept_) {
        kept_ = note->text;
        takeIn(kept_);
        // Taking in rewrote fields, which is no change of the member's to keep.
        keep_.cancel();
    }
    redraw();
}

void NoteEditorPage::add(std::unique_ptr<Edit> edit) {
    keepNow();
    size_t at = edits_.size();
    QWidget* focused = QApplication::focusWidget();
    for (size_t i = 0; i < edits_.size(); ++i) {
        if (!dynamic_cast<EditWords*>(edits_[i].get())) continue;
        QWidget* view = viewOf(edits_[i].get());
        if (view && focused && (view == focused || view->isAncestorOf(focused))) at = i + 1;
    }
    if (at > 0) {
        auto* before = dynamic_cast<EditWords*>(edits_[at - 1].get());
        if (before && before->text.text().trimmed().isEmpty()) {
            retire(std::move(edits_[at - 1]));
            edits_.erase(edits_.begin() + qsizetype(at - 1));
            --at;
        }
    }
    Edit* added = edit.get();
    edits_.insert(edits_.begin() + qsizetype(at), std::move(edit));
    if (at + 1 == edits_.size() || !dynamic_cast<EditWords*>(edits_[at + 1].get()))
        edits_.insert(edits_.begin() + qsizetype(at + 1), std::make_unique<EditWords>());
    layOut();
    redraw();
    changed();
    if (auto* list = dynamic_cast<EditList*>(added)) {
        QTimer::singleShot(0, this, [this, list] {
            for (const auto& edit : edits_)
                if (edit.get() == list) focusFirstLine(list);
        });
    }
}

void NoteEditorPage::addList() { add(std::make_unique<EditList>(ListBlock{{ListItem{}}, QString()})); }

void NoteEditorPage::addSheet() { add(std::make_unique<EditSheet>(SheetBlock{Sheet::blank(), QString()})); }

void NoteEditorPage::remove(Edit* edit) {
    const auto found = std::find_if(edits_.begin(), edits_.end(), [edit](const auto& each) { return each.get() == edit; });
    if (found == edits_.end()) return;
    const size_t at = size_t(found - edits_.begin());
    retire(std::move(*found));
    edits_.erase(found);
    if (at > 0 && at < edits_.size()) {
        auto* first = dynamic_cast<EditWords*>(edits_[at - 1].get());
        auto* second = dynamic_cast<EditWords*>(edits_[at].get());
        if (first && second) {
            const QString own = first->text.text();
            const QString next = second->text.text();
            first->text.setText(own.isEmpty() ? next : next.isEmpty() ? own : own + QLatin1Char('\n') + next);
            retire(std::move(edits_[at]));
            edits_.erase(edits_.begin() + qsizetype(at));
        }
    }
    if (edits_.empty()) edits_.push_back(std::make_unique<EditWords>());
    layOut();
    redraw();
    changed();
}

QCoro::Task<> NoteEditorPage::begin(NoteKind kind) {
    StillShown shown(this);
    if (kind == NoteKind::list) addList();
    else if (kind == NoteKind::sheet) addSheet();
    else if (kind == NoteKind::scan) {
        auto scanning = guarded(this, scan());
        co_await scanning;
    }
    if (shown) NotificationBar::hint(this);
}

QCoro::Task<> NoteEditorPage::scan() {
    StillShown shown(this);
    auto picking = guarded(this, scanPages(this, files_));
    const QStringList pages = co_await picking;
    if (pages.isEmpty() || !shown) co_return;
    const QDate today = Clock::nowLocal().date();
    auto doc = std::make_unique<EditDoc>(DocBlock{QStringLiteral("Document ") + today.toString(QStringLiteral("yyyy-MM-dd")), pages});
    EditDoc* added = doc.get();
    add(std::move(doc));
    keepNow();
    auto opening = guarded(this, openDoc(added));
    co_await opening;
}

QCoro::Task<> NoteEditorPage::openDoc(EditDoc* doc) {
    StillShown shown(this);
    QPointer<NoteEditorPage> editor(this);
    // With the editor gone nothing tells what else shows a picture: every one stays.
    const auto elsewhere = [editor, doc](const QString& reference) {
        return !editor || editor->shownElsewhere(reference, doc);
    };
    auto opening = guarded(this, DocumentPage::open(this, doc->doc, !canEdit(), files_, elsewhere));
    const std::optional<DocBlock> result = co_await opening;
    if (!result || !shown) co_return;
    const bool still = std::any_of(edits_.begin(), edits_.end(), [doc](const auto& edit) { return edit.get() == doc; });
    if (!still) co_return;
    if (result->pages.isEmpty()) {
        remove(doc);
    } else {
        doc->doc = *result;
        dropView(doc);
        layOut();
        changed();
    }
    keepNow();
}

bool NoteEditorPage::shownElsewhere(const QString& reference, const EditDoc* besides) const {
    if (notes_.otherNoteShows(id_, reference)) return true;
    const QString file = NoteFiles::parse(reference).first;
    for (const auto& edit : edits_) {
        const auto* doc = dynamic_cast<const EditDoc*>(edit.get());
        if (!doc || doc == besides) continue;
        for (const QString& page : doc->doc.pages)
            for (const QString& each : DocBlock::filesOf(page))
                if (NoteFiles::parse(each).first == file) return true;
    }
    return false;
}

// The bar is made once; a change rewrites the line under the title and shows or hides the lock,
// so the quick-actions button keeps the focus while the note is saved.
void NoteEditorPage::redraw() {
    if (!info_) {
        // The circle draws; the band around it takes the click, Enter and Space.
        auto* quick = new TapBand([this] { startTask(QStringLiteral("note editor: actions"), guarded(this, quickActions())); }, nullptr);
        auto* circle = new VeltoActionCircle(VeltoAction::quickActions, 40, {}, quickTooltip, quick);
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        circle->setAccessibleName({});
        auto* around = new QHBoxLayout(quick);
        around->setContentsMargins(0, 0, 0, 0);
        around->addWidget(circle, 0, Qt::AlignCenter);
        // As wide as the bar's other actions, so it keeps their distance from the edge.
        quick->setFixedSize(BarAction::width + Theme::of(this).metrics.spacing.s, circle->sizeHint().height());
        quick->setToolTip(quickTooltip);
        quick->setAccessibleName(quickTooltip);
        KitAccessible::markButton(quick);
        setTitleBar(new VeltoAppBar({.title = QStringLiteral("Note"), .titleElement = titleRow(), .actions = {quick}}, this));
    }
    const std::optional<Note> note = notes_.byId(id_);
    lock_->setVisible(note && note->sealed);
    info_->setText(infoLine());
    setFillsHeight(plain());
}

QWidget* NoteEditorPage::titleRow() {
    const Theme& theme = Theme::of(this);
    auto* titles = new QWidget;
    QVBoxLayout* column = flushColumn(titles);
    auto* title = new QLabel(QStringLiteral("Note"), titles);
    theme.text.titleMedium.applyTo(title);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.xs);
    lock_ = new VeltoIcon(QStringLiteral("lock"), 14, theme.mutedText(), titles);
    lock_->setToolTip(lockText);
    lock_->setAccessibleName(lockText);
    row->addWidget(lock_);
    info_ = new ElidedText(QString(), 1, titles);
    VeltoText::captionOf(this).applyTo(info_);
    info_->setColour(theme.mutedText());
    row->addWidget(info_, 1);
    column->addLayout(row);
    return titles;
}

QString NoteEditorPage::savingWords() const {
    switch (notes_.saving()) {
    case NotesSaving::deviceOnly:
        return QStringLiteral("Kept on this device");
    case NotesSaving::signedOut:
        return QStringLiteral("Kept on this device (not logged in)");
    case NotesSaving::saved:
        return QStringLiteral("Saved to your account");
    case NotesSaving::working:
        return QStringLiteral("Saving\u2026");
    case NotesSaving::waiting:
        break;
    }
    return QStringLiteral("Kept here; waiting for the internet");
}

QString NoteEditorPage::infoLine() const {
    const std::optional<Note> note = notes_.byId(id_);
    if (note && note->owner != 0)
        return QStringLiteral("Shared by ") + Notes::nameFor(note->owner) + QStringLiteral(" \u00b7 ") +
               (note->role == QLatin1String("edit") ? QStringLiteral("Can edit") : QStringLiteral("View only"));
    if (note && !note->members.isEmpty())
        return QStringLiteral("Shared with ") + QString::number(note->members.size()) + QStringLiteral(" \u00b7 ") + savingWords();
    return savingWords();
}

bool NoteEditorPage::canShare() const {
    const std::optional<Note> note = notes_.byId(id_);
    return Notes::hooks.pickMember && note && note->owner == 0 && (notes_.toAccount() || Notes::hooks.alwaysToAccount);
}

void NoteEditorPage::retire(std::unique_ptr<Edit> edit) {
    QWidget* view = views_.take(edit.get());
    if (!view) return;
    view->hide();
    // The view may be inside its own signal (a button of a list): it goes at the next turn of
    // the loop, and its fields use the record's controllers until then, so the record goes
    // with it.
    connect(view, &QObject::destroyed, [held = std::shared_ptr<Edit>(std::move(edit))] {});
    view->deleteLater();
}

void NoteEditorPage::dropView(const Edit* edit) {
    if (QWidget* view = views_.take(edit)) {
        view->hide();
        view->deleteLater();
    }
}

void NoteEditorPage::layOut() {
    while (QLayoutItem* item = columnLayout_->takeAt(0)) delete item;
    // A full-screen text and a text among blocks are drawn differently.
    if (plain() != laidPlain_) {
        laidPlain_ = plain();
        for (const auto& edit : edits_)
            if (dynamic_cast<EditWords*>(edit.get())) dropView(edit.get());
    }
    for (const auto& edit : edits_) {
        QWidget* view = viewOf(edit.get());
        if (!view) views_.insert(edit.get(), view = makeView(edit.get()));
        columnLayout_->addWidget(view, plain() ? 1 : 0);
    }
    if (!plain()) columnLayout_->addStretch(1);
}

QWidget* NoteEditorPage::makeView(Edit* edit) {
    if (auto* words = dynamic_cast<EditWords*>(edit)) return plain() ? plainView(words) : wordsView(words);
    if (auto* list = dynamic_cast<EditList*>(edit)) return listView(list);
    if (auto* sheet = dynamic_cast<EditSheet*>(edit)) return sheetView(sheet);
    return docView(static_cast<EditDoc*>(edit));
}

QWidget* NoteEditorPage::plainView(EditWords* words) {
    const bool editable = canEdit();
    auto* holder = new QWidget(column_);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new PlainNoteField(holder);
    field->setAccessibleName(QStringLiteral("Note"));
    field->setPlaceholderText(QStringLiteral("Write a note"));
    field->setReadOnly(!editable);
    field->setTabChangesFocus(true);
    Theme::of(this).text.titleMedium.applyTo(field);
    PlainTextBinding::bind(&words->text, field);
    onTextChange(words->text, field, [this] { changed(); });
    history_->attach(&words->text);
    layout->addWidget(field, 1);
    // The caret shows only where the member writes, wider while the pad moves it; the pad
    // selects, so the field offers no selection menu of its own then.
    const auto caret = [this, field, editable] {
        field->setCursorWidth(!editable ? 0 : pad_.value() ? 4 : 2);
        field->setContextMenuPolicy(pad_.value() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    };
    caret();
    connect(&pad_, &Listenable::changed, field, caret);
    if (editable) {
        layout->addWidget(new VeltoTrackpadSwitch(
            {.shown = &pad_, .controller = &words->text, .field = field, .onChanged = [this] { changed(); }, .history = history_},
            holder));
    }
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return holder;
}

QWidget* NoteEditorPage::titleField(TextController& controller, const QString& hint, QWidget* parent) {
    const bool readOnly = !canEdit();
    if (readOnly && controller.text().trimmed().isEmpty()) return nullptr;
    QLineEdit* title = lineField(controller, hint, readOnly, parent);
    title->setMaxLength(maxTitleLength);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    onTextChange(controller, title, [this] { changed(); });
    return title;
}

QWidget* NoteEditorPage::wordsView(EditWords* words) {
    auto* field = new QPlainTextEdit(column_);
    field->setAccessibleName(QStringLiteral("Text"));
    field->setPlaceholderText(QStringLiteral("Write here"));
    field->setReadOnly(!canEdit());
    field->setTabChangesFocus(true);
    VeltoText::body(this).applyTo(field);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // From one line, as tall as its lines.
    const auto fit = [field] {
        const int lines = std::max(1, int(field->document()->size().height()));
        const int margins = int(field->document()->documentMargin() * 2) + field->frameWidth() * 2;
        field->setFixedHeight(lines * field->fontMetrics().lineSpacing() + margins + 2);
    };
    connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, field, fit);
    PlainTextBinding::bind(&words->text, field);
    fit();
    onTextChange(words->text, field, [this] { changed(); });
    // Undo and redo follow the text being typed in.
    connect(qApp, &QApplication::focusChanged, field, [this, field, words](QWidget*, QWidget* now) {
        if (now == field) history_->attach(&words->text);
    });
    return field;
}

QWidget* NoteEditorPage::listView(EditList* list) {
    const bool readOnly = !canEdit();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* title = titleField(list->title, QStringLiteral("List title (optional)"), content)) layout->addWidget(title);
    const auto relay = [this, list] { refill(list); };
    auto* filters = new QHBoxLayout;
    for (const ListShow show : {ListShow::all, ListShow::open, ListShow::done}) {
        auto* chip = new Chip(QString(), false, content);
        chip->setProperty("listShow", int(show));
        KitAccessible::markButton(chip);
        connect(chip, &Chip::tapped, this, [list, show, relay] {
            list->show = show;
            relay();
        });
        filters->addWidget(chip);
    }
    filters->addStretch(1);
    layout->addLayout(filters);
    auto* caption = new QLabel(content);
    caption->setObjectName(QStringLiteral("listCaption"));
    VeltoText::captionOf(this).withColour(Theme::of(this).mutedText()).applyTo(caption);
    layout->addWidget(caption);
    // The lines, each a row kept while its line stays, with the gap the column has between rows.
    auto* lines = new KeyedRowList(content);
    lines->setSpacing(layout->spacing());
    layout->addWidget(lines);
    if (!readOnly) {
        auto* actions = new QHBoxLayout;
        QToolButton* more = textButton(QStringLiteral("add"), QStringLiteral("Add a line"), content);
        connect(more, &QToolButton::clicked, this, [this, list, relay] {
            list->lines.push_back(std::make_unique<EditLine>(ListItem{}));
            EditLine* fresh = list->lines.back().get();
            if (list->show == ListShow::done) list->show = ListShow::all;
            relay();
            changed();
            focusLater(list, fresh);
        });
        actions->addWidget(more);
        actions->addStretch(1);
        QToolButton* drop = textButton(QStringLiteral("delete"), QStringLiteral("Remove list"), content);
        connect(drop, &QToolButton::clicked, this, [this, list] {
            startTask(QStringLiteral("note editor: remove list"), guarded(this, confirmRemove(list, QStringLiteral("list"))));
        });
        actions->addWidget(drop);
        layout->addLayout(actions);
    }
    QWidget* view = card(content, column_);
    fillList(view, list);
    return view;
}

void NoteEditorPage::refill(EditList* list) {
    if (QWidget* view = viewOf(list)) fillList(view, list);
}

void NoteEditorPage::focusLater(EditList* list, EditLine* line) {
    QTimer::singleShot(0, this, [this, list, line] {
        if (QWidget* view = viewOf(list))
            for (QLineEdit* field : view->findChildren<QLineEdit*>())
                if (field->property("line").value<quintptr>() == quintptr(line)) field->setFocus();
    });
}

void NoteEditorPage::fillList(QWidget* view, EditList* list) {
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
        caption->setVisible(shown.empty());
    }
    auto* rows = view->findChild<KeyedRowList*>();
    if (!rows) return;
    const Theme& theme = Theme::of(this);
    rows->setItems(
        shown, [](EditLine* line) { return QString::number(quintptr(line)); },
        [this, list](EditLine* line) { return lineRow(list, line); },
        [&theme](QWidget* row, EditLine* line) {
            if (auto* tick = row->findChild<QCheckBox*>()) {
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
                    words->setPalette(QPalette());
                }
            }
        });
    rows->setVisible(!shown.empty());
}

QWidget* NoteEditorPage::lineRow(EditList* list, EditLine* line) {
    const bool readOnly = !canEdit();
    const auto relay = [this, list] { refill(list); };
    auto* row = new QWidget;
    QHBoxLayout* layout = flushRow(row, row->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    auto* tick = new QCheckBox(row);
    tick->setEnabled(!readOnly);
    tick->setAccessibleName(line->text.text().isEmpty() ? QStringLiteral("List item") : line->text.text());
    layout->addWidget(tick);
    QLineEdit* words = lineField(line->text, QStringLiteral("List item"), readOnly, row);
    connect(tick, &QCheckBox::toggled, this, [this, line, relay](bool on) {
        line->done = on;
        changed();
        // The counts, the strike and the filter follow at the next turn, outside the tick's signal.
        QTimer::singleShot(0, this, relay);
    });
    onTextChange(line->text, words, [this, tick, line] {
        tick->setAccessibleName(line->text.text().isEmpty() ? QStringLiteral("List item") : line->text.text());
        changed();
    });
    words->setProperty("line", QVariant::fromValue(quintptr(line)));
    layout->addWidget(words, 1);
    if (readOnly) return row;
    connect(words, &QLineEdit::returnPressed, this, [this, list, line, relay] {
        const auto at = std::find_if(list->lines.begin(), list->lines.end(), [line](const auto& each) { return each.get() == line; });
        auto added = list->lines.insert(at == list->lines.end() ? at : at + 1, std::make_unique<EditLine>(ListItem{}));
        EditLine* fresh = added->get();
        if (list->show == ListShow::done) list->show = ListShow::all;
        relay();
        changed();
        focusLater(list, fresh);
    });
    QToolButton* drop = iconButton(QStringLiteral("close"), QStringLiteral("Remove this line"), row);
    connect(drop, &QToolButton::clicked, this, [this, list, line, relay] {
        const auto at = std::find_if(list->lines.begin(), list->lines.end(), [line](const auto& each) { return each.get() == line; });
        if (at == list->lines.end()) return;
        if (list->lines.size() == 1) {
            remove(list);
            return;
        }
        // The line's row is inside this signal: the rows follow at the next turn, and the line
        // goes with its row.
        std::shared_ptr<EditLine> gone(std::move(*at));
        list->lines.erase(at);
        QTimer::singleShot(0, this, [relay, gone] { relay(); });
        changed();
    });
    layout->addWidget(drop);
    return row;
}

QWidget* NoteEditorPage::sheetView(EditSheet* sheet) {
    const bool readOnly = !canEdit();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* title = titleField(sheet->title, QStringLiteral("Spreadsheet title (optional)"), content)) layout->addWidget(title);
    std::function<void()> onRemove;
    if (!readOnly) {
        onRemove = [this, sheet] {
            startTask(QStringLiteral("note editor: remove sheet"), guarded(this, confirmRemove(sheet, QStringLiteral("spreadsheet"))));
        };
    }
    auto holder = std::make_shared<QPointer<SheetEditor>>();
    auto* editor = new SheetEditor(
        sheet->sheet,
        [this, sheet, holder](const Sheet& next) {
            sheet->sheet = next;
            if (*holder) (*holder)->setSheet(next);
            changed();
        },
        readOnly, onRemove, content);
    *holder = editor;
    layout->addWidget(editor);
    return card(content, column_);
}

QWidget* NoteEditorPage::docView(EditDoc* doc) {
    const bool editable = canEdit();
    const Theme& theme = Theme::of(this);
    const QString title = doc->doc.title.trimmed().isEmpty() ? QStringLiteral("Document") : doc->doc.title.trimmed();
    const qsizetype pages = doc->doc.pages.size();
    const QString count = QString::number(pages) + (pages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
    auto* band = new TapBand([this, doc] { startTask(QStringLiteral("note editor: document"), guarded(this, openDoc(doc))); }, nullptr);
    band->setAccessibleName(title + QStringLiteral(", ") + count);
    KitAccessible::markButton(band, true, KitAccessible::Inside::shown);
    QHBoxLayout* row = flushRow(band, theme.metrics.spacing.m);
    QWidget* thumbnail = nullptr;
    if (pages > 0) {
        thumbnail = new NotePageImage(DocBlock::shown(doc->doc.pages.front()), files_, 96, band);
    } else {
        thumbnail = new VeltoIcon(QStringLiteral("description"), 48, theme.mutedText(), band);
    }
    thumbnail->setFixedSize(72, 96);
    row->addWidget(thumbnail);
    auto* words = new QVBoxLayout;
    auto* name = new ElidedText(title, 2, band);
    VeltoText::body(this).withWeight(700).applyTo(name);
    words->addWidget(name);
    auto* facts = new ElidedText(count + QStringLiteral(" \u00b7 ") +
                                     (editable ? QStringLiteral("tap to view, sign or share") : QStringLiteral("tap to view or share")),
                                 2, band);
    VeltoText::captionOf(this).applyTo(facts);
    facts->setColour(theme.mutedText());
    words->addWidget(facts);
    words->addStretch(1);
    row->addLayout(words, 1);
    if (editable) {
        QToolButton* rename = iconButton(QStringLiteral("edit"), QStringLiteral("Rename this document"), band);
        connect(rename, &QToolButton::clicked, this,
                [this, doc] { startTask(QStringLiteral("note editor: rename document"), guarded(this, renameDoc(doc))); });
        row->addWidget(rename, 0, Qt::AlignTop);
        QToolButton* drop = iconButton(QStringLiteral("delete"), QStringLiteral("Remove this document"), band);
        connect(drop, &QToolButton::clicked, this,
                [this, doc] { startTask(QStringLiteral("note editor: remove document"), guarded(this, removeDoc(doc))); });
        row->addWidget(drop, 0, Qt::AlignTop);
    }
    return card(band, column_);
}

void NoteEditorPage::focusFirstLine(EditList* list) {
    QWidget* view = viewOf(list);
    if (!view || list->lines.empty()) return;
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        if (field->property("line").value<quintptr>() == quintptr(list->lines.front().get())) field->setFocus();
}

}  // namespace velto
