#include "notes/src/ui/note_editor_page.h"

#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/document_handout.h"
#include "notes/src/ui/document_page.h"
#include "notes/src/ui/sheet_editor.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_card.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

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
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(Theme::of(this).metrics.spacing.m);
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
        build(kept_);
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
    auto opening = guarded(this, DocumentPage::open(this, doc->doc, !canEdit(), files_));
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

void NoteEditorPage::redraw() {
    const std::optional<Note> note = notes_.byId(id_);
    const QString title = note ? note->title() : QString();
    setTitleBar(new VeltoAppBar({.title = title.isEmpty() ? QStringLiteral("Note") : title}, this));
    setFillsHeight(plain());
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
    for (const auto& edit : edits_) {
        QWidget* view = viewOf(edit.get());
        if (!view) views_.insert(edit.get(), view = makeView(edit.get()));
        columnLayout_->addWidget(view, plain() ? 1 : 0);
    }
    if (!plain()) columnLayout_->addStretch(1);
}

QWidget* NoteEditorPage::makeView(Edit* edit) {
    if (auto* words = dynamic_cast<EditWords*>(edit)) return wordsView(words);
    if (auto* list = dynamic_cast<EditList*>(edit)) return listView(list);
    if (auto* sheet = dynamic_cast<EditSheet*>(edit)) return sheetView(sheet);
    return docView(static_cast<EditDoc*>(edit));
}

QWidget* NoteEditorPage::wordsView(EditWords* words) {
    auto* field = new QPlainTextEdit(column_);
    field->setAccessibleName(QStringLiteral("Text"));
    field->setPlaceholderText(QStringLiteral("Write here"));
    field->setReadOnly(!canEdit());
    field->setTabChangesFocus(true);
    VeltoText::body(this).applyTo(field);
    field->setMinimumHeight(field->fontMetrics().lineSpacing() * 3);
    PlainTextBinding::bind(&words->text, field);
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
    QLineEdit* title = lineField(list->title, QStringLiteral("List title (optional)"), readOnly, content);
    onTextChange(list->title, title, [this] { changed(); });
    layout->addWidget(title);
    const auto relay = [this, list] {
        dropView(list);
        layOut();
    };
    auto* filters = new QHBoxLayout;
    const std::pair<ListShow, QString> shows[] = {
        {ListShow::all, QStringLiteral("All")}, {ListShow::open, QStringLiteral("Open")}, {ListShow::done, QStringLiteral("Done")}};
    for (const auto& [show, label] : shows) {
        auto* button = new VeltoButton(list->show == show ? VeltoButton::Kind::filled : VeltoButton::Kind::outlined, label, {},
                                       content);
        button->setAccessibleName(QStringLiteral("Show ") + label.toLower());
        connect(button, &QPushButton::clicked, this, [list, show, relay] {
            list->show = show;
            relay();
        });
        filters->addWidget(button);
    }
    filters->addStretch(1);
    layout->addLayout(filters);
    for (size_t i = 0; i < list->lines.size(); ++i) {
        EditLine* line = list->lines[i].get();
        if (!list->shows(*line)) continue;
        auto* row = new QHBoxLayout;
        auto* tick = new QCheckBox(content);
        tick->setChecked(line->done);
        tick->setEnabled(!readOnly);
        tick->setAccessibleName(line->text.text().isEmpty() ? QStringLiteral("List line") : line->text.text());
        connect(tick, &QCheckBox::toggled, this, [this, line, list, relay](bool on) {
            line->done = on;
            changed();
            if (list->show != ListShow::all) QTimer::singleShot(0, this, relay);
        });
        row->addWidget(tick);
        QLineEdit* words = lineField(line->text, QStringLiteral("List line"), readOnly, content);
        onTextChange(line->text, words, [this, tick, line] {
            tick->setAccessibleName(line->text.text().isEmpty() ? QStringLiteral("List line") : line->text.text());
            changed();
        });
        if (!readOnly) {
            connect(words, &QLineEdit::returnPressed, this, [this, list, line, relay] {
                const auto at = std::find_if(list->lines.begin(), list->lines.end(),
                                             [line](const auto& each) { return each.get() == line; });
                auto added = list->lines.insert(at == list->lines.end() ? at : at + 1, std::make_unique<EditLine>(ListItem{}));
                EditLine* fresh = added->get();
                list->show = ListShow::all;
                relay();
                changed();
                if (QWidget* view = viewOf(list))
                    for (QLineEdit* field : view->findChildren<QLineEdit*>())
                        if (field->property("line").value<quintptr>() == quintptr(fresh)) field->setFocus();
            });
        }
        words->setProperty("line", QVariant::fromValue(quintptr(line)));
        row->addWidget(words, 1);
        layout->addLayout(row);
    }
    if (!readOnly) {
        auto* more = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add a line"), QStringLiteral("add"), content);
        connect(more, &QPushButton::clicked, this, [this, list, relay] {
            list->lines.push_back(std::make_unique<EditLine>(ListItem{}));
            list->show = ListShow::all;
            relay();
            changed();
        });
        layout->addWidget(more, 0, Qt::AlignLeft);
    }
    return card(content, column_);
}

QWidget* NoteEditorPage::sheetView(EditSheet* sheet) {
    const bool readOnly = !canEdit();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    QLineEdit* title = lineField(sheet->title, QStringLiteral("Spreadsheet title (optional)"), readOnly, content);
    onTextChange(sheet->title, title, [this] { changed(); });
    layout->addWidget(title);
    std::function<void()> onRemove;
    if (!readOnly) {
        onRemove = [this, sheet] {
            startTask(QStringLiteral("note editor: remove sheet"), [](NoteEditorPage* page, Edit* edit) -> QCoro::Task<> {
                auto asking = guarded(page, veltoConfirm(page, QStringLiteral("Remove this spreadsheet?"),
                                                         {.icon = QStringLiteral("delete"), .confirmLabel = QStringLiteral("Remove"),
                                                          .destructive = true}));
                if (co_await asking) page->remove(edit);
            }(this, sheet));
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
    const QString title = doc->doc.title.trimmed().isEmpty() ? QStringLiteral("Document") : doc->doc.title.trimmed();
    const qsizetype pages = doc->doc.pages.size();
    auto* button = new VeltoButton(VeltoButton::Kind::outlined,
                                   title + QStringLiteral(" \u00b7 ") + QString::number(pages) +
                                       (pages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages")),
                                   QStringLiteral("description"), column_);
    connect(button, &QPushButton::clicked, this,
            [this, doc] { startTask(QStringLiteral("note editor: document"), guarded(this, openDoc(doc))); });
    return button;
}

void NoteEditorPage::focusFirstLine(EditList* list) {
    QWidget* view = viewOf(list);
    if (!view || list->lines.empty()) return;
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        if (field->property("line").value<quintptr>() == quintptr(list->lines.front().get())) field->setFocus();
}

}  // namespace velto
