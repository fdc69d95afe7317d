#include "chat_ui/src/page/title/chat_title.h"

#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/ui/member_state_bars.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

class TitleArea : public QWidget {
public:
    TitleArea(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
        if (tap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (tap_ && rect().contains(event->position().toPoint())) tap_();
    }

private:
    std::function<void()> tap_;
};

QString rgba(const QColor& colour, double alpha = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF() * alpha);
}

// Sends the friend request of the page's chat. It belongs to the page, whose title bar (and the
// button in it) is made anew on every redraw while the request is on its way.
QCoro::Task<> askFriend(QPointer<ChatPageView> page, qint64 userId) {
    ChatPageState& state = page->state();
    state.askingFriend = true;
    state.redraw();
    try {
        auto asking = guarded(page, VeltoZavevid::instance().ask(userId));
        const QString answer = co_await asking;
        auto refreshing = guarded(page, FriendRequests::instance().refresh());
        co_await refreshing;
        page->say(answer == QLatin1String("accepted") ? QStringLiteral("You are Velto One friends now.")
                                                      : QStringLiteral("Friend request sent."));
    } catch (const std::exception& error) {
        page->say(QString::fromUtf8(error.what()));
    }
    state.askingFriend = false;
    state.redraw();
}

// The friend-request button, a compact tonal one: "Request sent" and off while a request waits
// or is on its way. Where the bar leaves it less room than its words need (a narrow window), it
// shows only its icon; the words stay its tooltip and accessible name.
class AskButton : public QPushButton {
public:
    static constexpr int height = 32;
    static constexpr int padding = 12;
    static constexpr int iconSize = 18;

    AskButton(ChatPageView& page, qint64 userId, QWidget* parent) : QPushButton(parent), page_(&page), userId_(userId) {
        const Theme& theme = Theme::of(parent);
        const ColorScheme& s = theme.scheme;
        const QColor fill = s.secondaryContainer.value_or(s.secondary);
        const QColor ink = s.onSecondaryContainer.value_or(s.onSecondary);
        // The padding goes with the words: the icon alone sits in the middle of a circle.
        const auto style = [&](int sidePadding) {
            return QStringLiteral("QPushButton{border:none;border-radius:%1px;padding:0px %2px;background:%3;color:%4;}"
                                  "QPushButton:disabled{background:%5;color:%6;}"
                                  "QPushButton:focus{border:2px solid %7;}")
                .arg(height / 2)
                .arg(sidePadding)
                .arg(rgba(fill), rgba(ink), rgba(s.onSurface, 0.12), rgba(s.onSurface, 0.38), rgba(s.secondary));
        };
        wordsStyle_ = style(padding);
        iconStyle_ = style(0);
        setFont(theme.text.labelLarge.fontFor(parent));
        QIcon icon;
        icon.addPixmap(VeltoIcons::pixmap(QStringLiteral("person_add"), iconSize, ink), QIcon::Normal);
        icon.addPixmap(VeltoIcons::pixmap(QStringLiteral("person_add"), iconSize, [&] {
                           QColor faded = s.onSurface;
                           faded.setAlphaF(0.38f);
                           return faded;
                       }()),
                       QIcon::Disabled);
        setIcon(icon);
        setIconSize(QSize(iconSize, iconSize));
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        connect(&FriendRequests::instance(), &FriendRequests::changed, this, &AskButton::follow);
        connect(this, &QPushButton::clicked, this, [this] {
            if (!page_ || page_->state().askingFriend) return;
            QPointer<ChatPageView> page = page_;
            startOwnedTask(page, QStringLiteral("friend request"), [page, userId = userId_] { return askFriend(page, userId); });
        });
        follow();
    }

    QSize sizeHint() const override { return compact_ ? QSize(height, height) : QSize(labelledWidth(), height); }
    QSize minimumSizeHint() const override { return QSize(height, height); }

    // Follows the title area's width once it stands in it.
    void watchArea() {
        if (parentWidget()) parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) choose();
        return QPushButton::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        showWords();
    }

private:
    // The name the chat goes by keeps this much room (or its whole width, when less) before
    // the button gives up its words.
    static constexpr int nameRoom = 120;

    int labelledWidth() const { return 2 * padding + iconSize + 8 + fontMetrics().horizontalAdvance(label_); }
    // Words or the icon alone, by the room the title area has beside its other parts.
    void choose() {
        QWidget* area = parentWidget();
        QLayout* row = area ? area->layout() : nullptr;
        const auto* name = area ? area->findChild<ElidedText*>(QStringLiteral("chatName")) : nullptr;
        if (!row || !name) return;
        int others = row->spacing() * (row->count() - 1);
        for (int index = 0; index < row->count(); ++index) {
            QLayoutItem* item = row->itemAt(index);
            // The words (name and member count) take what is left.
            if (item->widget() && item->widget() != this) others += item->sizeHint().width();
        }
        const int nameWants = std::min(nameRoom, name->fontMetrics().horizontalAdvance(name->text()));
        const bool compact = area->width() - others - labelledWidth() < nameWants;
        if (compact == compact_) return;
        compact_ = compact;
        updateGeometry();
        showWords();
    }
    void showWords() {
        const bool words = !compact_ && width() >= labelledWidth();
        const QString shown = words ? label_ : QString();
        if (text() == shown && !styleSheet().isEmpty()) return;
        setStyleSheet(words ? wordsStyle_ : iconStyle_);
        setText(shown);
    }
    void follow() {
        const bool pending = FriendRequests::instance().sentTo(userId_).has_value();
        const bool asking = page_ && page_->state().askingFriend;
        label_ = pending ? QStringLiteral("Request sent") : QStringLiteral("Send Friend Request");
        setToolTip(label_);
        // A screen reader hears that the request is on its way while the button is off for it.
        setAccessibleName(asking ? QStringLiteral("Sending friend request") : label_);
        setEnabled(!pending && !asking);
        updateGeometry();
        choose();
        showWords();
    }
    QPointer<ChatPageView> page_;
    qint64 userId_;
    QString wordsStyle_;
    QString iconStyle_;
    QString label_;
    bool compact_ = false;
};

}  // namespace

QWidget* chatTitle(ChatPageView& page, const QString& name, QWidget* parent) {
    ChatPageState& state = page.state();
    const VeltoChatPage& kind = state.page;
    const Conversation* conversation = state.chat.conversation(state.key);
    ChatPageView* shown = &page;
    std::function<void()> tap;
    if (kind.isFriend() && kind.userId > 0) {
        const qint64 userId = kind.userId;
        tap = guardedCallback(shown, [shown, userId, name] {
            appRoutes::start(shown, appRoutes::member, appRoutes::memberOf(userId));
        });
    } else if (kind.isGroup()) {
        tap = guardedCallback(shown, [shown] {
            startOwnedTask(shown, QStringLiteral("group info"), [shown] { return shown->openGroupInfo(); });
        });
    }
    auto* area = new TitleArea(std::move(tap), parent);
    const Theme& theme = Theme::of(&page);
    QHBoxLayout* row = flushRow(area, theme.metrics.spacing.s);
    if (kind.isGroup()) {
        auto* avatar = new VeltoIconCircle(QStringLiteral("group"), theme.scheme.secondary, 32, {}, area);
        row->addWidget(avatar);
    } else {
        MemberPictureOptions options;
        options.userId = kind.isSelf() ? state.chat.me() : kind.userId;
        options.name = name;
        options.radius = 16;
        row->addWidget(new MemberPicture(options, area));
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* title = new ElidedText(name, 1, area);
    title->setObjectName(QStringLiteral("chatName"));
    TextStyle style = theme.text.titleMedium.withWeight(700);
    if (kind.isFriend() && kind.userId > 0)
        if (const std::optional<QColor> colour = FriendColours::of(&page, kind.userId)) style = style.withColour(*colour);
    style.applyTo(title);
    // The name keeps a little room beside the request button on a narrow window.
    title->setMinimumWidth(64);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The words stand in the middle of the bar's height.
    words->addStretch(1);
    words->addWidget(title);
    if (kind.isGroup() && conversation && conversation->fields().memberCount > 0) {
        auto* count = new QLabel(QString::number(conversation->fields().memberCount) + QStringLiteral(" people"), area);
        theme.text.labelSmall.applyTo(count);
        words->addWidget(count);
    }
    words->addStretch(1);
    row->addLayout(words, 1);
    if (kind.isFriend() && kind.userId > 0) {
        row->addWidget(new BlockedBadge(BlockedMembers::instance(), kind.userId, {}, area));
        if (!VeltoZavevid::instance().isFriend(kind.userId)) {
            auto* ask = new AskButton(page, kind.userId, area);
            row->addWidget(ask);
            ask->watchArea();
        }
    }
    if (conversation && conversation->fields().muted) {
        auto* muted = new VeltoIcon(QStringLiteral("notifications_off"), 24, chat_page_colours::mutedMark, area);
        muted->setToolTip(QStringLiteral("Muted"));
        muted->setAccessibleName(QStringLiteral("Muted"));
        row->addWidget(muted);
    }
    return area;
}

}  // namespace velto
