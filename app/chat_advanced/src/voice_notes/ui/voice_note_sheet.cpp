/*
 * Lets the user play a recorded voice note back, edit its words and then send or discard it.
 * Written words arrive from a background task and fill the field only if the user has not touched
 * it; edited_ and filling_ tell the two kinds of change apart. Both buttons end in
 * Navigator::close, Send with the trimmed text and Discard with no value, and that result goes
 * back to whoever awaits reviewVoiceNote.
 */
#include "chat_advanced/src/voice_notes/ui/voice_note_sheet.h"

#include "chat_advanced/src/voice_notes/ui/voice_note_bar.h"
#include "chat_advanced/src/voice_notes/voice_note_words.h"
#include "media/src/ui/inline_audio.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Typed letters that begin a sentence come out as capitals: the first of the field, and the
// first after a full stop, a question or exclamation mark, or a line break. Pasted and filled
// words are left as they are.
class SentenceCapitals : public QObject {
public:
    // The field is the parent and so deletes the filter with itself; the creator need not keep a
    // pointer.
    explicit SentenceCapitals(QPlainTextEdit* field) : QObject(field), field_(field) { field->installEventFilter(this); }

protected:
    // Swaps a lower-case key press for a new one with the capital and Shift, and swallows the
    // first. The new event passes through this filter too, but its text is no longer lower case,
    // so it goes on to the field and there is no loop.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys without text, such as arrows, and control characters, such as those of Ctrl
        // shortcuts, fail these tests and pass through unchanged.
        if (typed.size() != 1 || !typed[0].isLower() || !startsSentence()) return false;
        QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ShiftModifier, typed.toUpper(),
                          key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(field_, &capital);
        return true;
    }

private:
    bool startsSentence() const {
        const QTextCursor cursor = field_->textCursor();
        // Typing replaces a selection, so what counts is the text before the selection's start,
        // not before the cursor.
        const QString before = field_->toPlainText().left(cursor.selectionStart());
        for (qsizetype i = before.size() - 1; i >= 0; --i) {
            const QChar c = before[i];
            // Line breaks must be tested before spaces, since isSpace() is true for them as well.
            // Otherwise "word", a break and a letter would be judged by the "d" and stay lower
            // case.
            if (c == u'\n' || c == QChar::ParagraphSeparator) return true;
            if (c.isSpace()) continue;
            // The nearest character that is not a space decides: after "Done. " it is the full
            // stop and the letter is raised, after "Done " it is the "e" and the letter stays.
            return c == u'.' || c == u'?' || c == u'!';
        }
        // Nothing but spaces, or nothing at all, stands before the cursor.
        return true;
    }

    QPlainTextEdit* field_;
};

}  // namespace


VoiceNoteSheet::VoiceNoteSheet(QString path, qint64 seconds, std::shared_ptr<VoiceNoteWords> words, QWidget* parent)
    : QWidget(parent), words_(std::move(words)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QVBoxLayout(this);
    const int inset = theme.metrics.spacing.l;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(theme.metrics.spacing.m);

    auto* title = new QLabel(QStringLiteral("Voice note, ") + QString::number(seconds) + QStringLiteral(" s"), this);
    theme.text.titleMedium.withColour(s.onSurface).applyTo(title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    column->addWidget(new InlineAudio({.load = [path]() -> QCoro::Task<std::optional<QString>> { co_return path; },
                                       .label = QStringLiteral("Play it back")},
                                      this));

    progress_ = new QLabel(this);
    progress_->setWordWrap(true);
    theme.text.bodyMedium.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(progress_);
    column->addWidget(progress_);

    field_ = new QPlainTextEdit(this);
    field_->setAccessibleName(QStringLiteral("Words"));
    field_->setPlaceholderText(QStringLiteral("Words"));
    new SentenceCapitals(field_);
    const int line = QFontMetrics(field_->font()).lineSpacing();
    // The field takes between two and six lines of its font, plus 16 pixels; longer text scrolls.
    field_->setMinimumHeight(line * 2 + 16);
    field_->setMaximumHeight(line * 6 + 16);
    column->addWidget(field_);
    // Null words_ means no transcriber is at work: the field starts empty, nothing fills it, and
    // the progress line stays hidden.
    auto* hint = new QLabel(words_ ? QStringLiteral("The transcriber's words; fix them if need be.")
                                   : QStringLiteral("Type what it says, if you like."),
                            this);
    hint->setWordWrap(true);
    theme.text.bodySmall.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(hint);
    column->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    auto* discard = new QPushButton(VeltoIcons::pixmap(QStringLiteral("delete"), 18, s.primary), QStringLiteral("Discard"), this);
    discard->setFlat(true);
    theme.text.labelLarge.withColour(s.primary).applyTo(discard);
    buttons->addWidget(discard);
    buttons->addStretch();
    auto* send = new QPushButton(this);
    send->setIcon(sendOrAttachIcons(s.onPrimary));
    send->setIconSize(QSize(44, 20));
    send->setMinimumSize(120, 48);
    send->setToolTip(sendOrAttachTip());
    send->setAccessibleName(sendOrAttachTip());
    send->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 24px; }").arg(s.primary.name()));
    buttons->addWidget(send);
    column->addLayout(buttons);

    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText emits textChanged as well, so filling_ must be up while the transcriber's
        // words go in, or they would count as the user's edit.
        if (!filling_) edited_ = true;
    });
    // Send does not wait for the transcriber, and empty text is still a send: it closes with an
    // empty string, where Discard closes with no value.
    connect(send, &QPushButton::clicked, this, [this] { Navigator::close(this, QVariant(field_->toPlainText().trimmed())); });
    connect(discard, &QPushButton::clicked, this, [this] {
        startTask(QStringLiteral("voice note discard"), [](QPointer<VoiceNoteSheet> sheet) -> QCoro::Task<> {
            const bool yes = co_await veltoConfirm(sheet, QStringLiteral("Discard this voice note?"),
                                                   {.confirmLabel = QStringLiteral("Discard"), .destructive = true});
            // The sheet may have gone while the question was up, so the pointer is checked before
            // closing.
            if (sheet && yes) Navigator::close(sheet);
        }(this));
    });
    if (words_) {
        connect(&words_->percent(), &Listenable::changed, this, &VoiceNoteSheet::redraw);
        // The task holds its own share of the words object, which must outlive the wait even when
        // the sheet is closed first. The sheet itself is held weakly and checked afterwards.
        startTask(QStringLiteral("voice note words"), [](QPointer<VoiceNoteSheet> sheet,
                                                        std::shared_ptr<VoiceNoteWords> words) -> QCoro::Task<> {
            const QString written = co_await words->words();
            if (!sheet) co_return;
            // The user's text wins over words that come late. Typing something and deleting it
            // again counts as an edit too, so the field then stays empty.
            if (!sheet->edited_) {
                sheet->filling_ = true;
                sheet->field_->setPlainText(written.trimmed());
                sheet->filling_ = false;
            }
            sheet->redraw();
        }(this, words_));
    }
    redraw();
}

// isHidden() is false for a label set to show inside a sheet that is not on screen yet, where
// isVisible() would also be false; so the text can be read before the sheet appears.
QString VoiceNoteSheet::progressText() const { return progress_->isHidden() ? QString() : progress_->text(); }

// Runs once at the end of construction, on each change of the percentage and after the words
// arrive; that last call lets the line go away once done() is true.
void VoiceNoteSheet::redraw() {
    const bool writing = words_ && !words_->done();
    progress_->setVisible(writing);
    if (writing) {
        progress_->setText(QStringLiteral("Transcribing audio… ") + QString::number(words_->percent().value()) +
                           QStringLiteral("% · send now and its words follow"));
    }
}

// Dismissing and dragging are switched off, so a stray click or pull does not drop the note
// without the Discard question. The caller gets the text on a send, possibly empty, and no value
// on a discard.
QCoro::Task<std::optional<QString>> reviewVoiceNote(const QWidget* context, QString path, qint64 seconds,
                                                    std::shared_ptr<VoiceNoteWords> words) {
    auto showing = veltoSheet<QString>(
        context, [path, seconds, words](QWidget* parent) { return new VoiceNoteSheet(path, seconds, words, parent); },
        {.dismissible = false, .draggable = false});
    co_return co_await showing;
}

}  // namespace velto
