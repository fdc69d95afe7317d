/*
 * Shows what will go with the next send as a column of banner, file tray and chips, and shows
 * where a draft is kept. Changes of the composer state, the draft store and the chat all lead to
 * rebuild, which gathers the inputs into a Shown value, compares it with the last one and lays the
 * column out again only if they differ. The chips' controls act on the composer or run a tool, and
 * the row follows through those same signals. ChatDraftStatus works apart from this, with follow
 * updating its icon and label in place.
 */
#include "chat_ui/src/page/composer/chat_composer_status.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_drafts_sheet.h"
#include "chat_ui/src/page/composer/pending_attachments_tray.h"
#include "chat_ui/src/page/composer/selfie_mode_banner.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace velto {

namespace {

// A pressable text inside a chip.
class ChipText : public QLabel {
public:
    ChipText(const QString& text, std::function<void()> onPress, QWidget* parent)
        : QLabel(text, parent), onPress_(std::move(onPress)) {
        if (onPress_) setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, and only inside the text, so a press can be called off by dragging away
    // first.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onPress_ && rect().contains(event->position().toPoint())) onPress_();
    }

private:
    std::function<void()> onPress_;
};

}  // namespace

// An empty onPress makes the text plain, without the hand cursor. onClose must hold a callable,
// since the close button calls it unchecked.
ComposerChip::ComposerChip(const QString& icon, const QString& text, const QString& closeTip,
                           std::function<void()> onPress, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.scheme.onSecondaryContainer.value_or(theme.scheme.onSurface);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xxs, theme.metrics.spacing.xs,
                            theme.metrics.spacing.xxs);
    row->setSpacing(theme.metrics.spacing.xs);
    row->addWidget(new VeltoIcon(icon, 18, ink, this));
    auto* label = new ChipText(text, std::move(onPress), this);
    theme.text.labelLarge.withColour(ink).applyTo(label);
    label->setMaximumWidth(260);
    row->addWidget(label);
    auto* close = new QToolButton(this);
    close->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("close"), 16, ink)));
    close->setAutoRaise(true);
    close->setToolTip(closeTip);
    close->setAccessibleName(closeTip);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [onClose] { onClose(); });
    row->addWidget(close);
}

void ComposerChip::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    FillPainter painter(this, theme.scheme.secondaryContainer.value_or(theme.scheme.surface));
    // A corner radius of half the height makes round ends: a chip 28 high gets a radius of 14.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

ChatComposerStatus::ChatComposerStatus(ChatHandle handle, ChatComposerState* composer, std::function<void()> onSend,
                                       QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)), composer_(composer), onSend_(std::move(onSend)),
      column_(new QVBoxLayout(this)), pictures_(new PendingPictures(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Theme::of(parent).metrics.spacing.xs);
    connect(composer_, &Listenable::changed, this, &ChatComposerStatus::rebuild);
    connect(&ChatPageServices::current().draftStore(), &ChatDrafts::changed, this, &ChatComposerStatus::rebuild);
    if (handle_.chat) connect(handle_.chat, &VeltoChat::changed, this, &ChatComposerStatus::rebuild);
    // shownNow_ is still empty here, so this first pass cannot match it and always sets the
    // visibility, even when there is nothing to show.
    rebuild();
}

QStringList ChatComposerStatus::chipTexts() const { return chipTexts_; }

bool ChatComposerStatus::showsSomething() const { return shows_; }

void ChatComposerStatus::rebuild() {
    // Every change of any chat comes here, and the member may be typing: the row is made again
    // only when what it shows changes, and the waiting files' tray only when the files do.
    std::vector<quint64> waiting;
    for (const PendingAttachment& file : composer_->pending()) waiting.push_back(file.id);
    const Conversation* conversation = handle_.conversation();
    const bool here = conversation && conversation->isHere();
    // The composer's flag may be on in a chat kept on this device only, but it gets no chip there.
    // Without a conversation, here is false and the flag alone decides.
    const bool secure = composer_->secure() && !here;
    const bool drafts = !ChatPageServices::current().draftStore().saved(handle_.key).isEmpty();
    std::vector<ChatComposerTool> toolsOn;
    // Tools placed first in the tray are left out, and so is a tool without an isOn callback,
    // which cannot tell whether it is on.
    for (const ChatComposerTool& tool : VeltoChatExtensions::activeComposerTools())
        if (!tool.firstInTray && tool.offered(handle_) && tool.isOn && tool.isOn(handle_)) toolsOn.push_back(tool);
    const std::optional<SelfieModeBanner> banner = SelfieModeBanner::of(*composer_);
    // Whatever the row draws from changing inputs has to be part of this value; a change left out
    // of it would not reach the screen. The banner and the tools are flattened to strings so that
    // the default comparison covers them, and a tool whose onLabel text changes causes a new
    // layout.
    Shown shown{waiting, secure, drafts, banner ? std::optional<QString>(banner->icon + QLatin1Char(' ') + banner->text) : std::nullopt, {}};
    for (const ChatComposerTool& tool : toolsOn)
        shown.tools << tool.label + QLatin1Char(' ') + (tool.onIcon.isEmpty() ? tool.icon : tool.onIcon) + QLatin1Char(' ') +
                           (tool.onLabel ? tool.onLabel(handle_) : tool.label);
    if (shownNow_ == shown) return;
    shownNow_ = shown;

    // If files 4 and 5 wait and only secure sending is turned on, the ids are equal and the same
    // tray goes back into the new column. If file 5 is dropped, the ids differ and a new tray is
    // made.
    PendingAttachmentsTray* kept = pending_ && pending_->ids() == waiting ? pending_ : nullptr;
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != kept) {
            // Deletion is put off because a chip's own close button can lead here through
            // changed(), while its click is still being handled. Hiding the widget keeps it from
            // staying in view until the event loop deletes it. The layout item does not own the
            // widget, so it is deleted separately.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    chipTexts_.clear();
    pending_ = nullptr;
    // The pictures belong to this widget and not to the tray, so they outlast a tray that is
    // replaced and are handed to the next one.
    pictures_->keepOnly(composer_->pending());

    shows_ = banner || !composer_->pending().empty() || secure || drafts || !toolsOn.empty();
    setVisible(shows_);
    // By now the old widgets are out of the column and pending_ is null, so the hidden row keeps
    // nothing from its last layout.
    if (!shows_) return;

    if (banner) {
        auto* view = new SelfieModeBannerView(*banner, composer_, this);
        column_->addWidget(view);
        view->show();
    }
    const ChatHandle handle = handle_;
    if (!composer_->pending().empty()) {
        // Stays empty when no attach tool is active. A kept tray goes on with the callback it was
        // built with.
        std::function<void()> attachMore;
        if (const std::optional<ChatComposerTool> attach = VeltoChatExtensions::activeAttach()) {
            attachMore = guardedCallback(
                this, [this, handle, run = attach->run] { startTask(QStringLiteral("attach more"), run(this, handle)); });
        }
        pending_ = kept ? kept : new PendingAttachmentsTray(composer_, onSend_, attachMore, this, pictures_);
        column_->addWidget(pending_);
        pending_->show();
    }
    // With only a banner or files to show, the column ends here and no empty chip line adds its
    // spacing.
    if (!drafts && !secure && toolsOn.empty()) return;

    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 6, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    if (drafts) {
        // Chips are added in the order drafts, Guarantee read, then tools, and chipTexts_ is
        // filled alongside so that it matches what is seen.
        auto* chip = new ChatDraftsChip(handle_, composer_, chips);
        flow->addWidget(chip);
        chipTexts_ << chip->text();
    }
    QPointer<ChatComposerState> composer(composer_);
    if (secure) {
        const QString text = QStringLiteral("Guarantee read");
        flow->addWidget(new ComposerChip(
            QStringLiteral("lock"), text, QStringLiteral("Turn Guarantee read off"),
            guardedCallback(this,
                            [this] { NotificationBar::show(this, QStringLiteral("Guarantee read on: they tap to read each message.")); }),
            guardedCallback(this,
                            [this, composer] {
                                if (!composer) return;
                                // This emits changed(), so rebuild runs before the call returns
                                // and this chip is already hidden when the notice appears. The
                                // notice hangs on the status widget, which stays.
                                composer->setSecure(false);
                                NotificationBar::show(this, QStringLiteral("Guarantee read off."));
                            }),
            chips));
        chipTexts_ << text;
    }
    for (const ChatComposerTool& tool : toolsOn) {
        const QString text = tool.onLabel ? tool.onLabel(handle_) : tool.label;
        // The hint and the run callback are copied because toolsOn ends with this method, while
        // the chip's callbacks are used later.
        const QString hint = tool.hint;
        const ChatRun run = tool.run;
        flow->addWidget(new ComposerChip(
            tool.onIcon.isEmpty() ? tool.icon : tool.onIcon, text, QStringLiteral("Turn it off"),
            guardedCallback(this, [this, hint] { NotificationBar::show(this, hint); }),
            guardedCallback(this, [this, run, handle] { startTask(QStringLiteral("composer tool"), run(this, handle)); }),
            chips));
        chipTexts_ << text;
    }
    column_->addWidget(chips);
    chips->show();
}

ChatDraftStatus::ChatDraftStatus(ChatHandle handle, QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.mutedText();
    QHBoxLayout* row = flushRow(this, theme.metrics.spacing.xs);
    icon_ = new VeltoIcon(QStringLiteral("save"), 16, ink, this);
    row->addWidget(icon_);
    label_ = new QLabel(this);
    theme.text.bodySmall.withColour(ink).applyTo(label_);
    row->addWidget(label_, 1);
    if (handle_.composerText) connect(handle_.composerText.get(), &TextController::changed, this, &ChatDraftStatus::follow);
    // The upload state can change without any typing, so the store is followed as well as the
    // text.
    connect(&ChatPageServices::current().draftStore(), &ChatDrafts::changed, this, &ChatDraftStatus::follow);
    follow();
}

// isHidden tells only whether this note itself was hidden, so the answer holds even while a parent
// is not on screen. The label keeps its old words when the note hides, hence the empty string.
QString ChatDraftStatus::text() const { return isHidden() ? QString() : label_->text(); }

void ChatDraftStatus::follow() {
    // No controller and text of spaces alone both count as blank; the note then hides and the
    // store is not asked.
    const bool blank = !handle_.composerText || handle_.composerText->text().trimmed().isEmpty();
    setVisible(!blank);
    if (blank) return;
    const bool uploaded = ChatPageServices::current().draftStore().currentUploaded(handle_.key);
    icon_->setName(uploaded ? QStringLiteral("cloud_done") : QStringLiteral("save"));
    label_->setText(uploaded ? QStringLiteral("Draft saved to your account") : QStringLiteral("Draft saved on this device"));
}

}  // namespace velto
