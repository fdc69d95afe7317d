/*
 * Builds the pad, arrow cells and edit buttons around one TrackpadEditor and turns their signals
 * into calls on it. The editor's redraw signal and the history's changed signal both lead to
 * refresh, which sets the look of the buttons from the current state. Edits made by typing,
 * cutting, pasting, undo and redo are passed on to the caller through told. Copy and paste run as
 * tasks owned by the widget, and clipboardHasText_ remembers between checks whether Paste is to be
 * shown.
 */
#include "ui/src/text/velto_trackpad.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/graphemes.h"
#include "ui/src/text/paste_into.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/text/trackpad_parts.h"
#include "ui/src/text/velto_select_text_icon.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/velto_icons.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {
constexpr double selectionButtonHeight = 50.4;

// At 24 across the icon is below the 48 that words need, so it is drawn with bars and the font
// family has no effect. The fill must come first, because a new pixmap's contents are undefined.
QPixmap selectAllIcon(const QColor& colour, const QString& family) {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    VeltoSelectTextIcon::paint(p, QRectF(0, 0, 24, 24), true, colour, family);
    return picture;
}
}  // namespace

// The options are moved into options_, so the body reads the member and not the emptied parameter.
// The controller and the history are held as plain pointers and must outlive the pad; the field is
// a QPointer and may go earlier.
VeltoTrackpad::VeltoTrackpad(TextController* controller, QWidget* field, TrackpadOptions options, QWidget* parent)
    : QWidget(parent), controller_(controller), field_(field), options_(std::move(options)),
      editor_(controller, field, this), repeat_(new WidgetTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    editor_.acceptsOutsideSelection = options_.acceptsOutsideSelection;
    // A field that already has the focus is left alone here, so the on-screen keyboard is not
    // hidden again on its account.
    editor_.focusIfNeeded = [this] {
        if (!field_ || !field_->hasFocus()) focusField();
    };
    connect(&editor_, &TrackpadEditor::redraw, this, &VeltoTrackpad::refresh);

    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.s);
    auto* top = new QHBoxLayout;
    top->setSpacing(theme.metrics.spacing.s);
    auto* padColumn = new QWidget(this);
    buildPadColumn(padColumn);
    top->addWidget(padColumn, 0, Qt::AlignTop);
    top->addWidget(buildArrowBlock(), 1);
    column->addLayout(top);
    auto* buttons = new QWidget(this);
    buildEditButtons(buttons);
    column->addWidget(buttons);

    if (options_.history) connect(options_.history, &Listenable::changed, this, &VeltoTrackpad::refresh);
    // Another app may have filled or emptied the clipboard while this one was in the background.
    AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed) checkClipboard();
    });
    // Both calls must follow the building above, since refresh uses pad_, selectionButton_ and
    // cancel_ without a null check. The second is needed too: checkClipboard refreshes only when
    // its answer differs from the initial false, and Cancel would otherwise start out visible.
    checkClipboard();
    refresh();
    // After the first frame: the field takes the focus without the on-screen keyboard.
    QMetaObject::invokeMethod(this, [this] { focusField(); }, Qt::QueuedConnection);
}

VeltoTrackpad::~VeltoTrackpad() { repeat_->cancel(); }

void VeltoTrackpad::buildPadColumn(QWidget* padColumn) {
    const int size = options_.padSize;
    // The arrow block has the same height, so the two stand level. With the default size of 210
    // the column is 214 high; the selection button takes 50 of it and the pad gets the other 164,
    // less two xs gaps.
    padColumn->setFixedSize(size, size + 4);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    auto* layout = new QVBoxLayout(padColumn);
    layout->setContentsMargins(0, gap.xs, 0, 0);
    layout->setSpacing(gap.xs);
    pad_ = new TrackpadPad(padColumn);
    connect(pad_, &TrackpadPad::tapped, this, [this] { padTapped(); });
    connect(pad_, &TrackpadPad::dragStarted, this, [this] { padDragStarted(); });
    connect(pad_, &TrackpadPad::dragged, this, [this](double dx, double dy) { padDragged(dx, dy); });
    layout->addWidget(pad_, 1);
    selectionButton_ = new SelectionButton(padColumn);
    connect(selectionButton_, &SelectionButton::tapped, this, [this] { selectionButtonTapped(); });
    connect(selectionButton_, &SelectionButton::held, this, [this] { selectionButtonHeld(); });
    selectionButton_->setFixedHeight(qRound(selectionButtonHeight));
    layout->addWidget(selectionButton_);
}

QWidget* VeltoTrackpad::buildArrowBlock() {
    auto* block = new QWidget(this);
    block->setFixedHeight(options_.padSize + 4);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(0, gap.xs, 0, 0);
    grid->setSpacing(gap.xs + gap.xxs);
    using Arrow = TrackpadEditor::Arrow;
    // Makes one arrow cell. The direction is bound to the press only; a release stops whichever
    // arrow is repeating, as all four share one timer.
    auto arrow = [this, block](const QString& label, const QString& icon, Arrow which) {
        auto* cell = new ArrowCell(label, icon, block);
        connect(cell, &ArrowCell::pressed, this, [this, which] { pressArrow(which); });
        connect(cell, &ArrowCell::released, this, [this] { releaseArrow(); });
        return cell;
    };
    grid->addWidget(buildCorner(options_.leading, true), 0, 0);
    grid->addWidget(arrow("Up", "arrow_upward", Arrow::up), 0, 1);
    grid->addWidget(buildCorner(options_.trailing, false), 0, 2);
    grid->addWidget(arrow("Left", "arrow_back", Arrow::left), 1, 0);
    grid->addWidget(arrow("Down", "arrow_downward", Arrow::down), 1, 1);
    grid->addWidget(arrow("Right", "arrow_forward", Arrow::right), 1, 2);
    for (int i = 0; i < 3; ++i) grid->setColumnStretch(i, 1);
    for (int i = 0; i < 2; ++i) grid->setRowStretch(i, 1);
    return block;
}

// A corner cell: the caller's element above, Undo (left) or Redo (right) below.
QWidget* VeltoTrackpad::buildCorner(QWidget* top, bool undo) {
    auto* cell = new QWidget(this);
    QVBoxLayout* halves = flushColumn(cell);
    if (top) {
        // The cell becomes the parent of the caller's element, which is therefore deleted together
        // with the trackpad.
        top->setParent(cell);
        halves->addWidget(top, 1, Qt::AlignCenter);
    } else {
        halves->addStretch(1);
    }
    // Without a history, or when read-only, undo_ and redo_ stay null, which is why refresh checks
    // them. The stretch in the other branch keeps the upper half the same size.
    if (options_.history && !options_.readOnly) {
        VeltoTextHistory* history = options_.history;
        auto* button =
            new RoundIconButton(undo ? "undo" : "redo", undo ? "Undo" : "Redo", Theme::of(this).scheme.primary, 40, cell);
        connect(button, &RoundIconButton::tapped, this, [this, history, undo] {
            if (undo) history->undo();
            else history->redo();
            // The history writes straight to the controller, so the caller has to be told from
            // here.
            told();
        });
        (undo ? undo_ : redo_) = button;
        halves->addWidget(button, 1, Qt::AlignCenter);
    } else {
        halves->addStretch(1);
    }
    return cell;
}

QToolButton* VeltoTrackpad::editButton(const QString& label, const QPixmap& icon, bool highlighted,
                                       std::function<void()> action) {
    const Theme& theme = Theme::of(this);
    auto* button = new QToolButton(this);
    button->setText(label);
    button->setIcon(icon);
    button->setIconSize(QSize(icon.width(), icon.height()));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // A tap must not take the focus away from the text field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(36);
    button->setAccessibleName(label);
    theme.text.labelLarge.withColour(theme.scheme.onSurface).applyTo(button);
    if (highlighted) {
        button->setStyleSheet(QString("QToolButton { background: %1; border-radius: 8px; padding: %2px %3px; }")
                                  .arg(theme.scheme.primaryContainer.value_or(theme.scheme.primary).name())
                                  .arg(theme.metrics.spacing.xxs)
                                  .arg(theme.metrics.spacing.s));
    }
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

void VeltoTrackpad::buildEditButtons(QWidget* row) {
    const Theme& theme = Theme::of(this);
    const QColor ink = theme.scheme.onSurface;
    auto icon = [&](const QString& name) { return VeltoIcons::pixmap(name, 18, ink); };
    auto* flow = new FlowLayout(row, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    auto add = [&](QToolButton* button) {
        button->setParent(row);
        flow->addWidget(button);
        return button;
    };
    cancel_ = add(editButton("Cancel", icon("deselect"), true, [this] { editor_.cancelSelect(); }));
    add(editButton("Select all", selectAllIcon(ink, font().family()), false, [this] { editor_.selectAll(); }));
    // Calling start(cut) copies nothing yet: it returns the click handler, which starts the task
    // at each click.
    auto start = [this](bool cut) { return [this, cut] { startOwnedTask(this, "trackpad copy", [this, cut] { return copy(cut); }); }; };
    if (!options_.readOnly) add(editButton("Cut", icon("content_cut"), false, start(true)));
    add(editButton("Copy", icon("content_copy"), false, start(false)));
    if (!options_.readOnly) {
        pasteButton_ = add(editButton("Paste", icon("content_paste"), false,
                                      [this] { startOwnedTask(this, "trackpad paste", [this] { return paste(); }); }));
        add(editButton("Space", icon("space_bar"), false, [this] { typeText(QStringLiteral(" ")); }));
        add(editButton("New line", icon("keyboard_return"), false, [this] { typeText(QStringLiteral("\n")); }));
        // No text at all stands for deleting, as opposed to a string to type.
        add(editButton("Delete", icon("backspace"), false, [this] { typeText(std::nullopt); }));
    }
    if (options_.onKeyboard) add(editButton("Keyboard", icon("keyboard"), true, [this] { options_.onKeyboard(); }));
}

// Does nothing while the pad is hidden, which is why the constructor queues its call instead of
// making it directly. The keyboard is hidden even if the field had the focus already, as it may be
// open from before.
void VeltoTrackpad::focusField() {
    if (!field_ || !isVisible()) return;
    if (!field_->hasFocus()) field_->setFocus(Qt::OtherFocusReason);
    if (QInputMethod* input = QGuiApplication::inputMethod()) input->hide();
}

void VeltoTrackpad::refresh() {
    const bool selecting = editor_.isSelecting();
    pad_->setSelecting(selecting);
    selectionButton_->setSelecting(selecting);
    cancel_->setVisible(selecting);
    if (pasteButton_) pasteButton_->setVisible(clipboardHasText_);
    if (options_.history) {
        if (undo_) undo_->setActive(options_.history->canUndo());
        if (redo_) redo_->setActive(options_.history->canRedo());
    }
}

void VeltoTrackpad::told() {
    if (options_.onChanged) options_.onChanged(controller_->text());
}

void VeltoTrackpad::typeText(const std::optional<QString>& text) {
    if (editor_.type(text)) told();
}

// While selecting, a tap on the pad ends the selection mode; otherwise it brings the focus back to
// the field.
void VeltoTrackpad::padTapped() {
    if (editor_.isSelecting()) editor_.toggleSelect();
    else focusField();
}

// One timer serves both phases: after 400 ms the single shot restarts it as a periodic one, with a
// step every 80 ms, or 12 to 13 a second. A finger lifted before 400 ms has moved the caret by
// exactly one step.
void VeltoTrackpad::pressArrow(TrackpadEditor::Arrow arrow) {
    editor_.step(arrow);
    repeat_->startOnce(repeatWaitMs, [this, arrow] {
        repeat_->startPeriodic(repeatEveryMs, [this, arrow] { editor_.step(arrow); });
    });
}

void VeltoTrackpad::releaseArrow() { repeat_->cancel(); }

void VeltoTrackpad::selectionButtonTapped() {
    if (editor_.isSelecting()) startOwnedTask(this, "trackpad copy", [this] { return copy(false); });
    else editor_.toggleSelect();
}

void VeltoTrackpad::selectionButtonHeld() {
    // Holding only turns the selection mode on. Unlike a tap, it does nothing when the mode is
    // already on, so it never copies.
    if (!editor_.isSelecting()) editor_.toggleSelect();
}

void VeltoTrackpad::checkClipboard() {
    const bool has = TextClipboard::hasText();
    if (has == clipboardHasText_) return;
    clipboardHasText_ = has;
    refresh();
}

// Counts graphemes, not QChars, so an emoji made of several code units is one character: "Copied 1
// character."
QString VeltoTrackpad::copiedWords(bool cut, const QString& copied, bool nothingSelected) const {
    if (nothingSelected && !cut) return "Nothing selected: copied all the words.";
    const int n = graphemes::count(copied);
    return QString("%1%2 character%3.").arg(cut ? "Cut " : "Copied ").arg(n).arg(n == 1 ? "" : "s");
}

// With nothing selected, a copy takes the whole text, but a cut only shows a notice, so that it
// can't empty the field by surprise. An empty text gives a notice in both cases.
QCoro::Task<> VeltoTrackpad::copy(bool cut) {
    QString copied = editor_.selected();
    const QString text = controller_->text();
    if (copied.isEmpty() && (cut || text.isEmpty())) {
        NotificationBar::show(this, text.isEmpty() ? "There are no words to copy yet."
                                                   : "Nothing selected: tap Start Selection, then move to pick out words.");
        co_return;
    }
    // Has to be noted before copied is replaced by the whole text, since the message depends on
    // it.
    const bool nothingSelected = copied.isEmpty();
    if (nothingSelected) copied = text;
    TextClipboard::put(copied);
    if (cut) editor_.cutSelection();
    editor_.clearAnchor();
    // Set without asking the clipboard, as text was just put there; the refresh below then shows
    // Paste.
    clipboardHasText_ = true;
    if (!cut) editor_.moveTo(editor_.caret());
    refresh();
    NotificationBar::show(this, copiedWords(cut, copied, nothingSelected));
    if (cut) told();
    else if (options_.onCopied) options_.onCopied();
}

QCoro::Task<> VeltoTrackpad::paste() {
    // Marks changes to the controller as the pad's own for as long as the paste is awaited. It is
    // cleared before the result is looked at, so a failed paste does not leave it set.
    editor_.setOwnChange(true);
    auto pasting = guarded(this, TextPaste::pasteInto(this, controller_));
    const bool pasted = co_await pasting;
    editor_.setOwnChange(false);
    if (!pasted) {
        // The clipboard may have lost its text since the last check, in which case the Paste
        // button goes away.
        checkClipboard();
        co_return;
    }
    // The paste went to the controller and not through the editor, so the editor has to take over
    // the new value before the anchor is cleared and the buttons are refreshed.
    editor_.takeCurrent();
    editor_.clearAnchor();
    refresh();
    told();
}

}  // namespace velto
