/*
 * Keeps one fold card in step with the friends service, the friend requests and the search text. A
 * change signal from any of them runs rebuild, which works out the rows, resets the model and
 * swaps the old card for a new one. fillBody then adds the contents, at once for an open card,
 * otherwise on its first show. Waiting requests become widgets with buttons, while friends and
 * sent requests share one list painted from the model. Clicks start coroutines that take copies of
 * their row or request, because a rebuild can replace the rows while they wait.
 */
#include "zavevid/src/ui/members_panel.h"

#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "api_client/src/api_exception.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/painting_delegate.h"
#include "toolkit/src/ui/show_or_hide.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"
#include "zavevid/src/ui/pick_row_tile.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Lays out one row by hand inside the rectangle the view gives. For a box 400 wide and 56 high at
// 0,0 the disc covers x 8 to 47 and y 7 to 46, since QRect::right() is left + width - 1. The text
// then starts at 63 and is 399 - 8 - 63 = 328 wide.
void paintMember(const RowPaint& paint, const MemberPanelRow& row) {
    const ColorScheme& scheme = paint.theme.scheme;
    QPainter& painter = paint.painter;
    const QRect box = paint.rect;
    const QRect disc(box.left() + 8, box.center().y() - 20, 40, 40);
    const double pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    ListedPictures::instance().paintMemberWithStatus(painter, disc, row.userId, row.name, paint.theme, pixelRatio);
    const int left = disc.right() + 16;
    // A box narrower than the picture and its gaps gives 0 here, not a negative width.
    const int width = std::max(0, box.right() - 8 - left);
    QFont title = painter.font();
    title.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(title);
    // A blocked member's pill follows the name, which gives way to it.
    const QString blocked = ListedPictures::blockedWords(BlockedMembers::instance(), row.userId);
    // The hook may be unset, or may give no colour for this member; both end in the scheme's
    // onSurface.
    const std::optional<QColor> colour = MemberPicture::hooks.personColour ? MemberPicture::hooks.personColour(row.userId) : std::nullopt;
    const QFont baseFont = painter.font();
    painter.setPen(colour.value_or(scheme.onSurface));
    // The name's rectangle ends at the row's middle, one title line above it, which leaves the
    // lower half to the second line.
    ListedPictures::paintNameAndPill(painter, QRect(left, box.center().y() - titleMetrics.height(), width, titleMetrics.height()), row.name,
                                     title, blocked, baseFont);
    ListedPictures::paintSecondLine(painter, box, left, width, row.subtitle(), scheme);
}

QLabel* smallText(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    Theme::of(parent).text.bodySmall.withColour(colour).applyTo(label);
    return label;
}

}  // namespace

// A full reset makes a view drop its selection and current row. It also ends the life of every
// reference handed out by rowAt, so code that waits must hold a copy of the row.
void MembersListModel::setRows(QList<MemberPanelRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QVariant MembersListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MemberPanelRow& row = rows_[index.row()];
    if (role == Qt::DisplayRole) return row.name;
    if (role == Qt::AccessibleTextRole) {
        // The blocked pill after the name, and what the picture shows, are read with it.
        QStringList said{row.name};
        const QString blocked = ListedPictures::blockedWords(BlockedMembers::instance(), row.userId);
        // An empty text is left out, so a screen reader gets no stray comma.
        if (!blocked.isEmpty()) said << blocked;
        if (const QString status = ListedPictures::instance().statusWords(row.userId); !status.isEmpty()) said << status;
        return said.join(QStringLiteral(", "));
    }
    if (role == Qt::AccessibleDescriptionRole || role == Qt::ToolTipRole) return row.subtitle();
    return {};
}

// Both services are kept as references and must outlive the panel. The search may be null, which
// means no filter; it is held in a QPointer, so it also reads as null once the controller is gone.
MembersPanel::MembersPanel(QString title, TextController* search, VeltoZavevid& friends, FriendRequests& requests,
                           QWidget* parent)
    : QWidget(parent), title_(std::move(title)), search_(search), friends_(friends), requests_(requests) {
    setObjectName("membersPanel");
    // The layout has to exist before the rebuild at the end, which adds the card to it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&friends_, &VeltoZavevid::changed, this, &MembersPanel::rebuild);
    connect(&requests_, &FriendRequests::changed, this, &MembersPanel::rebuild);
    if (search_) connect(search_, &TextController::changed, this, &MembersPanel::rebuild);
    rebuild();
}

MembersPanel::MembersPanel(QString title, TextController* search, QWidget* parent)
    : MembersPanel(std::move(title), search, VeltoZavevid::instance(), FriendRequests::instance(), parent) {}

// The card is made again on every change (its subtitle is part of it); the list keeps its
// model, so thousands of friends cost one reset.
void MembersPanel::rebuild() {
    rows_ = membersPanelRows(friends_.zavevid(), requests_.incoming(), requests_.outgoing(),
                             search_ ? search_->text() : QString());
    // Friends come first, then sent requests, in one model: with 3 friends and 2 sent, rows 0 to 2
    // are friends and 3 to 4 are sent. Waiting requests stay out because they need buttons of
    // their own.
    QList<MemberPanelRow> listed = rows_.friends;
    listed.append(rows_.sent);
    model_.setRows(std::move(listed));
    if (card_) {
        // deleteLater only deletes once control is back in the event loop, so the old card is
        // hidden and taken out of the layout now. Deleting it directly could destroy a widget
        // whose signal is still being handled.
        card_->hide();
        layout()->removeWidget(card_);
        card_->deleteLater();
    }
    body_ = new QWidget;
    new QVBoxLayout(body_);
    body_->layout()->setContentsMargins(0, 0, 0, 0);
    VeltoPanelContent content{.icon = QStringLiteral("verified_user"), .title = title_, .subtitle = rows_.subtitle(),
                              .body = body_};
    auto* card = new VeltoFoldCard(VeltoFolds::instance(), kFoldKey, content, std::nullopt, false, this);
    card_ = card;
    // A closed card's rows are made when it first opens.
    if (card->isOpen()) fillBody(body_);
    else body_->installEventFilter(this);
    layout()->addWidget(card_);
    showOrHide(card_, true);
}

bool MembersPanel::eventFilter(QObject* watched, QEvent* event) {
    // Comparing with body_ leaves out the body of a replaced card that still has the filter and
    // waits to be deleted.
    if (event->type() == QEvent::Show && watched == body_) {
        // Taken off before filling, so that closing and opening the card again doesn't add the
        // contents twice.
        watched->removeEventFilter(this);
        fillBody(body_);
    }
    return QWidget::eventFilter(watched, event);
}

// Reads rows_ and model_ as rebuild left them, so those must be set first. The body must carry a
// QVBoxLayout, as the cast below isn't checked, and it must still be empty.
void MembersPanel::fillBody(QWidget* body) {
    const Theme& theme = Theme::of(this);
    const QColor muted = theme.mutedText();
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    if (friends_.refreshing()) {
        auto* progress = new LinearProgress(std::nullopt, body);
        progress->setBarHeight(2);
        progress->setAccessibleName(QStringLiteral("Refreshing"));
        column->addWidget(progress);
    }
    if (friends_.error()) column->addWidget(smallText(*friends_.error(), theme.scheme.error, body));
    // While a refresh runs, the progress bar stands alone, so a first load doesn't claim that
    // there is nobody.
    if (rows_.empty() && !friends_.refreshing()) {
        column->addWidget(smallText(rows_.searching ? QStringLiteral("No Velto Rorid member matches.")
                                                    : QStringLiteral("Nobody yet. Add someone by their public pin."),
                                    muted, body));
    }
    for (const MemberPanelRow& row : rows_.waiting) column->addWidget(waitingRow(row, body));
    if (model_.rowCount() > 0) {
        auto* view = new QListView(body);
        view->setAccessibleName(QStringLiteral("Velto One members"));
        view->setModel(&model_);
        // Lets the view measure one row for all of them, which holds because the delegate gives
        // kRowHeight for each index.
        view->setUniformItemSizes(true);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        QPalette colours = view->palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        view->setPalette(colours);
        view->setItemDelegate(new PaintingDelegate(
            [this](const RowPaint& paint) { paintMember(paint, model_.rowAt(paint.index.row())); },
            [](const QModelIndex&, int) { return kRowHeight; }, view));
        // Three rows give 3 * 56 + 2 = 170 pixels; twenty are cut to eight, 8 * 56 + 2 = 450, and
        // the rest scroll.
        view->setFixedHeight(std::min(model_.rowCount(), kMostRowsShown) * kRowHeight + 2);
        // Pictures come in and are decoded after the rows first paint.
        connect(&ListedPictures::instance(), &ListedPictures::changed, view->viewport(), qOverload<>(&QWidget::update));
        // The blocked words are looked up at paint time, so a repaint is enough and the card
        // needn't be made again.
        connect(&BlockedMembers::instance(), &BlockedMembers::changed, view->viewport(), qOverload<>(&QWidget::update));
        const auto openAt = [this](const QModelIndex& index) {
            // Copied, not referenced: setRows may replace the list while the member's page is
            // being opened.
            const MemberPanelRow row = model_.rowAt(index.row());
            startOwnedTask(this, QStringLiteral("member page"), [this, row] { return open(row); });
        };
        connect(view, &QListView::clicked, this, openAt);
        connect(view, &QListView::activated, this, openAt);
        column->addWidget(view);
    }
    auto* add = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add by public pin"),
                                QStringLiteral("person_add"), body);
    // The task is started on the panel and not on the button, because a rebuild while the dialog
    // is up removes the button.
    connect(add, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("add by pin"), [this] { return addByPin(); }); });
    column->addWidget(add, 0, Qt::AlignRight);
}

// Makes a tile that opens the member's page, with Decline and Accept beside it. The row must carry
// its request.
QWidget* MembersPanel::waitingRow(const MemberPanelRow& row, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* box = new QWidget(parent);
    QHBoxLayout* layout = flushRow(box);
    const PickRow person = PickRow::person(row.userId, row.name, row.second, row.subtitle());
    auto* tile = new PickRowTile(person, false, false, [this, row] {
        startOwnedTask(this, QStringLiteral("member page"), [this, row] { return open(row); });
    }, box);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    tile->layout()->setContentsMargins(gap.s, gap.xs, gap.s, gap.xs);
    layout->addWidget(tile, 1);
    // Dereferenced without a check; requestRow fills it for each waiting row.
    const FriendRequest request = *row.request;
    // Captures by reference, which is fine only because it is called before this method returns.
    // The click handler inside outlives the call and so takes copies.
    const auto button = [&](const QString& icon, const QColor& colour, const QString& label, bool accept) {
        auto* tool = new QToolButton(box);
        tool->setIcon(VeltoIcons::pixmap(icon, 22, colour));
        // Names the person too, as in "Accept Ana", so that the same buttons in several rows can
        // be told apart by ear.
        tool->setAccessibleName(label + QStringLiteral(" ") + row.name);
        tool->setToolTip(label);
        connect(tool, &QToolButton::clicked, this, [this, request, accept] {
            startOwnedTask(this, QStringLiteral("friend request"), [this, request, accept] { return answer(request, accept); });
        });
        layout->addWidget(tool);
    };
    button(QStringLiteral("close"), theme.scheme.error, QStringLiteral("Decline"), false);
    button(QStringLiteral("check"), FixedRoles::status.confirmed, QStringLiteral("Accept"), true);
    return box;
}

// A refusal from the service is shown as a notification. Success shows nothing here: the row goes
// when one of the services signals a change and rebuild runs.
QCoro::Task<> MembersPanel::answer(FriendRequest request, bool accept) {
    try {
        auto answering = guarded(this, accept ? friends_.accept(request) : friends_.decline(request));
        co_await answering;
    } catch (const ApiException& failure) {
        NotificationBar::show(this, failure.message);
    }
}

QCoro::Task<> MembersPanel::open(MemberPanelRow row) {
    // A row opens a member's page (its second text is the PIN) while the member pages are there.
    if (!RouteRegistry::has(appRoutes::member)) co_return;
    auto opening = guarded(this, appRoutes::open(this, appRoutes::member, appRoutes::memberOf(row.userId, row.name, row.second)));
    co_await opening;
    // Runs only after the awaited opening has finished, and isn't waited for.
    startTask(QStringLiteral("zavevid"), friends_.refresh());
}

QCoro::Task<> MembersPanel::addByPin() {
    AskTextOptions options;
    options.label = QStringLiteral("Their public pin");
    options.hint = QStringLiteral("1001");
    options.okLabel = QStringLiteral("Ask");
    options.kind = VeltoTextKind::publicPin;
    options.icon = QStringLiteral("person_add");
    auto asking = guarded(this, askText(this, QStringLiteral("Add a Velto Rorid member"), options));
    const std::optional<QString> pin = co_await asking;
    // No value means that the dialog gave no pin, so nothing is asked of the service.
    if (!pin) co_return;
    auto adding = guarded(this, friends_.addByPin(*pin));
    const QString said = co_await adding;
    NotificationBar::show(this, said);
}

}  // namespace velto
