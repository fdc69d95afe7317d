/*
 * Shows a chat's saved drafts and moves them between the store and the composer's box. The chip
 * and the sheet's list both read the store's saved drafts for their chat's key, once when built
 * and again on the store's changed signal, so neither keeps a copy that could fall behind. A click
 * on the chip opens the sheet; a row in it starts openChatDraft or deleteChatDraft as a task owned
 * by the list. Both actions end in a removal by id from the store, and opening fills the box
 * before it removes.
 */
#include "chat_ui/src/page/composer/chat_drafts_sheet.h"

#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Looked up on each call through the current page services, so no reference to the store is kept
// here.
ChatDrafts& drafts() { return ChatPageServices::current().draftStore(); }

// Adds a plain s for any count but one: 0 gives "0 drafts", 1 gives "1 draft", 3 gives "3 drafts".
// The unit must therefore be a word whose plural is formed that way.
QString countWords(qsizetype count, const QString& unit) {
    return count == 1 ? QStringLiteral("1 ") + unit : QString::number(count) + ' ' + unit + 's';
}

// Cuts the text to at most `lines` lines of the label's width, with an ellipsis.
QLabel* cutText(const QString& text, int lines, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Rows are counted by line breaks. With lines at 3, a text of five rows keeps the first three
    // and gains the ellipsis, while a text of exactly three is shown as it is.
    const QStringList rows = text.split('\n');
    QString shown = rows.mid(0, lines).join('\n');
    if (rows.size() > lines) shown += QStringLiteral("\u2026");
    label->setText(shown);
    // A long row may wrap into several, so the height is limited as well: with a line spacing of
    // 20 and three lines the label is at most 64 pixels high.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 4);
    return label;
}

// One saved draft: its icon, its words, when it was saved, and a delete button.
class DraftRow : public QWidget {
public:
    DraftRow(const ChatDraft& draft, std::function<void()> onOpen, std::function<void()> onDelete, QWidget* parent)
        : QWidget(parent), onOpen_(std::move(onOpen)) {
        const Theme& theme = Theme::of(parent);
        const QColor muted = theme.mutedText();
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(draft.text.trimmed());
        // Lets the row take focus by Tab as well as by click; without it keyPressEvent would get
        // no keys and the row could not be opened from the keyboard.
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.s,
                                theme.metrics.spacing.s);
        row->addWidget(new VeltoIcon(draft.secure ? QStringLiteral("lock") : QStringLiteral("edit_note"), 22, muted, this),
                       0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        QLabel* title = cutText(draft.text.trimmed(), 3, this);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(title);
        words->addWidget(title);
        QString saved = QStringLiteral("Saved ") + velto_when::chatDay(draft.updatedAt) + ' ' +
                        velto_when::chatClock(draft.updatedAt);
        if (draft.secure) saved += QStringLiteral(" \u00B7 Guarantee read");
        auto* subtitle = new QLabel(saved, this);
        theme.text.bodySmall.withColour(muted).applyTo(subtitle);
        words->addWidget(subtitle);
        row->addLayout(words, 1);
        auto* remove = new QToolButton(this);
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("delete_outline"), 22, muted)));
        remove->setToolTip(QStringLiteral("Delete this draft"));
        remove->setAccessibleName(QStringLiteral("Delete this draft"));
        // The button takes its own left click, so deleting does not also reach mouseReleaseEvent
        // below and open the draft. The callback moves into the connection, which lives as long as
        // the button and the row.
        connect(remove, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
        row->addWidget(remove);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the row, so a press can be called off by dragging away
        // before letting go.
        if (rect().contains(event->position().toPoint())) onOpen_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            onOpen_();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onOpen_;
};

// The sheet's content, following the drafts: a change makes rows only for the drafts it brings.
class DraftsList : public QWidget {
public:
    DraftsList(ChatHandle handle, ChatComposerState* composer, QWidget* parent)
        : QWidget(parent), handle_(std::move(handle)), composer_(composer) {
        const Theme& theme = Theme::of(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, theme.metrics.spacing.l);
        none_ = new QLabel(QStringLiteral("No drafts saved in this chat."), this);
        none_->setAlignment(Qt::AlignCenter);
        none_->setContentsMargins(0, theme.metrics.spacing.xl, 0, theme.metrics.spacing.xl);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(none_);
        column->addWidget(none_);
        heading_ = new QLabel(this);
        heading_->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, theme.metrics.spacing.xs);
        theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(heading_);
        column->addWidget(heading_);

        rows_ = new KeyedRowList(this);
        scroll_ = new QScrollArea(this);
        // The scroll area takes ownership of the rows here, and setWidget also turns on their
        // background filling. That is why the fill is switched off after this call: done earlier,
        // it would be undone.
        scroll_->setWidget(rows_);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        rows_->setAutoFillBackground(false);
        scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
        column->addWidget(scroll_);
        connect(&drafts(), &ChatDrafts::changed, this, &DraftsList::follow);
        // The first fill. It has to come last, because follow uses the labels, the rows and the
        // scroll area made above.
        follow();
    }

private:
    // Brings the whole sheet in line with the store: either the "no drafts" label shows, or the
    // heading and the rows do. It may run any number of times, as it reads the saved drafts
    // afresh.
    void follow() {
        const QList<ChatDraft> saved = drafts().saved(handle_.key);
        none_->setVisible(saved.isEmpty());
        heading_->setVisible(!saved.isEmpty());
        scroll_->setVisible(!saved.isEmpty());
        heading_->setText(countWords(saved.size(), QStringLiteral("draft")));
        // A row shows a draft as it was saved: an edited draft gets a new one.
        const auto keyOf = [](const ChatDraft& draft) {
            // The key holds what a row displays: id, time of saving, a hash of the text and the
            // secure mark. If any of them changes the key changes too, so the old row is replaced.
            // Something new shown by DraftRow must be added here, or rows would go on showing its
            // old value.
            return draft.id + QLatin1Char(' ') + QString::number(draft.updatedAt.millis()) + QLatin1Char(' ') +
                   QString::number(qHash(draft.text)) + (draft.secure ? QStringLiteral(" secure") : QString());
        };
        // The last callback, which would update a kept row, is empty because a row with an
        // unchanged key has nothing to update.
        rows_->setItems(std::vector<ChatDraft>(saved.begin(), saved.end()), keyOf,
                        [this](const ChatDraft& draft) { return rowFor(draft); }, [](QWidget*, const ChatDraft&) {});
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Three quarters of the free screen height, or 600 when there is no screen. With 1000
        // pixels free the limit is 750: rows needing 300 get at least 300, and rows needing 900
        // get 750 and scroll.
        const int tallest = screen ? screen->availableGeometry().height() * 3 / 4 : 600;
        scroll_->setMaximumHeight(tallest);
        scroll_->setMinimumHeight(std::min(tallest, rows_->sizeHint().height()));
    }

    // Each callback holds its own copy of the draft, so it still has the id and text it was made
    // for after the store's list has changed. Nothing here takes the row away after a deletion;
    // that is left to follow.
    QWidget* rowFor(const ChatDraft& draft) {
        return new DraftRow(
            draft,
            guardedCallback(this, [this, draft] {
                startOwnedTask(this, QStringLiteral("open draft"), [this, draft]() -> QCoro::Task<> {
                    auto opening = guarded(this, openChatDraft(this, handle_, composer_, draft));
                    const bool opened = co_await opening;
                    // A cancelled question gives false, and then the sheet stays open with the
                    // draft still in it.
                    if (opened) Navigator::close(this);
                });
            }),
            guardedCallback(this, [this, draft] {
                startOwnedTask(this, QStringLiteral("delete draft"), [this, draft] { return deleteChatDraft(this, draft); });
            }),
            rows_);
    }

    ChatHandle handle_;
    QPointer<ChatComposerState> composer_;
    QLabel* none_;
    QLabel* heading_;
    KeyedRowList* rows_;
    QScrollArea* scroll_;
};

}  // namespace

// The chip reads its chat's drafts through the handle's key, and follow runs at the end so that
// the text and visibility are right before the first change arrives.
ChatDraftsChip::ChatDraftsChip(ChatHandle handle, ChatComposerState* composer, QWidget* parent)
    : QPushButton(parent), handle_(std::move(handle)), composer_(composer) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.scheme.onSecondaryContainer.value_or(theme.scheme.onSurface);
    setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("edit_note"), 18, ink)));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    theme.text.labelLarge.withWeight(700).withColour(ink).applyTo(this);
    connect(&drafts(), &ChatDrafts::changed, this, &ChatDraftsChip::follow);
    connect(this, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("drafts sheet"), [this] { return showChatDrafts(this, handle_, composer_); });
    });
    follow();
}

void ChatDraftsChip::follow() {
    const qsizetype count = drafts().saved(handle_.key).size();
    setText(countWords(count, QStringLiteral("draft")) + QStringLiteral(" saved"));
    setAccessibleName(text());
    setVisible(count > 0);
}

void ChatDraftsChip::paintEvent(QPaintEvent* event) {
    {
        const Theme& theme = Theme::of(this);
        FillPainter painter(this, theme.scheme.secondaryContainer.value_or(theme.scheme.surface));
        // A radius of half the height makes the ends round: a chip 32 pixels high gets corners of
        // 16.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    QPushButton::paintEvent(event);
}

QCoro::Task<> showChatDrafts(QWidget* context, ChatHandle handle, ChatComposerState* composer) {
    VeltoSheetOptions options;
    options.dragHandle = true;
    options.scrollable = true;
    SheetBuilder list = [handle, composer](QWidget* parent) -> QWidget* { return new DraftsList(handle, composer, parent); };
    co_await veltoSheet(context, std::move(list), options);
}

// Handle and draft come by value because the coroutine can wait on a dialog, and references could
// be gone by then. For the same reason the text controller is held by a shared pointer and the
// composer by a QPointer, which turns null if the composer is deleted meanwhile.
QCoro::Task<bool> openChatDraft(QWidget* context, ChatHandle handle, ChatComposerState* composer, ChatDraft draft) {
    QPointer<ChatComposerState> state(composer);
    const std::shared_ptr<TextController> box = handle.composerText;
    if (!box) co_return false;
    const QString typed = box->text();
    // The question is asked only when words would be lost. A box with nothing but blanks, or with
    // exactly the draft's text, is replaced without asking.
    if (!typed.trimmed().isEmpty() && typed != draft.text) {
        VeltoDialogParts parts;
        parts.title = QStringLiteral("The box has words in it");
        parts.content = [](QWidget* parent) -> QWidget* {
            return VeltoDialogFrame::words(QStringLiteral("Save what is in the box as a draft before opening this one?"),
                                           parent);
        };
        parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QStringLiteral("cancel")),
                         DialogAction::closing(QStringLiteral("Replace it"), DialogButtonKind::text, QStringLiteral("replace")),
                         DialogAction::closing(QStringLiteral("Save it first"), DialogButtonKind::filled, QStringLiteral("save"))};
        const std::optional<QString> answer = co_await veltoDialog<QString>(context, std::move(parts));
        // A dialog closed without an answer counts as Cancel: box and draft stay as they are.
        // "Replace it" has no branch of its own and falls through to the lines below.
        if (!answer || *answer == QLatin1String("cancel")) co_return false;
        if (*answer == QLatin1String("save"))
            drafts().saveAside(handle.key, box->text(), state && state->secure());
    }
    box->setText(draft.text);
    if (state) state->setSecure(draft.secure);
    // Removed last, once the text is in the box, so the words are in at least one of the two
    // places throughout.
    drafts().remove(draft.id);
    co_return true;
}

// Asks with up to four lines of the draft in view, then removes it by id. Any answer but a
// confirmation leaves the store untouched.
QCoro::Task<> deleteChatDraft(QWidget* context, ChatDraft draft) {
    VeltoConfirmParts parts;
    const QString words = draft.text.trimmed();
    parts.content = [words](QWidget* parent) -> QWidget* { return cutText(words, 4, parent); };
    parts.confirmLabel = QStringLiteral("Delete");
    parts.destructive = true;
    const QString id = draft.id;
    if (co_await veltoConfirm(context, QStringLiteral("Delete this draft?"), std::move(parts))) drafts().remove(id);
}

}  // namespace velto
