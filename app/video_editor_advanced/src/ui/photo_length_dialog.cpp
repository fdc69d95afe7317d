/*
 * Asks how long photos show and closes the dialog with a double: the typed seconds, or
 * photoLength::untilTheEnd. Edits of the text and switches between the radio buttons run
 * refresh(), which sets the field, its error and the Next button from those two inputs. Next and
 * the Enter key both end in next(), which checks the text again before it closes. The text is read
 * by readSeconds from the track edit sheet, so both places accept the same way of writing a
 * number.
 */
#include "video_editor_advanced/src/ui/photo_length_dialog.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "video_editor_advanced/src/ui/track_edit_sheet.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace photoLength {

// Both limits are in range: "0,2" reads as 0.2 and passes, while "0.1" and "14401" give none.
// untilTheEnd is -1, below the shortest length, so typed text can never be mistaken for it.
std::optional<double> valid(const QString& text) {
    const std::optional<double> length = readSeconds(text);
    if (!length || *length < shortest || *length > longest) return std::nullopt;
    return length;
}

}  // namespace photoLength

PhotoLengthDialog::PhotoLengthDialog(int count, const QString& words, QWidget* parent)
    : QWidget(parent), text_(new TextController(QStringLiteral("5"), this)) {
    const Theme& theme = Theme::of(parent);
    const Spacing& space = theme.metrics.spacing;
    auto* body = new QWidget(this);
    QVBoxLayout* column = flushColumn(body, space.s);
    auto* choices = new QButtonGroup(this);
    forLength_ = new QRadioButton(QStringLiteral("For a length"), body);
    forLength_->setChecked(true);
    choices->addButton(forLength_);
    column->addWidget(forLength_);
    field_ = new TextField(text_, {.suffix = FieldSuffix{.glyph = QStringLiteral("seconds"), .font = {}, .onTap = {}, .accessibleName = QStringLiteral("seconds")}}, body);
    field_->suffixButton()->setFocusPolicy(Qt::NoFocus);
    field_->input()->setAccessibleName(QStringLiteral("Length"));
    field_->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->input()->installEventFilter(this);
    column->addWidget(field_);
    untilEnd_ = new QRadioButton(QStringLiteral("Until the end of ") + words, body);
    choices->addButton(untilEnd_);
    column->addWidget(untilEnd_);
    if (count >= 2) {
        auto* sharing = new QLabel(QStringLiteral("One after another, sharing the time left equally"), body);
        sharing->setWordWrap(true);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(sharing);
        column->addWidget(sharing);
    }
    auto* frame = new VeltoDialogFrame(
        {.icon = DialogIcon{.glyph = QStringLiteral("timer")},
         .title = count == 1 ? QStringLiteral("How long does the photo show?") : QStringLiteral("How long does each photo show?"),
         .content = body,
         .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, {}),
                     {QStringLiteral("Next"), DialogButtonKind::filled, [this](QWidget*) { next(); }}}},
        this);
    // Takes the button of the last action, so Next has to stay last in the list above.
    next_ = frame->actions()->buttons().back();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // refresh() uses field_ and next_, so the signals are connected only once both exist.
    connect(text_, &TextController::changed, this, [this] { refresh(); });
    connect(choices, &QButtonGroup::buttonToggled, this, [this] { refresh(); });
    setFocusProxy(field_->input());
    text_->setSelection({0, int(text_->text().size())});
    // The field has the focus with all of its text chosen, so typing replaces the 5.
    QTimer::singleShot(0, field_->input(), [input = field_->input()] {
        input->setFocus(Qt::OtherFocusReason);
        input->selectAll();
    });
    refresh();
}

void PhotoLengthDialog::refresh() {
    // The text counts only while a length is chosen. With "abc" in the field, switching to the
    // other choice clears the error, disables the field and enables Next; switching back brings
    // the error up again.
    const bool byLength = forLength_->isChecked();
    const bool ok = !byLength || photoLength::valid(text_->text());
    field_->setEnabled(byLength);
    FieldDecoration decoration = field_->decoration();
    decoration.error = byLength && !ok ? std::optional<QString>(QStringLiteral("Use 0.2 to 14400.")) : std::nullopt;
    if (decoration.error != field_->decoration().error) field_->setDecoration(decoration);
    next_->setEnabled(ok);
}

// Enter in the field gets here even while Next is disabled, so the text is checked once more and
// nothing closes when it is out of range.
void PhotoLengthDialog::next() {
    if (untilEnd_->isChecked()) {
        Navigator::close(this, photoLength::untilTheEnd);
        return;
    }
    if (const std::optional<double> length = photoLength::valid(text_->text())) Navigator::close(this, *length);
}

// Enter is consumed whether or not next() closed the dialog, so the key goes no further.
bool PhotoLengthDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_->input() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            next();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<double>> askPhotoLength(const QWidget* context, int count, QString words) {
    VeltoDialogParts parts{.builder = [count, words](QWidget* parent) { return new PhotoLengthDialog(count, words, parent); }};
    co_return co_await veltoDialog<double>(context, std::move(parts));
}

}  // namespace velto
