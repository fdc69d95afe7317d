/*
 * Shows incoming friend requests as a chip and, in the chip's panel, as rows that can be accepted
 * or declined. Both chipSource() functions pair a change signal with a builder that calls
 * chipFor(), and the chip's panel callback creates the FriendRequestsBar. The panel keeps no list
 * of its own: showRequests() reads it from FriendRequests after a change there, when the list is
 * folded or unfolded, and around an answer. The ids in answering_ decide which rows rest.
 */
#include "account/src/ui/friend_requests_bar.h"

#include "account/src/services/friend_requests.h"
#include "account/src/services/member_name.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/velto_account_gate.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/pressable.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The style sheet is filled in two steps: the arg() call with several texts takes the lowest
// placeholders, here the colours, and the single calls after it take the sizes that remain. The
// colours are fixed when the button is made.
QPushButton* textButton(const QString& label, QWidget* parent, bool filled, const Theme& theme) {
    auto* button = new QPushButton(label, parent);
    const ColorScheme& s = theme.scheme;
    const Spacing& gap = theme.metrics.spacing;
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                                  " padding: 0 %4px; min-height: 28px; } QPushButton:disabled { background: %3; }")
                                       .arg(s.primary.name(), s.onPrimary.name(), s.outline.name())
                                       .arg(gap.l)
                                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                                  " padding: %3px %4px; } QPushButton:disabled { color: %2; }")
                                       .arg(s.primary.name(), s.outline.name())
                                       .arg(gap.xs + gap.xxs)
                                       .arg(gap.m));
    return button;
}

// One request's row: the requester's line and the buttons, which rest while its answer goes out.
class RequestRow : public QWidget {
public:
    RequestRow(std::function<void()> view, QWidget* parent) : QWidget(parent), view_(std::move(view)) {}
    // row() has to set line before this is called, since it is used without a null check. An empty
    // view_ gives no press handler even when the row is not busy.
    void setBusy(bool busy) {
        // The requester's line opens their member page while there is one to open.
        line->setOnPress(view_ && !busy ? view_ : nullptr);
        for (QPushButton* each : std::as_const(buttons)) each->setEnabled(!busy);
    }

    Pressable* line = nullptr;
    QList<QPushButton*> buttons;

private:
    std::function<void()> view_;
};

}  // namespace

// Gives no chip when nobody is signed in or no request waits. A single request names its sender
// for screen readers while the visible label stays short; with 3 the label is "3 friend requests".
std::optional<PinnedChip> FriendRequestsBar::chipFor(FriendRequests& requests, VeltoAccount& account) {
    const QList<FriendRequest>& incoming = requests.incoming();
    if (!account.signedIn() || incoming.isEmpty()) return std::nullopt;
    const ColorScheme& s = Theme::app().scheme;
    PinnedChip chip;
    chip.icon = QStringLiteral("person_add");
    if (incoming.size() == 1) {
        chip.label = QStringLiteral("1 friend request");
        chip.semanticsLabel = MemberName::of(incoming.first().publicNickname, incoming.first().publicPin) +
                              QStringLiteral(" wants to be your friend. Show to accept or decline");
    } else {
        chip.label = QString::number(incoming.size()) + QStringLiteral(" friend requests");
        chip.semanticsLabel = QString::number(incoming.size()) + QStringLiteral(" friend requests. Show to accept or decline");
    }
    chip.colour = s.primaryContainer.value_or(s.primary);
    chip.ink = s.onPrimaryContainer.value_or(s.onPrimary);
    // The panel gets requests by reference, so it must outlive the chip and the panels made from
    // it.
    chip.panel = [&requests](QWidget* parent) { return new FriendRequestsBar(requests, parent); };
    return chip;
}

namespace {

// Signed out counts as 0, and account() is read only after signedIn() has said yes.
qint64 signedInId(const VeltoAccount& account) { return account.signedIn() ? account.account()->userId : 0; }

// The chip changes with the account only when someone signs in or out: any other change of the
// account would rebuild every chip bar, and with it the open panel under a member's press.
void followSignIn(VeltoAccount& account, Listenable* changes) {
    // last lives in the handler and starts with the present id. From 0 to 42, or from 42 to 0, the
    // signal goes out; a change that leaves 42 in place stops at the comparison. changes is the
    // context object, so the connection ends with it.
    QObject::connect(&account, &VeltoAccount::changed, changes, [&account, changes, last = signedInId(account)]() mutable {
        const qint64 now = signedInId(account);
        if (now == last) return;
        last = now;
        emit changes->changed();
    });
}

}  // namespace

// Starts the requests at once, while the version without parameters waits for the app to open.
// requests and account are kept by reference and must outlive the source.
PinnedChipSource FriendRequestsBar::chipSource(FriendRequests& requests, VeltoAccount& account, QObject* owner) {
    requests.start();
    auto* changes = new Listenable(owner);
    QObject::connect(&requests, &FriendRequests::changed, changes, &Listenable::changed);
    followSignIn(account, changes);
    return PinnedChipSource{changes, [&requests, &account](QWidget*) { return chipFor(requests, account); }};
}

namespace {

// The requests are started, and followed, from the first time the signed-in app opens.
void followRequests(Listenable* changes) {
    // The app can open many times in one run. A second pass would connect the same signals again
    // and send every change out twice.
    static bool following = false;
    if (following) return;
    following = true;
    FriendRequests& requests = FriendRequests::instance();
    requests.start();
    QObject::connect(&requests, &FriendRequests::changed, changes, &Listenable::changed);
    followSignIn(VeltoAccount::instance(), changes);
}

}  // namespace

PinnedChipSource FriendRequestsBar::chipSource() {
    // One source for every page's chip bar; the chip shows only while the signed-in app is open.
    static Listenable* changes = [] {
        ValueNotifier<bool>& open = VeltoAccountGate::open();
        auto* merged = new Listenable(&open);
        QObject::connect(&open, &Listenable::changed, merged, [merged, &open] {
            // Following starts before the signal goes out, so chip bars that rebuild on it find
            // the requests started.
            if (open.value()) followRequests(merged);
            emit merged->changed();
        });
        // Covers an app that was already open at the first call, when no change would come to
        // start the following.
        if (open.value()) followRequests(merged);
        return merged;
    }();
    // The requests stay followed after the app closes, so the builder has to withhold the chip
    // itself.
    return PinnedChipSource{changes, [](QWidget*) -> std::optional<PinnedChip> {
                                if (!VeltoAccountGate::open().value()) return std::nullopt;
                                return chipFor(FriendRequests::instance(), VeltoAccount::instance());
                            }};
}

FriendRequestsBar::FriendRequestsBar(FriendRequests& requests, QWidget* parent) : QWidget(parent), requests_(requests) {
    setObjectName("friendRequestsBar");
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(gap.s, gap.xs, gap.s, gap.s);
    surface_ = new QWidget(this);
    surface_->setObjectName("friendRequestsSurface");
    const ColorScheme& s = Theme::of(parent).scheme;
    // Lets a plain QWidget paint the background from its style sheet. The selector below names
    // this one widget, so the background doesn't spread to the labels and buttons inside it.
    surface_->setAttribute(Qt::WA_StyledBackground);
    surface_->setStyleSheet(QStringLiteral("#friendRequestsSurface { background: %1; border-radius: 12px; }")
                                .arg(s.surfaceContainerHigh.value_or(s.surface).name()));
    auto* shadow = new QGraphicsDropShadowEffect(surface_);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(veltoShadow(Theme::of(parent), 0.235));
    surface_->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(surface_);
    column->setContentsMargins(gap.m, gap.s, gap.m, gap.s);
    column->setSpacing(gap.s);
    rows_ = new KeyedRowList(surface_);
    rows_->setSpacing(column->spacing());
    column->addWidget(rows_);
    more_ = textButton({}, surface_, false, Theme::of(this));
    connect(more_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        showRequests();
    });
    column->addWidget(more_, 0, Qt::AlignRight);
    outer->addWidget(surface_);
    // Comes last because showRequests() uses rows_ and more_.
    bindTo(this, &requests_, &FriendRequests::changed, [this] { showRequests(); });
}

// If kRowsFolded were 3, a folded panel with 5 requests would show 3 rows and "2 more", and an
// unfolded one 5 rows and "Show fewer". Should the list then shrink to 3, the button goes, though
// expanded_ stays true.
void FriendRequestsBar::showRequests() {
    const QList<FriendRequest> incoming = requests_.incoming();
    setVisible(!incoming.isEmpty());
    const int shown = expanded_ ? int(incoming.size()) : std::min<int>(kRowsFolded, int(incoming.size()));
    // Rows are keyed by request id, the same id that answering_ holds. The busy state is set in
    // its own callback, apart from row(), so it can change without a new row.
    rows_->setItems(
        std::vector<FriendRequest>(incoming.cbegin(), incoming.cbegin() + shown),
        [](const FriendRequest& request) { return QString::number(request.id); },
        [this](const FriendRequest& request) { return row(request); },
        [this](QWidget* shownRow, const FriendRequest& request) {
            // The cast holds because row() returns nothing but a RequestRow.
            static_cast<RequestRow*>(shownRow)->setBusy(answering_.contains(request.id));
        });
    const int hidden = int(incoming.size()) - shown;
    more_->setVisible(hidden > 0 || (expanded_ && incoming.size() > kRowsFolded));
    more_->setText(hidden > 0 ? QString::number(hidden) + QStringLiteral(" more") : QStringLiteral("Show fewer"));
}

QWidget* FriendRequestsBar::row(const FriendRequest& request) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    // Without a registered member page the line gets no press handler and the row no Profile
    // button.
    const bool canView = RouteRegistry::has(appRoutes::member);
    auto* box = new RequestRow(canView ? std::function<void()>([this, request] { view(request); }) : nullptr, surface_);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.xs);

    const QString name = MemberName::of(request.publicNickname, request.publicPin);
    auto* line = new Pressable(box);
    box->line = line;
    auto* lineRow = new QHBoxLayout(line);
    const int inset = theme.metrics.spacing.xs;
    lineRow->setContentsMargins(inset, inset, inset, inset);
    lineRow->addWidget(new NeonIcon(QStringLiteral("person_add"), 18, line), 0, Qt::AlignTop);
    // This is shown as rich text, so the name is escaped: a "<" or "&" in a nickname would
    // otherwise be read as markup.
    QString text = QStringLiteral("<b>%1</b> wants to be your friend").arg(escaped(name));
    if (const auto second = MemberName::secondary(request.publicNickname, request.publicPin)) {
        text += QStringLiteral("<br><small>%1</small>").arg(escaped(*second));
    }
    auto* words = new QLabel(line);
    showRichText(words, text);
    words->setWordWrap(true);
    words->setMaximumHeight(3 * words->fontMetrics().lineSpacing());
    theme.text.bodyMedium.withColour(s.onSurface).applyTo(words);
    words->setAccessibleName(name + QStringLiteral(" wants to be your friend"));
    lineRow->addWidget(words, 1);
    column->addWidget(line);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(theme.metrics.spacing.s);
    buttons->addStretch();
    if (canView) {
        auto* profile = textButton(QStringLiteral("Profile"), box, false, theme);
        profile->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("account_circle"), 18, s.primary)));
        profile->setIconSize(QSize(18, 18));
        box->buttons.append(profile);
        connect(profile, &QPushButton::clicked, this, [this, request] { view(request); });
        buttons->addWidget(profile);
    }
    auto* decline = textButton(QStringLiteral("Decline"), box, false, theme);
    auto* accept = textButton(QStringLiteral("Accept"), box, true, theme);
    box->buttons.append(decline);
    box->buttons.append(accept);
    connect(decline, &QPushButton::clicked, this, [this, request] { answer(request, false); });
    connect(accept, &QPushButton::clicked, this, [this, request] { answer(request, true); });
    buttons->addWidget(decline);
    buttons->addWidget(accept);
    column->addLayout(buttons);
    return box;
}

// Opens the member page by userId, which names the member, not by id, which names the request.
// Without a navigator the press does nothing.
void FriendRequestsBar::view(const FriendRequest& request) {
    Navigator* root = NavHistory::navigator();
    if (root) appRoutes::start(root, appRoutes::member, appRoutes::memberOf(request.userId));
}

// The id goes into answering_ before the redraw, so the row rests at once and a second press can't
// send another answer. The task keeps its own copy of the request, since the row may be gone when
// the answer arrives.
void FriendRequestsBar::answer(const FriendRequest& request, bool accept) {
    answering_.insert(request.id);
    showRequests();
    startOwnedTask(this, QStringLiteral("friend request answer"), [this, request, accept]() -> QCoro::Task<> {
        try {
            auto answering = guarded(this, accept ? requests_.accept(request) : requests_.decline(request));
            co_await answering;
        } catch (const std::exception& failure) {
            debugLine(QStringLiteral("friend request answer: ") + QString::fromUtf8(failure.what()));
        }
        // Runs after success and failure alike, because the exception is caught above. A failed
        // answer is logged, and the row's buttons work again if the request is still listed.
        answering_.remove(request.id);
        showRequests();
    });
}

}  // namespace velto
