/*
 * Turns a note's text into a list of edit records, shows a view for each, and writes the text back
 * once it has changed. Edits on the page go through changed(), whose timer ends in keepNow();
 * changes in the store arrive through notesChanged(), which takes in new text only while that
 * timer is idle. Both directions compare with kept_, the text last written or taken in. Changes to
 * the blocks alter edits_ first, then call layOut() for the column, while redraw() refreshes the
 * title bar. Once gone_ is set the page writes nothing more.
 */
#include "notes/src/ui/note_editor_page.h"

#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/document_handout.h"
#include "notes/src/ui/document_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <typeinfo>

namespace velto {

namespace {

// A block as the note writes it alone, to tell whether two records read the same.
QString writtenOf(const Edit& edit) { return NoteDoc::write({edit.block()}); }

}  // namespace

// The block views get the page, the files, the history and the column when they are made. Members
// are initialised in the order the header declares them, so blocks_ has to stay declared after
// those.
NoteEditorPage::NoteEditorPage(QString id, std::optional<NoteKind> start, Notes& notes, NoteFiles& files, QWidget* parent)
    : PageFrame(QString(), parent), id_(std::move(id)), start_(start), notes_(notes), files_(files),
      history_(new VeltoTextHistory(this)), column_(new QWidget(body())), blocks_(*this, files_, *history_, column_) {
    const std::optional<Note> note = notes_.byId(id_);
    // An unknown id starts from empty text, so keepNow() writes nothing until the page's text
    // differs from that.
    kept_ = note ? note->text : QString();
    columnLayout_ = flushColumn(column_, Theme::of(this).metrics.spacing.m);
    bodyLayout()->addWidget(column_, 1);
    // Needs columnLayout_, since build() ends in layOut().
    build(kept_);
    // Relies on editsOf() giving at least one record, even for empty text. The caret goes to the
    // end: after 12 characters it stands at 12.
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
    // The writes below can make the store signal a change. Disconnecting first keeps that from
    // running notesChanged() or redraw() on a page that is being destroyed.
    disconnect(&notes_, nullptr, this, nullptr);
    disconnect(&pad_, nullptr, this, nullptr);
    history_->dispose();
    // Must come before edits_ is cleared, since the text is read from those records. It does
    // nothing for a note already deleted.
    keepNow();
    if (!gone_) notes_.dropIfEmpty(id_);
    // The views go before the records they were drawn for.
    blocks_.clear();
    edits_.clear();
}

QCoro::Task<> NoteEditorPage::open(QWidget* context, QString id, std::optional<NoteKind> start) {
    co_await open(context, std::move(id), start, Notes::instance(), NoteFiles::instance());
}

QCoro::Task<> NoteEditorPage::open(QWidget* context, QString id, std::optional<NoteKind> start, Notes& notes,
                                   NoteFiles& files) {
    // The lambda makes the page later, so it captures by copy. Copying a reference would copy the
    // store itself; a pointer keeps the page on the same one.
    Notes* store = &notes;
    NoteFiles* pictures = &files;
    auto route = PageRoute::of([id, start, store, pictures] { return new NoteEditorPage(id, start, *store, *pictures); },
                               {QStringLiteral("note"), {id}});
    co_await Navigator::of(context)->push(std::move(route));
}

bool NoteEditorPage::canEdit() const {
    const std::optional<Note> note = notes_.byId(id_);
    // The role counts only for someone else's note, and any role other than "edit" means viewing
    // only.
    return !note || note->owner == 0 || note->role == QStringLiteral("edit");
}

// A list, sheet or document on its own is not plain; it is laid out like a block among others.
bool NoteEditorPage::plain() const { return edits_.size() == 1 && dynamic_cast<EditWords*>(edits_.front().get()); }

void NoteEditorPage::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    // Qt sends a show event each time the page is shown again, so begun_ keeps the first block
    // from being added twice. A note opened without a kind has nothing to begin.
    if (!start_ || begun_) return;
    begun_ = true;
    // After the first frame, so the page is on screen when the new note begins.
    QTimer::singleShot(0, this, [this, kind = *start_] { startTask(QStringLiteral("note editor: begin"), begin(kind)); });
}

void NoteEditorPage::build(const QString& text) {
    for (auto& edit : edits_) blocks_.retire(std::move(edit));
    edits_ = editsOf(text);
    layOut();
}

// Walks the new blocks and the old records forward together and reuses the next old record of the
// same type that reads the same. With old blocks A, list, B and new blocks A, B, both A and B keep
// their records and only the list is retired. The order never goes back: when A, B becomes B, A, B
// is kept and A is drawn anew.
void NoteEditorPage::takeIn(const QString& text) {
    Edits next = editsOf(text);
    Edits old = std::move(edits_);
    edits_.clear();
    std::vector<std::unique_ptr<EditLine>> dropped;
    std::vector<EditList*> refilled;
    // Everything in old before this index has been moved out and is null, so searches start here.
    size_t from = 0;
    for (auto& fresh : next) {
        const QString written = writtenOf(*fresh);
        size_t same = from;
        while (same < old.size() && !(typeid(*old[same]) == typeid(*fresh) && writtenOf(*old[same]) == written)) ++same;
        if (same < old.size()) {
            for (; from < same; ++from) blocks_.retire(std::move(old[from]));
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
            // The old record takes over the new content and stays in the note, so its view can be
            // refilled instead of made again.
            for (auto& line : takeInList(*list, *freshList)) dropped.push_back(std::move(line));
            refilled.push_back(list);
            edits_.push_back(std::move(old[from++]));
            continue;
        }
        edits_.push_back(std::move(fresh));
    }
    for (; from < old.size(); ++from) blocks_.retire(std::move(old[from]));
    // The rows have to be rebuilt on the new lines before the dropped ones are freed.
    for (EditList* list : refilled) blocks_.refill(list);
    // The rows of the lines that went are gone now, and so are the lines.
    dropped.clear();
    layOut();
}

// Matches lines as takeIn() matches blocks, by text and tick together. From milk, eggs, bread to
// milk, bread, two lines stay and eggs is handed back. A line that was only ticked doesn't match,
// so it comes in as a new line and the old one is dropped.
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
    // Each change starts the wait again, so steady typing is written once it pauses. The running
    // timer also tells notesChanged() that something is still to be written.
    keep_.cancel();
    keep_ = Timer::singleShot(keepDelay, [this] { keepNow(); }, this);
}

void NoteEditorPage::keepNow() {
    keep_.cancel();
    if (gone_) return;
    const QString now = text();
    if (now == kept_) return;
    // Set before the write: if the store signals during it, notesChanged() finds its text equal to
    // kept_ and leaves the fields alone.
    kept_ = now;
    notes_.write(id_, now);
}

void NoteEditorPage::notesChanged() {
    const std::optional<Note> note = notes_.byId(id_);
    if (!note) {
        // deleteNote() has already set gone_ when the member deletes here, so the message appears
        // only for a deletion from elsewhere.
        if (gone_) return;
        gone_ = true;
        keep_.cancel();
        NotificationBar::show(this, deletedElsewhere);
        Navigator::close(this);
        return;
    }
    // While a change waits to be kept, the stored text is not taken in, so it can't replace what
    // is being typed.
    if (!keep_.isActive() && note->text != kept_) {
        kept_ = note->text;
        takeIn(kept_);
        // Taking in rewrote fields, which is no change of the member's to keep.
        keep_.cancel();
    }
    // Runs even when the text is the same, because members, encryption and the saving state show
    // in the bar too.
    redraw();
}

// In a new note with one blank text, at starts at 1, the blank text is retired and at becomes 0;
// the block goes in at 0 and a new text at 1. With the focus in a filled text right before a
// sheet, the block and a new text both go between them.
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
            blocks_.retire(std::move(edits_[at - 1]));
            edits_.erase(edits_.begin() + qsizetype(at - 1));
            --at;
        }
    }
    // Remembered before the move, which leaves edit empty.
    Edit* added = edit.get();
    edits_.insert(edits_.begin() + qsizetype(at), std::move(edit));
    // The size test comes first, so the next record is looked at only when there is one.
    if (at + 1 == edits_.size() || !dynamic_cast<EditWords*>(edits_[at + 1].get()))
        edits_.insert(edits_.begin() + qsizetype(at + 1), std::make_unique<EditWords>());
    layOut();
    redraw();
    changed();
    if (auto* list = dynamic_cast<EditList*>(added)) {
        // The focus waits for the next turn of the event loop. The list may be gone by then, so it
        // is looked for again by its address before it is used.
        QTimer::singleShot(0, this, [this, list] {
            for (const auto& edit : edits_)
                if (edit.get() == list) blocks_.focusFirstLine(list);
        });
    }
}

// One empty item gives the new list a line to type in.
void NoteEditorPage::addList() { add(std::make_unique<EditList>(ListBlock{{ListItem{}}, QString()})); }

void NoteEditorPage::addSheet() { add(std::make_unique<EditSheet>(SheetBlock{Sheet::blank(), QString()})); }

void NoteEditorPage::remove(Edit* edit) {
    const auto found = std::find_if(edits_.begin(), edits_.end(), [edit](const auto& each) { return each.get() == edit; });
    // Callers may pass a record that left while a question was open; it isn't read, only compared.
    if (found == edits_.end()) return;
    const size_t at = size_t(found - edits_.begin());
    blocks_.retire(std::move(*found));
    edits_.erase(found);
    // After the erase, at is the block that followed the removed one. Two texts that now meet
    // become one: "a" and "b" give "a", a line break and "b", while an empty side adds no break.
    if (at > 0 && at < edits_.size()) {
        auto* first = dynamic_cast<EditWords*>(edits_[at - 1].get());
        auto* second = dynamic_cast<EditWords*>(edits_[at].get());
        if (first && second) {
            const QString own = first->text.text();
            const QString next = second->text.text();
            first->text.setText(own.isEmpty() ? next : next.isEmpty() ? own : own + QLatin1Char('\n') + next);
            blocks_.retire(std::move(edits_[at]));
            edits_.erase(edits_.begin() + qsizetype(at));
        }
    }
    // The list is never left empty, so the page still has a text to type in.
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
    // Coming back without pages adds nothing to the note.
    if (pages.isEmpty() || !shown) co_return;
    const QDate today = Clock::nowLocal().date();
    auto doc = std::make_unique<EditDoc>(DocBlock{QStringLiteral("Document ") + today.toString(QStringLiteral("yyyy-MM-dd")), pages});
    // The pointer is taken before add() receives the record, because the document page is opened
    // on it afterwards.
    EditDoc* added = doc.get();
    add(std::move(doc));
    keepNow();
    auto opening = guarded(this, openDoc(added));
    co_await opening;
}

QCoro::Task<> NoteEditorPage::openDoc(EditDoc* doc) {
    StillShown shown(this);
    // The document page holds the check below and may ask it after this editor has closed. The
    // QPointer turns null then, where a plain pointer would dangle.
    QPointer<NoteEditorPage> editor(this);
    // With the editor gone nothing tells what else shows a picture: every one stays.
    const auto elsewhere = [editor, doc](const QString& reference) {
        return !editor || editor->shownElsewhere(reference, doc);
    };
    auto opening = guarded(this, DocumentPage::open(this, doc->doc, !canEdit(), files_, elsewhere));
    const std::optional<DocBlock> result = co_await opening;
    // No result means the document stays as it was.
    if (!result || !shown) co_return;
    // A change from another device may have replaced the record while the page was open; doc is
    // used only when it is still in the list.
    const bool still = std::any_of(edits_.begin(), edits_.end(), [doc](const auto& edit) { return edit.get() == doc; });
    if (!still) co_return;
    if (result->pages.isEmpty()) {
        remove(doc);
    } else {
        doc->doc = *result;
        blocks_.drop(doc);
        layOut();
        changed();
    }
    keepNow();
}

bool NoteEditorPage::shownElsewhere(const QString& reference, const EditDoc* besides) const {
    if (notes_.otherNoteShows(id_, reference)) return true;
    // Only the file part is compared, so two references to one file match even if the rest of them
    // differs.
    const QString file = NoteFiles::parse(reference).first;
    for (const auto& edit : edits_) {
        const auto* doc = dynamic_cast<const EditDoc*>(edit.get());
        // With nullptr for besides, every document of this note is looked at.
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
    // titleRow() sets info_ and lock_, so a null info_ means the bar hasn't been made yet. Both
    // are used right after this block.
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
    // Leaves the switch for the last return, which also gives the function a result for a value
    // outside the list.
    case NotesSaving::waiting:
        break;
    }
    return QStringLiteral("Kept here; waiting for the internet");
}

QString NoteEditorPage::infoLine() const {
    const std::optional<Note> note = notes_.byId(id_);
    // A note shared by someone else shows the member's role and no saving state; the member's own
    // shared note reads like "Shared with 2 · Saved to your account".
    if (note && note->owner != 0)
        return QStringLiteral("Shared by ") + Notes::nameFor(note->owner) + QStringLiteral(" \u00b7 ") +
               (note->role == QLatin1String("edit") ? QStringLiteral("Can edit") : QStringLiteral("View only"));
    if (note && !note->members.isEmpty())
        return QStringLiteral("Shared with ") + QString::number(note->members.size()) + QStringLiteral(" \u00b7 ") + savingWords();
    return savingWords();
}

bool NoteEditorPage::canShare() const {
    const std::optional<Note> note = notes_.byId(id_);
    // Sharing needs a way to pick a member, a stored note of the member's own, and notes that go
    // to an account.
    return Notes::hooks.pickMember && note && note->owner == 0 && (notes_.toAccount() || Notes::hooks.alwaysToAccount);
}


// Rebuilds the column from edits_. Deleting a layout item doesn't delete the widget it held, so
// the views survive and viewFor() can give them again.
void NoteEditorPage::layOut() {
    while (QLayoutItem* item = columnLayout_->takeAt(0)) delete item;
    // A full-screen text and a text among blocks are drawn differently.
    if (plain() != laidPlain_) {
        // Only the texts look different in the two forms, so the views of the other blocks are
        // kept.
        laidPlain_ = plain();
        for (const auto& edit : edits_)
            if (dynamic_cast<EditWords*>(edit.get())) blocks_.drop(edit.get());
    }
    for (const auto& edit : edits_) {
        columnLayout_->addWidget(blocks_.viewFor(edit.get(), plain()), plain() ? 1 : 0);
    }
    // A full-screen text takes all the height through its stretch of 1. Blocks take what they
    // need, and this stretch fills the rest below them.
    if (!plain()) columnLayout_->addStretch(1);
}


}  // namespace velto
