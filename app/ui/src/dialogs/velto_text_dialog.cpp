/*
 * Asks for a text or a number in a dialog and returns the checked answer. The ask functions fill a
 * VeltoTextQuestion, and openQuestion pushes a VeltoTextDialog for it and waits for the value the
 * dialog closes with. Inside the dialog edits pass through the filters from filtersOf, and refresh
 * then runs cleanedAnswer and answerError to update the message and the OK button. confirm repeats
 * the same check before closing. Exactly one of field_ and multiline_ is set, and the methods
 * branch on which one it is.
 */
#include "ui/src/dialogs/velto_text_dialog.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_icons.h"
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

namespace velto {

namespace {

constexpr int multilineMaxLines = 5;

// The limit keeps the later cast to qlonglong in range and stays below 2^53, up to which a double
// holds every whole number exactly. Infinity and NaN are not whole.
bool isWhole(double number) { return std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15; }

// Returns nothing unless the entire text parses: without decimals "12" gives 12, while "1.5",
// "1-2" and an empty text give nothing.
std::optional<double> readNumber(const QString& text, bool decimals) {
    bool ok = false;
    if (!decimals) {
        const qlonglong whole = text.toLongLong(&ok);
        return ok ? std::optional<double>(double(whole)) : std::nullopt;
    }
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Filters of a kind's field, applied to every edit the member makes.
std::vector<InputFormatter> filtersOf(const VeltoTextQuestion& q) {
    std::vector<InputFormatter> filters;
    switch (q.kind) {
    case VeltoTextKind::number:
        // Only keeps out characters; the order is not checked, so "1-2" can be typed and is
        // refused later by readNumber.
        filters.push_back(InputFormatters::deny(QRegularExpression(q.decimals ? "[^0-9.,\\-]" : "[^0-9\\-]")));
        break;
    case VeltoTextKind::pin:
    case VeltoTextKind::publicPin:
        filters.push_back(InputFormatters::digitsOnly());
        break;
    case VeltoTextKind::name:
    case VeltoTextKind::message:
        if (VeltoTextDialog::hooks.emojiFormatter) filters.push_back(VeltoTextDialog::hooks.emojiFormatter);
        break;
    default:
        break;
    }
    // Added last, after the filters that drop characters.
    if (q.maxLength) filters.push_back(InputFormatters::lengthLimit(*q.maxLength));
    return filters;
}

}  // namespace

// Whole numbers print without a fraction or exponent: 10080.0 becomes "10080". Others get the
// shortest text that reads back as the same double, such as "0.5", which fits the buffer with room
// to spare.
QString numberText(double number) {
    if (isWhole(number)) return QString::number(qlonglong(number));
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

// The form of the text that is checked and returned, which can differ from what the field shows.
QString cleanedAnswer(VeltoTextKind kind, const QString& text) {
    switch (kind) {
    case VeltoTextKind::password:
        // Spaces at either end may belong to a password, so it is not trimmed.
        return text;
    case VeltoTextKind::publicPin: {
        QString digits;
        for (QChar c : text)
            if (c >= '0' && c <= '9') digits += c;
        // "12 34" becomes "T1234". Without digits the result stays empty rather than "T", so that
        // answerError still sees an empty answer.
        return digits.isEmpty() ? QString() : "T" + digits;
    }
    default:
        return text.trimmed();
    }
}

// Expects text that has been through cleanedAnswer. Returns the message to show, or nothing when
// the answer can be accepted. The question's own validate runs last, so for a number it only sees
// text that parses and lies in range.
std::optional<QString> answerError(const VeltoTextQuestion& q, bool switchOn, const QString& answer) {
    // With the switch off the field does not count, whatever it holds.
    if (!switchOn) return std::nullopt;
    if (!q.isNumberQuestion()) {
        if (answer.isEmpty() && !q.allowEmpty) return QStringLiteral("Type something.");
        return q.validate ? q.validate(answer) : std::nullopt;
    }
    if (answer.isEmpty()) return QStringLiteral("Type a number.");
    const std::optional<double> number = readNumber(answer, q.decimals);
    if (!number) return q.decimals ? QStringLiteral("A number.") : QStringLiteral("A whole number.");
    // Both bounds are allowed values. At least one exists inside this block, so when `min` is
    // absent `max` can be read. With bounds 1 and 10080, "0" gives "Use 1 to 10080."; with only
    // the lower bound it gives "At least 1.".
    if ((q.min && *number < *q.min) || (q.max && *number > *q.max)) {
        if (!q.min) return "At most " + numberText(*q.max) + ".";
        if (!q.max) return "At least " + numberText(*q.min) + ".";
        return "Use " + numberText(*q.min) + " to " + numberText(*q.max) + ".";
    }
    return q.validate ? q.validate(answer) : std::nullopt;
}

// The initialisers of controller_ and on_ read question_, so question_ must be declared before
// them in the class. A question without a switch counts as switched on.
VeltoTextDialog::VeltoTextDialog(VeltoTextQuestion question, QWidget* parent)
    : QWidget(parent), question_(std::move(question)), controller_(new TextController(question_.initial.value_or(QString()), this)),
      on_(question_.switchLabel ? question_.switchOn : true) {
    const QString initial = controller_->text();
    // Selects the start of the given text up to selectTo, or all of it. For "photo.jpg" a selectTo
    // of 5 selects "photo", and 20 is held to the length, 9.
    const int end = question_.selectTo ? qBound(0, *question_.selectTo, int(initial.size())) : int(initial.size());
    controller_->setValue({initial, {0, end}});

    QWidget* body = buildBody();
    std::optional<DialogIcon> icon;
    if (!question_.icon.isEmpty()) icon = DialogIcon{.glyph = question_.icon};
    frame_ = new VeltoDialogFrame(
        {.icon = icon,
         .title = question_.title,
         .content = body,
         .actions = {DialogAction::closing("Cancel", DialogButtonKind::text, {}),
                     {question_.okLabel, DialogButtonKind::filled, [this](QWidget*) { confirm(); }}}},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // Has to come after frame_ is set, because refresh reaches the OK button through it. It also
    // disables OK at once if the initial text cannot be accepted.
    refresh();
}

QWidget* VeltoTextDialog::buildBody() {
    const Theme& theme = Theme::of(parentWidget());
    const ColorScheme& s = theme.scheme;
    auto* body = new QWidget(this);
    QVBoxLayout* column = flushColumn(body);
    if (question_.explain) {
        auto* explain = new QLabel(*question_.explain, body);
        explain->setWordWrap(true);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(explain);
        column->addWidget(explain);
        column->addSpacing(theme.metrics.spacing.l);
    }
    if (question_.switchLabel) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        auto* label = new QLabel(*question_.switchLabel, body);
        theme.text.bodyLarge.withColour(s.onSurface).applyTo(label);
        texts->addWidget(label);
        // Shown by refresh only while the switch is off.
        switchLine_ = new QLabel("Off: no limit", body);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(switchLine_);
        texts->addWidget(switchLine_);
        row->addLayout(texts, 1);
        switch_ = new ToggleSwitch(on_, body);
        switch_->setAccessibleName(*question_.switchLabel);
        // Turning the switch off also clears any error, since answerError accepts everything then,
        // so OK becomes available.
        connect(switch_, &ToggleSwitch::toggled, this, [this](bool on) {
            on_ = on;
            refresh();
        });
        row->addWidget(switch_, 0, Qt::AlignVCenter);
        column->addLayout(row);
        column->addSpacing(theme.metrics.spacing.s);
    }
    column->addWidget(buildField(body));
    if (question_.below) {
        column->addSpacing(theme.metrics.spacing.s);
        column->addWidget(question_.below(body));
    }
    return body;
}

// Makes either field_ or multiline_ and leaves the other null. A password stays on one line even
// if several are asked for, because only the TextField is given the obscure setting.
QWidget* VeltoTextDialog::buildField(QWidget* parent) {
    const Theme& theme = Theme::of(parentWidget());
    const bool multiline = (question_.multiline || question_.kind == VeltoTextKind::message) &&
                           question_.kind != VeltoTextKind::password;
    if (!multiline) {
        field_ = new TextField(controller_, decoration(), parent);
        // A question with neither label nor hint ("New thread") names its field by its title.
        if (question_.label.value_or(QString()).isEmpty() && question_.hint.value_or(QString()).isEmpty())
            field_->input()->setAccessibleName(question_.title);
        // Set after the field is made, because the field's decoration brings a length limit that
        // replaces the controller's filters.
        controller_->setFormatters(filtersOf(question_));
        field_->input()->installEventFilter(this);
        setFocusProxy(field_->input());
        // Connected after the initial text was set, so errors stay hidden until the first change.
        connect(controller_, &TextController::changed, this, [this] {
            showErrors_ = true;
            refresh();
        });
        return field_;
    }
    // Several lines: the field grows from one line to five, and Enter makes a new line.
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.xs);
    if (question_.label) {
        auto* label = new QLabel(*question_.label, box);
        theme.text.bodySmall.withColour(theme.components.fieldLabel).applyTo(label);
        column->addWidget(label);
    }
    // The text goes in before textChanged is connected, so filling the editor does not count as an
    // edit.
    multiline_ = new QPlainTextEdit(controller_->text(), box);
    multiline_->setFont(theme.text.bodyLarge.fontFor(parentWidget()));
    multiline_->setPlaceholderText(question_.hint.value_or(QString()));
    multiline_->setAccessibleName(question_.label.value_or(question_.hint.value_or(question_.title)));
    multiline_->setTabChangesFocus(true);
    connect(multiline_, &QPlainTextEdit::textChanged, this, [this] {
        fitMultiline();
        // The editor changes first and the controller filters afterwards: the whole text is
        // proposed, and whatever the filters rejected is taken out of the editor again below.
        const TextValue proposed{multiline_->toPlainText(), TextSelection::collapsed(multiline_->textCursor().position())};
        const TextValue kept = controller_->edit(proposed);
        if (kept.text != proposed.text) {
            // Without the blocker setPlainText would emit textChanged and enter this handler
            // again.
            QSignalBlocker quiet(multiline_);
            multiline_->setPlainText(kept.text);
            QTextCursor cursor = multiline_->textCursor();
            // setPlainText moves the cursor to the start, so it is put back where the controller
            // left it, no further than the end of the kept text.
            cursor.setPosition(qMin(kept.selection.extent, int(kept.text.size())));
            multiline_->setTextCursor(cursor);
        }
        showErrors_ = true;
        refresh();
    });
    controller_->setFormatters(filtersOf(question_));
    // The lines are known only once the box has its width: a text given to edit wraps then.
    multiline_->viewport()->installEventFilter(this);
    fitMultiline();
    column->addWidget(multiline_);
    multilineError_ = new QLabel(box);
    multilineError_->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.scheme.error).applyTo(multilineError_);
    // Room for two lines of message; a longer one is cut off rather than making the dialog grow.
    multilineError_->setMaximumHeight(2 * multilineError_->fontMetrics().lineSpacing());
    column->addWidget(multilineError_);
    setFocusProxy(multiline_);
    return box;
}

// Built afresh on each refresh, since it depends on masked_, showErrors_, on_ and the current
// text.
FieldDecoration VeltoTextDialog::decoration() {
    FieldDecoration d{.label = question_.label.value_or(QString()),
                      .hint = question_.hint.value_or(QString()),
                      .maxLength = question_.maxLength,
                      .obscure = question_.kind == VeltoTextKind::password && masked_};
    // Shows the T that cleanedAnswer puts in front, so only the digits are typed.
    if (question_.kind == VeltoTextKind::publicPin) d.prefix = "<b>T</b>";
    if (question_.kind == VeltoTextKind::password) {
        auto* self = this;
        // Toggling needs no change to the field here: refresh builds a new decoration from
        // masked_.
        d.suffix = FieldSuffix{VeltoIcons::glyph(masked_ ? "visibility" : "visibility_off"), VeltoIcons::font(22),
                               [self] {
                                   self->masked_ = !self->masked_;
                                   self->refresh();
                               },
                               masked_ ? "Show" : "Hide"};
    }
    if (showErrors_) d.error = answerError(question_, on_, answer());
    return d;
}

// With several lines the editor is the source of the text; otherwise the controller is.
QString VeltoTextDialog::currentText() const { return multiline_ ? multiline_->toPlainText() : controller_->text(); }

QString VeltoTextDialog::answer() const { return cleanedAnswer(question_.kind, currentText()); }

QPushButton* VeltoTextDialog::okButton() const { return frame_->defaultButton(); }

QString VeltoTextDialog::shownError() const {
    if (field_) return field_->errorText();
    // isVisibleTo asks whether the label would show if the dialog did, so the answer is right
    // before the dialog is on screen too.
    return multilineError_->isVisibleTo(this) ? multilineError_->text() : QString();
}

// Brings everything that depends on the text, the switch or the mask up to date. It is called
// after each of them changes, and calling it again changes nothing.
void VeltoTextDialog::refresh() {
    const std::optional<QString> error = answerError(question_, on_, answer());
    if (field_) {
        field_->setDecoration(decoration());
        controller_->setFormatters(filtersOf(question_));  // the decoration's limit replaced them
        field_->setEnabled(on_);
        if (field_->suffixButton()) field_->suffixButton()->setToolTip(masked_ ? "Show" : "Hide");
    } else {
        // The message waits for showErrors_, but the OK button below does not: an untouched empty
        // question shows no error, yet OK is disabled.
        multilineError_->setText(showErrors_ ? error.value_or(QString()) : QString());
        multilineError_->setVisible(showErrors_ && error);
        multiline_->setEnabled(on_);
    }
    if (switchLine_) switchLine_->setVisible(!on_);
    if (okButton()) okButton()->setEnabled(!error);
}

// Reached from the OK button and from Enter in the single-line field. Enter does not pass through
// the button, so the answer is checked again here even though refresh disables OK.
void VeltoTextDialog::confirm() {
    const QString a = answer();
    if (answerError(question_, on_, a)) {
        showErrors_ = true;
        refresh();
        return;
    }
    if (!question_.isNumberQuestion()) {
        Navigator::close(this, a);
        return;
    }
    NumberAnswer number;
    // A switch turned off closes the dialog with a NumberAnswer that holds no number, which
    // callers can tell apart from a cancelled dialog.
    if (on_) number.number = readNumber(a, question_.decimals);
    Navigator::close(this, QVariant::fromValue(number));
}

// Runs after each edit and whenever the viewport is resized, as both can change how the text
// wraps.
void VeltoTextDialog::fitMultiline() {
    // Every block laid out at the box's width, as many lines as it wraps into, up to five.
    QAbstractTextDocumentLayout* layout = multiline_->document()->documentLayout();
    // Summed block by block because a QPlainTextEdit's document reports its height in lines, not
    // pixels.
    double height = 0;
    for (QTextBlock block = multiline_->document()->begin(); block.isValid(); block = block.next())
        height += layout->blockBoundingRect(block).height();
    const int line = multiline_->fontMetrics().lineSpacing();
    // With a line spacing of 20, wrapped text 60 high gives 3 lines and 140 gives 7, held to 5. An
    // empty text still gets one line.
    const int lines = qBound(1, qRound(height / line), multilineMaxLines);
    multiline_->setFixedHeight(lines * line + 2 * int(multiline_->document()->documentMargin()) + 4);
}

// Watches the editor's viewport for its width and the single-line input for Enter. The null checks
// matter because only one of the two exists.
bool VeltoTextDialog::eventFilter(QObject* watched, QEvent* event) {
    if (multiline_ && watched == multiline_->viewport() && event->type() == QEvent::Resize) fitMultiline();
    if (field_ && watched == field_->input() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            confirm();
            // The key is used up here and does not go on to the input.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Completes with the value the dialog closes with. Without a navigator the result is empty, as it
// is for a dialog that gives no answer.
QCoro::Task<std::optional<QVariant>> openQuestion(const QWidget* context, VeltoTextQuestion question) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    QPointer<QWidget> source = navigator;
    // The builder keeps its own copy of the question, because it runs when the route makes its
    // content.
    VeltoDialogParts parts{.builder = [question](QWidget* parent) { return new VeltoTextDialog(question, parent); }};
    auto route = veltoDialogRoute(std::move(parts), source);
    co_return co_await navigator->push(std::move(route));
}

}  // namespace

QCoro::Task<std::optional<QString>> askText(const QWidget* context, QString title, AskTextOptions o) {
    VeltoTextQuestion question{.title = std::move(title),
                               .explain = o.explain,
                               .label = o.label,
                               .hint = o.hint,
                               .initial = o.initial,
                               .okLabel = o.okLabel,
                               .kind = o.kind,
                               .maxLength = o.maxLength,
                               .multiline = o.multiline || o.kind == VeltoTextKind::message,
                               .allowEmpty = o.allowEmpty,
                               .selectTo = o.selectTo,
                               .validate = o.validate,
                               .below = o.below,
                               .icon = o.icon};
    const std::optional<QVariant> answer = co_await openQuestion(context, std::move(question));
    // Checks for an actual string instead of a convertible value. An empty string, possible with
    // allowEmpty, is still an answer and differs from no result.
    if (!answer || answer->typeId() != QMetaType::QString) co_return std::nullopt;
    co_return answer->toString();
}

// The lower bound is required, the upper one optional. No switch is shown, so an accepted answer
// holds a number and an empty result means that none was given.
QCoro::Task<std::optional<double>> askNumber(const QWidget* context, double min, QString title, QString label,
                                             AskNumberOptions o) {
    VeltoTextQuestion question{.title = std::move(title),
                               .label = std::move(label),
                               .okLabel = o.okLabel,
                               .kind = VeltoTextKind::number,
                               .decimals = o.decimals,
                               .min = min,
                               .max = o.max};
    // Written without a fraction when whole: 5.0 becomes "5", which the whole-number reader
    // accepts.
    if (o.initial) question.initial = numberText(*o.initial);
    const std::optional<QVariant> answer = co_await openQuestion(context, std::move(question));
    if (!answer || !answer->canConvert<NumberAnswer>()) co_return std::nullopt;
    co_return answer->value<NumberAnswer>().number;
}

// Without a current delay the switch starts off, and the disabled field already holds `fallback`,
// ready for when it is turned on.
VeltoTextQuestion autoDelayQuestion(std::optional<int> current, int fallback) {
    return {.title = "Auto delay",
            .explain = "Every message you write here goes as a delayed message, sent by the server this many minutes "
                       "later. You can cancel each one until it goes. From 1 to 10080 minutes (a week).",
            .label = "Minutes",
            .initial = QString::number(current.value_or(fallback)),
            .okLabel = "Save",
            .kind = VeltoTextKind::number,
            .min = 1,
            .max = 10080,
            .switchLabel = "Turn on auto delay",
            .switchOn = current.has_value()};
}

// Has two kinds of empty: no AutoDelayAnswer means the dialog gave no answer and the setting
// should stay, while an answer without minutes means the delay was switched off.
QCoro::Task<std::optional<AutoDelayAnswer>> askNumberSetting(const QWidget* context, std::optional<int> current,
                                                              int fallback) {
    QCoro::Task<std::optional<QVariant>> asked = openQuestion(context, autoDelayQuestion(current, fallback));
    const std::optional<QVariant> answer = co_await std::move(asked);
    if (!answer || !answer->canConvert<NumberAnswer>()) co_return std::nullopt;
    const std::optional<double> number = answer->value<NumberAnswer>().number;
    AutoDelayAnswer delay;
    // The question limits the number to 1 to 10080, so it fits an int.
    if (number) delay.minutes = int(std::lround(*number));
    co_return delay;
}

}  // namespace velto
