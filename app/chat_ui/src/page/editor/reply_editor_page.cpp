/*
 * Lays out the editor as one column and keeps its widgets in step with state that lives elsewhere.
 * The constructor settles which composer to use, makes its own copy of the chat handle, builds the
 * rows and then connects the signals. Text, composer and history changes all end in followText(),
 * and the trackpad flag ends in showMode(); the click handlers change that state and leave the
 * redraw to those two. The box is bound to the handle's composer text, which is also what Send
 * returns. Rows must be built before the first showMode() and followText(), since both use their
 * widgets unchecked.
 */
#include "chat_ui/src/page/editor/reply_editor_page.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_composer_status.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/text/double_tap_text_menu.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/text/velto_trackpad.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The quote at the top: the author in bold over the words, with a left edge in the primary colour.
class QuoteCard : public QWidget {
public:
    QuoteCard(const QString& author, const QString& words, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)) {
        const Theme& theme = Theme::of(parent);
        auto* column = new QVBoxLayout(this);
        // The extra 4 on the left is the width of the coloured edge that paintEvent draws.
        column->setContentsMargins(theme.metrics.spacing.m + 4, theme.metrics.spacing.s, theme.metrics.spacing.m,
                                   theme.metrics.spacing.s);
        auto* name = new QLabel(author, this);
        theme.text.titleSmall.withWeight(700).withColour(theme.scheme.onSurface).applyTo(name);
        name->setVisible(!author.isEmpty());
        column->addWidget(name);
        // A quote without words, such as one that has an author only, still gets a readable line.
        auto* said = new QLabel(words.isEmpty() ? QStringLiteral("Message") : words, this);
        said->setObjectName(QStringLiteral("quotedWords"));
        said->setWordWrap(true);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(said);
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(said);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Caps name and words together at 160, before margins and spacing: a name 20 high leaves
        // 140 for the words, and a longer quote scrolls inside the card.
        scroll->setMaximumHeight(160 - name->sizeHint().height());
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        column->addWidget(scroll);
        // Tests the member, because the parameter was moved from in the initialiser list.
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip rounds the background and the edge alike, so the coloured strip follows the
        // card's left corners.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        painter.fillRect(rect(), theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
        painter.fillRect(QRect(0, 0, 4, height()), theme.scheme.primary);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the card does not count, so a press can be called off by dragging
        // away.
        if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The editor's box: it tells the process-wide flag whether it has the focus.
class EditorBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // The base handler runs first so the text cursor and selection behave as usual; the shared
    // flag is set afterwards.
    void focusInEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusInEvent(event);
        VeltoChatPage::fullEditorFocused().setValue(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        VeltoChatPage::fullEditorFocused().setValue(false);
    }
};

// Makes an icon-only button: the name serves as tooltip and as accessible name because no text is
// shown. The icon is 24 pixels inside a target of at least 48. The parent also supplies the theme.
QToolButton* toolButton(const QString& icon, const QString& name, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(VeltoIcons::pixmap(icon, 24, theme.scheme.primary)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setMinimumSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The base class is initialised before the members, so the title is read before parts is moved
// away.
ReplyEditorPage::ReplyEditorPage(Parts parts, QWidget* parent)
    : PageFrame(parts.title, parent), parts_(std::move(parts)) {
    // An explicitly given composer wins, then the handle's own. With neither, the page creates one
    // as its child and remembers that it has to close it.
    composer_ = parts_.composer ? parts_.composer : parts_.handle.composer;
    if (!composer_) {
        composer_ = new ChatComposerState(this);
        ownsComposer_ = true;
    }
    // A bar offered through this copy of the handle lands in this page's slot. The composer is
    // then written into the copy too, so the status row, the tray and the draft code given handle_
    // work on the same one as the page.
    handle_ = parts_.handle.withComposerBar(guardedCallback(this, [this](ChatComposerBar bar) {
        bar_ = std::move(bar);
        showBar();
    }));
    handle_.composer = composer_;

    const Theme& theme = Theme::of(parent);
    setFillsHeight(true);
    QVBoxLayout* column = bodyLayout();
    const Spacing& gap = theme.metrics.spacing;
    column->setContentsMargins(gap.m, gap.xs, gap.m, gap.m);
    column->setSpacing(theme.metrics.spacing.s);
    if (!parts_.quoted.isEmpty() || !parts_.quotedAuthor.isEmpty())
        column->addWidget(new QuoteCard(parts_.quotedAuthor, parts_.quoted, parts_.onQuoteTap, body()));
    if (!parts_.note.isEmpty()) {
        auto* note = new QLabel(parts_.note, body());
        note->setWordWrap(true);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
        column->addWidget(note);
    }
    // The slot holds either the status row or a bar that replaces it; showBar() swaps them in
    // place, so the rows below keep their order.
    barSlot_ = new QVBoxLayout;
    column->addLayout(barSlot_);
    status_ = new ChatComposerStatus(handle_, composer_, {}, body());
    barSlot_->addWidget(status_);

    box_ = new EditorBox(body());
    PlainTextBinding::bind(handle_.composerText.get(), box_);
    box_->setPlaceholderText(QStringLiteral("Write here"));
    box_->setAccessibleName(QStringLiteral("Write here"));
    // Tab moves on to the next control instead of typing a tab character, which keeps the buttons
    // reachable by keyboard.
    box_->setTabChangesFocus(true);
    box_->setMinimumHeight(120);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(box_);
    // The two-argument arg() fills %1 and %2 in one pass and the next call fills %3: a spacing of
    // 8 ends as "padding: 8px".
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 12px; padding: %3px; }")
                            .arg(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface).name(),
                                 theme.scheme.onSurface.name())
                            .arg(gap.s));
    DoubleTapTextMenu::attach(box_);
    // The box is the row with a stretch factor, so it takes the spare height and gives it back
    // down to its minimum of 120.
    column->addWidget(box_, 1);

    draftStatus_ = new ChatDraftStatus(handle_, body());
    column->addWidget(draftStatus_);
    column->addWidget(controls());
    tools_ = toolRow();
    column->addWidget(tools_);
    TrackpadOptions options;
    options.history = &composer_->history();
    // The trackpad gets a plus button of its own, because the tool row with the other one is
    // hidden while the trackpad shows.
    options.leading = plusButton(body());
    options.onKeyboard = guardedCallback(this, [this] { keyboardStep(); });
    trackpad_ = new VeltoTrackpad(handle_.composerText.get(), box_, options, body());
    column->addWidget(trackpad_);

    connect(&trackpadMode_, &Listenable::changed, this, &ReplyEditorPage::showMode);
    connect(handle_.composerText.get(), &TextController::changed, this, &ReplyEditorPage::followText);
    connect(composer_, &Listenable::changed, this, &ReplyEditorPage::followText);
    // The history is attached to the same text the box edits, so the undo and redo buttons act on
    // what is typed here.
    composer_->history().attach(handle_.composerText.get());
    connect(&composer_->history(), &Listenable::changed, this, &ReplyEditorPage::followText);
    // Neither signal has fired yet, so both are run once by hand to give the widgets their first
    // state.
    showMode();
    followText();
    box_->setFocus();
}

// The flag is cleared here too, in case the page goes while the box has the focus. The composer
// text can outlive the page, so its signals are cut before close() and before the members go; Qt's
// own disconnect would come later, in the QObject destructor. A composer passed in from outside is
// left open.
ReplyEditorPage::~ReplyEditorPage() {
    VeltoChatPage::fullEditorFocused().setValue(false);
    disconnect(handle_.composerText.get(), nullptr, this, nullptr);
    if (ownsComposer_) composer_->close();
}

// The parts are held by value, so the caller's copy need not last until the editor closes, and
// context is used just before the wait begins.
QCoro::Task<std::optional<QString>> ReplyEditorPage::open(QWidget* context, Parts parts) {
    auto route = PageRoute::of([parts] { return new ReplyEditorPage(parts); });
    route->setFullScreenDialog(true);
    co_return co_await Navigator::of(context)->push<QString>(std::move(route));
}

QWidget* ReplyEditorPage::controls() {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(body());
    // The three controls share one row where they fit and wrap on a narrow window.
    auto* layout = new FlowLayout(row, theme.metrics.spacing.s, theme.metrics.spacing.s);
    layout->setContentsMargins(0, 0, 0, 0);
    // A fixed size with the hint as minimum width keeps labels whole: the flow layout wraps a
    // button to the next row instead of squeezing it.
    const auto fitted = [](VeltoButton* button) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setMinimumWidth(button->sizeHint().width());
        return button;
    };
    saveDraft_ = fitted(new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Save draft"), QStringLiteral("save"), row));
    connect(saveDraft_, &QPushButton::clicked, this, [this] { saveAsDraft(handle_, composer_, saveDraft_); });
    layout->addWidget(saveDraft_);
    // Filled with a lock while secure sending is on, outlined with an open lock while it is off.
    secureOn_ = fitted(new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Guarantee read"), QStringLiteral("lock"), row));
    secureOff_ = fitted(new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Guarantee read"), QStringLiteral("lock_open"), row));
    // Both looks of the button are built at once and share one handler; followText() shows the one
    // that matches the composer.
    for (VeltoButton* secure : {secureOn_, secureOff_}) {
        connect(secure, &QPushButton::clicked, this, &ReplyEditorPage::toggleSecure);
        layout->addWidget(secure);
    }
    auto* send = fitted(new VeltoButton(VeltoButton::Kind::filled, parts_.sendLabel, QStringLiteral("send"), row));
    send->setObjectName(QStringLiteral("editorSend"));
    // At least 104 wide: a hint of 90 becomes 104, while a longer label with a hint of 130 keeps
    // 130.
    send->setMinimumSize(qMax(104, send->minimumWidth()), 44);
    // The text goes out untrimmed, and an empty one is still a value, which open() returns as an
    // empty string and not as none.
    connect(send, &QPushButton::clicked, this, [this] {
        Navigator::close(this, QVariant(handle_.composerText->text()));
    });
    layout->addWidget(send);
    return row;
}

QToolButton* ReplyEditorPage::plusButton(QWidget* parent) {
    auto* plus = toolButton(QStringLiteral("add_circle_outline"), QStringLiteral("More ways to add and send"), parent);
    connect(plus, &QToolButton::clicked, this, [this] {
        // The tray is a coroutine, so the click starts it as a task owned by the page. It is
        // handed the trackpad flag itself, so a change made there reaches showMode().
        startOwnedTask(this, QStringLiteral("editor tray"), [this]() -> QCoro::Task<> {
            auto showing = guarded(this, showComposerTray(this, handle_, composer_, &trackpadMode_));
            co_await showing;
        });
    });
    return plus;
}

QWidget* ReplyEditorPage::toolRow() {
    auto* row = new QWidget(body());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes the buttons to the right end.
    layout->addStretch();
    layout->addWidget(plusButton(row));
    undo_ = toolButton(QStringLiteral("undo"), QStringLiteral("Undo"), row);
    connect(undo_, &QToolButton::clicked, this, [this] { composer_->history().undo(); });
    layout->addWidget(undo_);
    redo_ = toolButton(QStringLiteral("redo"), QStringLiteral("Redo"), row);
    connect(redo_, &QToolButton::clicked, this, [this] { composer_->history().redo(); });
    layout->addWidget(redo_);
    auto* mouse = toolButton(QStringLiteral("mouse"), QStringLiteral("Mouse"), row);
    // Setting the flag hides this very row through showMode(); the way back is the trackpad's
    // keyboard key, which calls keyboardStep().
    connect(mouse, &QToolButton::clicked, this, [this] { trackpadMode_.setValue(true); });
    layout->addWidget(mouse);
    return row;
}

// Empties the slot and fills it again. Deleting a layout item leaves its widget alive, so an old
// bar is removed separately, and with deleteLater() because one of its own handlers may still be
// running. The status row is kept for reuse.
void ReplyEditorPage::showBar() {
    while (QLayoutItem* item = barSlot_->takeAt(0)) {
        if (item->widget() && item->widget() != status_) item->widget()->deleteLater();
        delete item;
    }
    // No builder, or a builder that returns null, brings the status row back. While a bar stands
    // in, the status row is still a child of the body, so it has to be hidden explicitly.
    QWidget* bar = bar_ ? bar_(body()) : nullptr;
    status_->setVisible(!bar);
    barSlot_->addWidget(bar ? bar : status_);
}

// Exactly one of tool row and trackpad is visible. The text cursor is doubled in width in trackpad
// mode so it is easier to follow.
void ReplyEditorPage::showMode() {
    const bool pad = trackpadMode_.value();
    tools_->setVisible(!pad);
    trackpad_->setVisible(pad);
    box_->setCursorWidth(pad ? 4 : 2);
}

void ReplyEditorPage::followText() {
    // Text made of blanks and line breaks alone trims to nothing and cannot be saved as a draft.
    saveDraft_->setEnabled(!handle_.composerText->text().trimmed().isEmpty());
    const bool secure = composer_->secure();
    secureOn_->setVisible(secure);
    secureOff_->setVisible(!secure);
    undo_->setEnabled(composer_->history().canUndo());
    redo_->setEnabled(composer_->history().canRedo());
}

void ReplyEditorPage::toggleSecure() {
    // The old value is read before the change, since the message depends on which way the switch
    // went. The buttons are not touched here: they follow the composer's change signal.
    const bool wasOn = composer_->secure();
    composer_->setSecure(!wasOn);
    if (handle_.say)
        handle_.say(wasOn ? QStringLiteral("Guarantee read off.")
                          : QStringLiteral("Guarantee read on: they tap to see it, and you know they read it."));
}

// Leaves trackpad mode first, which brings the tool row back, then returns the focus to the box
// for typing.
void ReplyEditorPage::keyboardStep() {
    trackpadMode_.setValue(false);
    box_->setFocus();
}

}  // namespace velto
