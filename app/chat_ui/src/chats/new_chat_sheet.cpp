/*
 * Shows a sheet with action buttons above a list of circles and friends, and gives back one number
 * for whatever was tapped. askNewChat sorts the friends, opens the sheet and waits; buttons and
 * rows both end in answer, which closes the sheet with their code. The friends are fixed when the
 * sheet opens, while the circles come from hooks and may be replaced while it is open. Pictures,
 * statuses and blocked words are not stored in the rows but looked up when a row is painted or
 * read out, so a change to them needs only a repaint.
 */
#include "chat_ui/src/chats/new_chat_sheet.h"

#include "account/src/services/blocked_members.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/friend_colours.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/painting_delegate.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/side_by_side.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QFrame>
#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// The delegate gives every row this height; a picture of 40 leaves 12 pixels above and below it.
constexpr int kRowHeight = 64;
constexpr int kInset = 16;
constexpr int kPicture = 40;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Only a count of exactly 1 reads "person"; 0 reads "0 people".
QString circleWords(const ListedCircle& circle) {
    return QStringLiteral("Circle · ") + QString::number(circle.memberCount) +
           (circle.memberCount == 1 ? QStringLiteral(" person") : QStringLiteral(" people"));
}

}  // namespace

// The sheet's rows, circles first, then the friends; the view paints only those in sight.
class NewChatRows : public QAbstractListModel {
public:
    // The friends keep the order they come in, so the caller sorts them beforehand.
    NewChatRows(QList<ListedFriend> friends, QObject* parent) : QAbstractListModel(parent), friends_(std::move(friends)) {}

    // The circles stand first, so a change in their number moves every friend's row. A full reset
    // makes the view drop the indexes it holds, which would otherwise point at other rows.
    void setCircles(QList<ListedCircle> circles) {
        beginResetModel();
        circles_ = std::move(circles);
        endResetModel();
    }
    const QList<ListedCircle>& circles() const { return circles_; }
    // Expects a row of 0 or more, since only the upper end is checked. The pointer leads into the
    // list and must not be kept past the next setCircles.
    const ListedCircle* circleAt(int row) const { return row < circles_.size() ? &circles_[row] : nullptr; }
    const ListedFriend* friendAt(int row) const {
        // With 3 circles, row 4 is friend 1, while row 2 gives -1 and so null: a circle's row is
        // never taken for a friend.
        const qsizetype at = row - circles_.size();
        return at >= 0 && at < friends_.size() ? &friends_[at] : nullptr;
    }
    // The code a tap on the row closes the sheet with.
    qint64 answerAt(int row) const {
        // A circle's id is turned into a code by newChatAnswer::circle, while a friend's user id
        // goes back as it is. A row that is neither gives 0, which the click handler ignores.
        if (const ListedCircle* circle = circleAt(row)) return newChatAnswer::circle(circle->id);
        const ListedFriend* person = friendAt(row);
        return person ? person->userId : 0;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: rows have no children, so any valid parent has none.
        return parent.isValid() ? 0 : int(circles_.size() + friends_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        // The two roles differ only for friends; a circle gives its name for both.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            if (const ListedCircle* circle = circleAt(index.row())) return circle->name;
            if (const ListedFriend* person = friendAt(index.row())) {
                if (role == Qt::DisplayRole) return person->label;
                // The blocked pill after the name, and what the picture shows, are read with it.
                QStringList said{person->label};
                if (const QString blocked = blockedOf(*person); !blocked.isEmpty()) said << blocked;
                if (const QString status = ListedPictures::instance().statusWords(person->userId); !status.isEmpty())
                    said << status;
                return said.join(QStringLiteral(", "));
            }
        }
        // The same words that paintRow puts on the second line, for screen readers.
        if (role == Qt::AccessibleDescriptionRole) {
            if (const ListedCircle* circle = circleAt(index.row())) return circleWords(*circle);
            if (const ListedFriend* person = friendAt(index.row())) return person->subtitle.value_or(QString());
        }
        return {};
    }

    static QString blockedOf(const ListedFriend& person) {
        // Both the painted pill and the accessible text get their words here, so what is seen and
        // what is read out agree.
        return ListedPictures::blockedWords(BlockedMembers::instance(), person.userId);
    }

private:
    QList<ListedFriend> friends_;
    QList<ListedCircle> circles_;
};

namespace {

// Paints one row from back to front: highlight, divider, picture, name with pill, second line. The
// row's kind is looked up here again, and a row that is neither circle nor friend keeps empty
// words and gets no picture.
void paintRow(const RowPaint& paint, const NewChatRows& rows) {
    const ColorScheme& scheme = paint.theme.scheme;
    QPainter& painter = paint.painter;
    const QRect box = paint.rect;
    if (paint.selected || paint.hovered)
        painter.fillRect(box, QColor(scheme.onSurface.red(), scheme.onSurface.green(), scheme.onSurface.blue(), 20));
    // A thin divider between the circles and the friends.
    if (!rows.circles().isEmpty() && paint.index.row() == rows.circles().size()) {
        painter.setPen(QPen(scheme.outlineVariant.value_or(scheme.outline), 1));
        painter.drawLine(box.left(), box.top(), box.right(), box.top());
    }
    const QRectF disc(box.left() + kInset, box.center().y() - kPicture / 2.0, kPicture, kPicture);
    // The picture is asked for at the screen's pixel ratio; a painter without a device counts as
    // 1.
    const double pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QString title;
    QString line;
    std::optional<QColor> colour;
    QString blocked;
    if (const ListedCircle* circle = rows.circleAt(paint.index.row())) {
        ListedPictures::instance().paintCircle(painter, disc, circle->id, scheme, pixelRatio);
        title = circle->name;
        line = circleWords(*circle);
    } else if (const ListedFriend* person = rows.friendAt(paint.index.row())) {
        ListedPictures::instance().paintMemberWithStatus(painter, disc, person->userId, person->label, paint.theme, pixelRatio);
        title = person->label;
        line = person->subtitle.value_or(QString());
        // May be empty, as it stays for circles; the name is then painted in the theme's
        // onSurface.
        colour = FriendColours::of(nullptr, person->userId);
        blocked = NewChatRows::blockedOf(*person);
    }
    // The text starts 72 pixels in: inset 16, picture 40, inset 16. In a row 300 wide, right() is
    // 299 and 211 pixels remain for the text; in a very narrow one the width stops at 0 rather
    // than going negative.
    const int left = int(disc.right()) + kInset;
    const int width = std::max(0, box.right() - kInset - left);
    QFont titleFont = painter.font();
    titleFont.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    // A title alone is centred; with a second line it ends at the middle. For a row from 0 to 63
    // the centre is 31, so a title 20 high starts at 21 alone and at 11 above a line.
    const int titleTop = line.isEmpty() ? box.center().y() - titleMetrics.height() / 2 : box.center().y() - titleMetrics.height();
    // A blocked friend's pill follows the name, which gives way to it.
    const QFont baseFont = painter.font();
    painter.setPen(colour.value_or(scheme.onSurface));
    ListedPictures::paintNameAndPill(painter, QRect(left, titleTop, width, titleMetrics.height()), title, titleFont, blocked, baseFont);
    if (line.isEmpty()) return;
    ListedPictures::paintSecondLine(painter, box, left, width, line, scheme);
}

}  // namespace

QList<ListedFriend> newChatFriends(QList<ListedFriend> friends) {
    // Upper and lower case count as equal, and the stable sort keeps friends with the same label
    // in the order they came. The list is taken by value, so the caller's own order is untouched.
    std::stable_sort(friends.begin(), friends.end(),
                     [](const ListedFriend& a, const ListedFriend& b) { return a.label.toLower() < b.label.toLower(); });
    return friends;
}

NewChatSheet::NewChatSheet(QList<ListedFriend> friends, QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("New chat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The three actions stand one under the other on a window too narrow for their labels.
    auto* pillRow = new QWidget(this);
    auto* pills = new QHBoxLayout(pillRow);
    const Spacing& spacing = Theme::of(parent).metrics.spacing;
    pills->setContentsMargins(spacing.l, 0, spacing.l, spacing.s);
    pills->setSpacing(spacing.xs + spacing.xxs);
    // Equal stretch gives the buttons equal shares of the width. The object name is what pills()
    // searches for, so the two must change together.
    const auto pill = [this, pills, pillRow](const QString& label, const QString& icon, qint64 code) {
        auto* button = new VeltoButton(VeltoButton::Kind::filled, label, icon, pillRow);
        button->setObjectName(QStringLiteral("pill"));
        connect(button, &QPushButton::clicked, this, [this, code] { answer(code); });
        pills->addWidget(button, 1);
    };
    pill(QStringLiteral("New group"), QStringLiteral("group_add"), newChatAnswer::newGroup);
    pill(QStringLiteral("New circle"), QStringLiteral("bubble_chart"), newChatAnswer::newCircle);
    // Without the hook the button is left out altogether, and two remain.
    if (VeltoChatHooks::hooks.addFriend) pill(QStringLiteral("Add friend"), QStringLiteral("person_add"), newChatAnswer::addFriend);
    new SideBySideWhileTheyFit(pills, spacing.xs + spacing.xxs, spacing.s, pillRow);
    layout->addWidget(pillRow);
    layout->addWidget(divider(this));

    // Has to be read before the next line moves the list away.
    const bool noFriends = friends.isEmpty();
    rows_ = new NewChatRows(std::move(friends), this);
    list_ = new QListView(this);
    list_->setAccessibleName(QStringLiteral("Circles and friends"));
    list_->setModel(rows_);
    list_->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate returns kRowHeight for every row; the view can then lay out a
    // long list without measuring each item.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, mouse moves arrive only while a button is held, and the hover highlight
    // needs them.
    list_->setMouseTracking(true);
    QPalette colours = list_->palette();
    // Lets the sheet's own background show through the list.
    colours.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(colours);
    // The delegate reads rows_ at each paint, so it follows a new set of circles without being
    // told.
    list_->setItemDelegate(new PaintingDelegate([this](const RowPaint& paint) { paintRow(paint, *rows_); },
                                                [](const QModelIndex&, int) { return kRowHeight; }, list_));
    const auto pick = [this](const QModelIndex& index) {
        // Code 0 means nothing to open, so the sheet stays.
        if (const qint64 code = rows_->answerAt(index.row())) answer(code);
    };
    // Clicked serves the pointer; activated lets the keyboard choose a row too.
    connect(list_, &QListView::clicked, this, pick);
    connect(list_, &QListView::activated, this, pick);
    // Pictures come in and are decoded after the rows first paint.
    connect(&ListedPictures::instance(), &ListedPictures::changed, list_->viewport(), qOverload<>(&QWidget::update));
    // The repaint goes to the viewport, since that is the widget a scroll area paints its rows on.
    // Nothing in the model changes, so no reset is needed.
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, list_->viewport(), qOverload<>(&QWidget::update));
    layout->addWidget(list_, 1);
    // Decided once at opening, like the friends list itself.
    if (noFriends) layout->addWidget(new VeltoNoZavevidYet(false, Theme::of(parent).metrics.padding.page, this));
    // The circles already known show at once. Watching begins before loading is started, because
    // the load's result is not used here: new circles reach the sheet only through the watcher,
    // which reads them from the hook again.
    redrawCircles();
    if (ChatsListSources::hooks.watchCircles) ChatsListSources::hooks.watchCircles(this, [this] { redrawCircles(); });
    if (ChatsListSources::hooks.loadCircles) startTask(QStringLiteral("new chat"), ChatsListSources::hooks.loadCircles());
}

NewChatSheet::~NewChatSheet() = default;

void NewChatSheet::redrawCircles() {
    // A missing hook counts as no circles, and the model is still reset, so the visibility below
    // is right in that case too.
    rows_->setCircles(ChatsListSources::hooks.circles ? ChatsListSources::hooks.circles() : QList<ListedCircle>());
    // Without friends the list holds only the circles, above the word about adding friends.
    list_->setVisible(rows_->rowCount() > 0);
}

QStringList NewChatSheet::circles() const {
    QStringList names;
    for (const ListedCircle& circle : rows_->circles()) names << circle.name;
    return names;
}

QStringList NewChatSheet::pills() const {
    QStringList labels;
    // The search goes through all descendants, as the buttons are children of the pill row and not
    // of the sheet.
    for (const QPushButton* button : findChildren<QPushButton*>(QStringLiteral("pill"))) labels << button->text();
    return labels;
}

// The QVariant must hold a qint64, the type askNewChat asks veltoSheet for.
void NewChatSheet::answer(qint64 code) { Navigator::close(this, QVariant(code)); }

QCoro::Task<std::optional<qint64>> askNewChat(const QWidget* context, QList<ListedFriend> friends) {
    // The sorted list is captured by value in the builder, so the sheet does not depend on the
    // caller's list while it is open.
    const QList<ListedFriend> sorted = newChatFriends(std::move(friends));
    // Named before the await: a temporary made inside a co_await expression may be destroyed
    // twice, which would drop the friends list the open sheet still holds.
    SheetBuilder builder = [sorted](QWidget* parent) -> QWidget* { return new NewChatSheet(sorted, parent); };
    const VeltoSheetOptions options{.dragHandle = true, .scrollable = true};
    co_return co_await veltoSheet<qint64>(context, std::move(builder), options);
}

}  // namespace velto
