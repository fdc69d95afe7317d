#include "chat_ui/src/page/composer/chat_composer_status.h"

#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_drafts_sheet.h"
#include "chat_ui/src/page/composer/pending_attachments_tray.h"
#include "chat_ui/src/page/composer/selfie_mode_banner.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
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
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onPress_ && rect().contains(event->position().toPoint())) onPress_();
    }

private:
    std::function<void()> onPress_;
};

}  // namespace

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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.secondaryContainer.value_or(theme.scheme.surface));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

ChatComposerStatus::ChatComposerStatus(ChatHandle handle, ChatComposerState* composer, std::function<void()> onSend,
                                       QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)), composer_(composer), onSend_(std::move(onSend)),
      parts_(new KeyedRowList(this)), pictures_(new PendingPictures(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(parts_);
    parts_->setSpacing(Theme::of(parent).metrics.spacing.xs);
    // A part whose own control changes the row (a chip's close) is deleted after its handler.
    parts_->setRemovedLater(true);
    connect(composer_, &Listenable::changed, this, &ChatComposerStatus::rebuild);
    connect(&ChatPageServices::current().draftStore(), &ChatDrafts::changed, this, &ChatComposerStatus::rebuild);
    if (handle_.chat) connect(handle_.chat, &VeltoChat::changed, this, &ChatComposerStatus::rebuild);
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
    const bool secure = composer_->secure() && !here;
    const bool drafts = !ChatPageServices::current().draftStore().saved(handle_.key).isEmpty();
    std::vector<ChatComposerTool> toolsOn;
    for (const ChatComposerTool& tool : VeltoChatExtensions::activeComposerTools())
        if (!tool.firstInTray && tool.offered(handle_) && tool.isOn && tool.isOn(handle_)) toolsOn.push_back(tool);
    const std::optional<SelfieModeBanner> banner = SelfieModeBanner::of(*composer_);
    Shown shown{waiting, secure, drafts, banner ? std::optional<QString>(banner->icon + QLatin1Char(' ') + banner->text) : std::nullopt, {}};
    for (const ChatComposerTool& tool : toolsOn)
        shown.tools << tool.label + QLatin1Char(' ') + (tool.onIcon.isEmpty() ? tool.icon : tool.onIcon) + QLatin1Char(' ') +
                           (tool.onLabel ? tool.onLabel(handle_) : tool.label);
    if (shownNow_ == shown) return;
    shownNow_ = shown;

    shows_ = banner || !composer_->pending().empty() || secure || drafts || !toolsOn.empty();
    setVisible(shows_);

    // Each part is known by what it shows: a change keeps the parts it leaves, with their focus,
    // and makes only the parts that are new.
    std::vector<Part> parts;
    if (banner) {
        parts.push_back({QStringLiteral("banner ") + *shown.banner, {},
                         [this, banner = *banner] { return new SelfieModeBannerView(banner, composer_, this); }});
    }
    const ChatHandle handle = handle_;
    if (!composer_->pending().empty()) {
        QStringList ids;
        for (const quint64 id : waiting) ids << QString::number(id);
        parts.push_back({QStringLiteral("pending ") + ids.join(QLatin1Char(' ')), {}, [this, handle] {
                             std::function<void()> attachMore;
                             if (const std::optional<ChatComposerTool> attach = VeltoChatExtensions::activeAttach()) {
                                 attachMore = guardedCallback(this, [this, handle, run = attach->run] {
                                     startTask(QStringLiteral("attach more"), run(this, handle));
                                 });
                             }
                             return new PendingAttachmentsTray(composer_, onSend_, attachMore, this, pictures_);
                         }});
    }
    std::vector<Part> chips;
    if (drafts) chips.push_back({QStringLiteral("drafts"), {}, [this] { return new ChatDraftsChip(handle_, composer_, this); }});
    QPointer<ChatComposerState> composer(composer_);
    if (secure) {
        chips.push_back({QStringLiteral("secure"), QStringLiteral("Guarantee read"), [this, composer] {
                             return new ComposerChip(
                                 QStringLiteral("lock"), QStringLiteral("Guarantee read"), QStringLiteral("Turn Guarantee read off"),
                                 guardedCallback(this,
                                                 [this] {
                                                     NotificationBar::show(this, QStringLiteral("Guarantee read on: they tap to read each message."));
                                                 }),
                                 guardedCallback(this,
                                                 [this, composer] {
                                                     if (!composer) return;
                                                     composer->setSecure(false);
                                                     NotificationBar::show(this, QStringLiteral("Guarantee read off."));
                                                 }),
                                 this);
                         }});
    }
    for (qsizetype i = 0; i < qsizetype(toolsOn.size()); ++i) {
        const ChatComposerTool& tool = toolsOn[size_t(i)];
        const QString text = tool.onLabel ? tool.onLabel(handle_) : tool.label;
        const QString icon = tool.onIcon.isEmpty() ? tool.icon : tool.onIcon;
        const QString hint = tool.hint;
        const ChatRun run = tool.run;
        chips.push_back({QStringLiteral("tool ") + shown.tools[i], text, [this, icon, text, hint, run, handle] {
                             return new ComposerChip(
                                 icon, text, QStringLiteral("Turn it off"),
                                 guardedCallback(this, [this, hint] { NotificationBar::show(this, hint); }),
                                 guardedCallback(this, [this, run, handle] { startTask(QStringLiteral("composer tool"), run(this, handle)); }),
                                 this);
                         }});
    }
    if (!chips.empty()) parts.push_back({QStringLiteral("chips"), {}, [this] { return new QWidget(this); }});
    parts_->setItems(
        parts, [](const Part& part) { return part.key; }, [](const Part& part) { return part.make(); }, [](QWidget*, const Part&) {});
    pictures_->keepOnly(composer_->pending());
    pending_ = nullptr;
    for (const QString& key : parts_->keys())
        if (key.startsWith(QLatin1String("pending "))) pending_ = qobject_cast<PendingAttachmentsTray*>(parts_->row(key));
    placeChips(chips);
}

void ChatComposerStatus::placeChips(const std::vector<Part>& chips) {
    QWidget* row = parts_->row(QStringLiteral("chips"));
    if (row != chipRow_) {
        // A new row: the chips of the last one went with it.
        chipRow_ = row;
        chips_.clear();
        if (row) {
            auto* flow = new FlowLayout(row, 6, 4);
            flow->setContentsMargins(0, 0, 0, 0);
        }
    }
    chipTexts_.clear();
    if (!chipRow_) return;
    QLayout* flow = chipRow_->layout();
    std::vector<std::pair<QString, QWidget*>> next;
    for (const Part& chip : chips) {
        QWidget* widget = chips_.take(chip.key);
        if (!widget) {
            widget = chip.make();
            widget->setParent(chipRow_);
            widget->show();
        }
        next.emplace_back(chip.key, widget);
    }
    // A chip whose control is being handled may go: it is hidden now and deleted after.
    for (QWidget* gone : std::as_const(chips_)) {
        flow->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    chips_.clear();
    for (const auto& [key, widget] : next) flow->removeWidget(widget);
    for (size_t i = 0; i < next.size(); ++i) {
        const auto& [key, widget] = next[i];
        flow->addWidget(widget);
        widget->raise();
        chips_.insert(key, widget);
        // The drafts chip counts on its own.
        auto* drafts = qobject_cast<ChatDraftsChip*>(widget);
        chipTexts_ << (drafts ? drafts->text() : chips[i].text);
    }
}

ChatDraftStatus::ChatDraftStatus(ChatHandle handle, QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.mutedText();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme.metrics.spacing.xs);
    icon_ = new VeltoIcon(QStringLiteral("save"), 16, ink, this);
    row->addWidget(icon_);
    label_ = new QLabel(this);
    theme.text.bodySmall.withColour(ink).applyTo(label_);
    row->addWidget(label_, 1);
    if (handle_.composerText) connect(handle_.composerText.get(), &TextController::changed, this, &ChatDraftStatus::follow);
    connect(&ChatPageServices::current().draftStore(), &ChatDrafts::changed, this, &ChatDraftStatus::follow);
    follow();
}

QString ChatDraftStatus::text() const { return isHidden() ? QString() : label_->text(); }

void ChatDraftStatus::follow() {
    const bool blank = !handle_.composerText || handle_.composerText->text().trimmed().isEmpty();
    setVisible(!blank);
    if (blank) return;
    const bool uploaded = ChatPageServices::current().draftStore().currentUploaded(handle_.key);
    icon_->setName(uploaded ? QStringLiteral("cloud_done") : QStringLiteral("save"));
    label_->setText(uploaded ? QStringLiteral("Draft saved to your account") : QStringLiteral("Draft saved on this device"));
}

}  // namespace velto
