/*
 * Builds the round buttons beside a post in the scroll feed and runs what they do. The constructor
 * picks one of two sets, for one's own post or another member's, and wraps each button in a dark
 * circle with an optional caption and badge. Captions, badges and the choice of buttons are read
 * once, at building time, while a click goes back to the shown post for its current state.
 * Viewers, replying and the More menu run as tasks started on the page, not on this widget, so
 * they hold a pointer to the shown post and their own copy of the services.
 */
#include "broadcast/src/ui/scroll_feed_actions.h"

#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_owner_menu.h"
#include "broadcast/src/ui/broadcast_viewers.h"
#include "broadcast/src/ui/posts_colours.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/velto_icons.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace colours = posts_colours;

namespace {

const QString kSideButtonsArea = QStringLiteral("scroll feed");
constexpr int kSideIcon = 22, kCircle = 48, kSideCaptionSize = 12, kSideGap = 12, kCaptionBlur = 4;

// A count on a side button, in its colour.
class CountBadge : public QLabel {
public:
    CountBadge(qint64 count, QColor colour, QWidget* parent) : QLabel(parent), colour_(colour) {
        const Theme& theme = Theme::of(parent);
        setTextFormat(Qt::PlainText);
        // Counts up to 99 are written out and 100 becomes "99+"; the button's accessible name
        // still carries the exact number.
        setText(count > 99 ? QStringLiteral("99+") : QString::number(count));
        setAlignment(Qt::AlignCenter);
        theme.text.labelSmall.withWeight(700).withColour(colours::ink).applyTo(this);
        const int side = theme.metrics.spacing.xs;
        setContentsMargins(side, 0, side, 0);
        // The badge lies over the button's corner; without this it would take the clicks meant for
        // the button there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        FillPainter p(this, colour_);
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        // The label's own painting opens a second painter on this widget, which Qt refuses while
        // this one is active.
        p.end();
        QLabel::paintEvent(event);
    }

private:
    QColor colour_;
};

// A dark circle holding a button, with an optional badge at its corner and a caption under it.
class SideCircle : public QWidget {
public:
    // Takes the button over: it becomes a child of the inner circle widget and fills its square,
    // so callers may make it without a parent and needn't delete it. An empty caption adds no
    // label at all.
    SideCircle(QWidget* content, const QString& caption, QWidget* parent) : QWidget(parent) {
        const Theme& theme = Theme::of(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, theme.metrics.spacing.xs, 0, 0);
        column->setSpacing(theme.metrics.spacing.xxs);
        circle_ = new QWidget(this);
        circle_->setFixedSize(kCircle, kCircle);
        content->setParent(circle_);
        content->setGeometry(0, 0, kCircle, kCircle);
        column->addWidget(circle_, 0, Qt::AlignHCenter);
        if (!caption.isEmpty()) {
            auto* words = new QLabel(this);
            words->setTextFormat(Qt::PlainText);
            words->setText(caption);
            words->setAlignment(Qt::AlignHCenter);
            QFont font = theme.text.labelMedium.withWeight(700).fontFor(this);
            // Replaces the theme's size with a fixed one in pixels; the theme still decides the
            // typeface, and the weight is set to 700.
            font.setPixelSize(kSideCaptionSize);
            words->setFont(font);
            QPalette ink = words->palette();
            ink.setColor(QPalette::WindowText, colours::ink);
            words->setPalette(ink);
            auto* shadow = new QGraphicsDropShadowEffect(words);
            shadow->setColor(colours::captionShadow);
            shadow->setBlurRadius(kCaptionBlur);
            // The effect's default offset would push the shadow to one side; at zero it surrounds
            // the letters evenly, which keeps white words readable on a bright picture.
            shadow->setOffset(0, 0);
            words->setGraphicsEffect(shadow);
            column->addWidget(words, 0, Qt::AlignHCenter);
        }
    }
    void addBadge(qint64 count, QColor colour) {
        auto* badge = new CountBadge(count, colour, circle_);
        // The badge isn't in a layout, so it has to be sized by hand, and before the move, whose
        // position depends on its width.
        badge->adjustSize();
        badge->move(kCircle - badge->width() + Theme::of(this).metrics.spacing.xs, 0);
        badge->raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // This outer widget paints the disc, behind the inner one that holds the button. The inner
        // widget is a direct child, so its geometry is already in the coordinates used here.
        FillPainter p(this, colours::circle);
        p.drawEllipse(circle_->geometry());
    }

private:
    QWidget* circle_;
};

// These buttons have no text, so the accessible name is all a screen reader has to go by. The icon
// is painted in the posts' fixed white, whatever the theme.
QToolButton* sideButton(const QString& icon, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(VeltoIcons::pixmap(icon, kSideIcon, colours::ink));
    button->setIconSize(QSize(kSideIcon, kSideIcon));
    button->setAccessibleName(name);
    return button;
}

}  // namespace

ScrollFeedActions::ScrollFeedActions(ScrollFeedShown& shown, bool mine, QWidget* page, ScrollFeedServices services,
                                     QWidget* parent)
    : QWidget(parent), shown_(shown), page_(page), services_(std::move(services)) {
    // Serves the building of the buttons only. The actions below capture a pointer to the shown
    // post instead and ask it again when clicked.
    const Broadcast& b = shown_.post();
    auto* flow = new FlowLayout(this, kSideGap, kSideGap);
    flow->setContentsMargins(0, 0, 0, 0);
    // Makes one complete button: icon, tooltip, accessible name, action and circle. A badge of 0,
    // the default, adds neither a badge nor words about it.
    const auto add = [&](const QString& icon, const QString& caption, const QString& tooltip, std::function<void()> action,
                         qint64 badge = 0, QColor badgeColour = {}) {
        QString name = tooltip;
        // The caption joins the accessible name only where it adds something. "Seen by 12" already
        // contains its caption "12" and stays as it is; a tooltip "Replies" with caption "3" and a
        // badge of 2 becomes "Replies, 3, 2 new".
        if (caption != tooltip && caption != QLatin1String("Open") && !tooltip.contains(caption)) name += QStringLiteral(", ") + caption;
        if (badge > 0) name += QStringLiteral(", ") + QString::number(badge) + QStringLiteral(" new");
        QToolButton* button = sideButton(icon, name, nullptr);
        Tooltip::attach(button, tooltip);
        connect(button, &QToolButton::clicked, this, std::move(action));
        auto* circle = new SideCircle(button, caption, this);
        if (badge > 0) circle->addBadge(badge, badgeColour);
        flow->addWidget(circle);
    };
    const ColorScheme& scheme = Theme::of(page_).scheme;
    // An own post gets viewers, replies and the owner's menu, and the early return keeps it from
    // also getting Reply, Chat and the Save and Report menu.
    if (mine) {
        add(QStringLiteral("visibility"), QString::number(b.viewCount), QStringLiteral("Seen by ") + QString::number(b.viewCount),
            [post = &shown_, shown = page_, services = services_] {
                startOwnedTask(shown, kSideButtonsArea, [post, shown, services]() -> QCoro::Task<> {
                    auto showing = guarded(shown, showBroadcastViewers(shown, post->post(), services.page));
                    co_await showing;
                });
            });
        // The badge adds new and waiting replies, and its colour tells whether any are new: 2 new
        // and 3 waiting show 5 in the error colour, 0 new and 3 waiting show 3 in the primary
        // colour.
        add(QStringLiteral("forum"), scrollOpenLabel(b), QStringLiteral("Replies"), [this] { emit openAsked(); },
            b.repliesNew + b.repliesWaiting, b.repliesNew > 0 ? scheme.error : scheme.primary);
        auto* menu = new BroadcastOwnerMenu(b, colours::ink, services_.page.posts);
        flow->addWidget(new SideCircle(menu, QString(), this));
        return;
    }
    // An ended post loses its Reply button but can still be opened.
    if (!b.ended)
        add(QStringLiteral("reply"), QStringLiteral("Reply"), QStringLiteral("Reply"), [post = &shown_, shown = page_, services = services_] {
            startOwnedTask(shown, kSideButtonsArea, [post, shown, services]() -> QCoro::Task<> {
                auto replying = guarded(shown, showBroadcastReply(shown, post->post(), post->entry().name, services.page));
                co_await replying;
            });
        });
    add(QStringLiteral("forum"), scrollOpenLabel(b), QStringLiteral("Open it: replies and reactions"), [this] { emit openAsked(); });
    // Chat depends on the host having supplied a way to open one; without it the button is left
    // out rather than shown idle.
    if (services_.openChat)
        add(QStringLiteral("chat_bubble"), QStringLiteral("Chat"), QStringLiteral("Chat with ") + shown_.entry().name, [post = &shown_, shown = page_, services = services_] {
            if (services.openChat) services.openChat(shown, post->post().userId);
        });
    // Built by hand rather than through the helper above, because its action needs the button
    // itself as the place to open the menu from.
    QToolButton* more = sideButton(QStringLiteral("more_vert"), QStringLiteral("More"), nullptr);
    Tooltip::attach(more, QStringLiteral("More"));
    connect(more, &QToolButton::clicked, this, [this, more] { openTheirMenu(more); });
    flow->addWidget(new SideCircle(more, QString(), this));
}

// Offers Save and Report for another member's post. The first row's icon and words follow the
// saved state at the moment of opening; what is chosen then acts on the shown post as it stands
// after the menu closes.
void ScrollFeedActions::openTheirMenu(QWidget* anchor) {
    const Broadcast b = shown_.post();
    std::vector<VeltoPopupEntry> rows{
        veltoIconMenuItem(b.saved ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"), colours::save,
                          b.saved ? QStringLiteral("Saved: unsave") : QStringLiteral("Save"), QStringLiteral("save")),
        veltoIconMenuItem(QStringLiteral("flag"), colours::report, QStringLiteral("Report"), QStringLiteral("report"), true)};
    // The button's place on screen is taken as plain values before the task starts, so the menu
    // doesn't depend on a button that may be replaced while it is open.
    const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // The page owns the question: the buttons are made again whenever the post changes.
    startOwnedTask(page_, kSideButtonsArea, [post = &shown_, shown = page_, services = services_, at, rows]() -> QCoro::Task<> {
        auto asking = guarded(shown, veltoMenu<QString>(shown, at, rows, VeltoMenuOptions{.fromRight = true}));
        const std::optional<QString> chosen = co_await asking;
        // Closing the menu without a choice gives no value and changes nothing.
        if (!chosen) co_return;
        if (*chosen == QLatin1String("report")) {
            // Reporting is supplied by the host too; when it isn't set, choosing Report simply
            // ends the task.
            if (services.page.report)
                services.page.report(shown, post->entry().name, post->post().userId, QString(), QString::number(post->post().id));
            co_return;
        }
        // Save is the one choice left here, and it works as a switch, saving or unsaving. The
        // shown post takes over the changed copy only if one comes back; otherwise it stays as it
        // was.
        auto saving = guarded(shown, toggleBroadcastSaved(shown, post->post(), services.page.posts));
        if (const std::optional<Broadcast> changed = co_await saving) post->takeCopy(*changed);
    });
}

}  // namespace velto
