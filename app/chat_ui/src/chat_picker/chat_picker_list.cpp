/*
 * Shows chats as painted rows with ticks, without a widget for each row, and gives screen readers
 * an object for each row they ask about. A click, a key or a screen reader's action ends in
 * toggle(), which only emits chatTapped() and leaves the ticks alone; ticksChanged() repaints and
 * announces them afterwards. The painter, rowHeight() and the hidden check box tick_ share the
 * same measurements, so they have to change together. Accessible rows are kept by row number and
 * are dropped whenever rows come, go or move.
 */
#include "chat_ui/src/chat_picker/chat_picker_list.h"

#include "members/src/ui/member_picture.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/painting_delegate.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>

namespace velto {

namespace {

constexpr int kPicture = 36;
constexpr int kIcon = 26;

// The order decides: a row with a thread gets its mark before the kind of chat is looked at, and
// the last icon serves whatever matches none of the tests.
QString iconOf(const PickableChat& chat) {
    if (chat.thread) return QStringLiteral("sell");
    if (chat.isSelf()) return QStringLiteral("devices");
    if (chat.isHere()) return QStringLiteral("phonelink_lock");
    if (chat.isGroup()) return QStringLiteral("groups");
    return QStringLiteral("bubble_chart");
}

// The circle a "circle:" row stands for.
std::optional<qint64> circleIdOf(const PickableChat& chat) {
    if (!chat.isCircle()) return std::nullopt;
    bool ok = false;
    // "circle:12" gives 12. "circle:0" or a tail that is no number gives none, and paintRow() then
    // draws an icon instead of a circle's picture.
    const qint64 id = chat.key.mid(int(QStringLiteral("circle:").size())).toLongLong(&ok);
    if (!ok || id < 1) return std::nullopt;
    return id;
}

// A thread row is no person even when it has a user id, so it keeps its tinted icon and gets
// neither a member's picture nor a personal name colour.
bool isPerson(const PickableChat& chat) { return chat.userId > 0 && !chat.thread; }

// One chat's row: what a screen reader reads of it and the toggle it offers.
class PickerRowAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
public:
    PickerRowAccessible(ChatPickerList* list, int row) : list_(list), row_(row) {}

    // The row number is fixed at construction and the list can go first, so the methods that read
    // the row or its chat check this before they do.
    bool isValid() const override { return list_ && row_ < list_->rows().rowCount(); }
    // There is no QObject behind a row, which is why accessibleRow() registers it and keeps its
    // id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        const PickableChat& chat = list_->rows().at(row_);
        if (kind == QAccessible::Name) return chat.title;
        if (kind == QAccessible::Description && chat.isCircle()) return circleLine(chat);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        // visualRect() is in viewport coordinates, while accessibility wants screen coordinates.
        const QRect shown = list_->visualRect(list_->model()->index(row_, 0));
        return QRect(list_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = true;
        state.checked = list_->isTicked(row_);
        state.focusable = true;
        // Keyboard focus stays on the list itself; the current row reports it on the list's
        // behalf.
        state.focused = list_->hasFocus() && list_->currentIndex().row() == row_;
        const QRect shown = list_->visualRect(list_->model()->index(row_, 0));
        // A row scrolled out of the viewport counts as invisible, as does every row of a hidden
        // list.
        state.invisible = !list_->isVisible() || !list_->viewport()->rect().intersects(shown);
        state.offscreen = state.invisible;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // With several base classes each interface sits at its own address in the object, so the
        // cast has to come before the pointer turns into void*.
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Selected means ticked here, not the view's own selection.
    bool isSelected() const override { return isValid() && list_->isTicked(row_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        // A press is accepted as well as the toggle that actionNames() offers.
        if (isValid() && (name == toggleAction() || name == pressAction())) list_->toggle(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    ChatPickerList* list() const { return list_.data(); }

private:
    // Becomes null when the list is destroyed, which isValid() relies on.
    QPointer<ChatPickerList> list_;
    int row_;
};

// The list as a screen reader sees it: its rows and nothing else.
class PickerListAccessible : public QAccessibleWidget {
public:
    explicit PickerListAccessible(ChatPickerList* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return list()->rows().rowCount(); }
    // Rows are made on request, so a long list costs nothing until a screen reader walks it.
    QAccessibleInterface* child(int index) const override { return list()->accessibleRow(index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Anything that is not a picker row, or is a row of another list, gets -1.
        const auto* row = dynamic_cast<const PickerRowAccessible*>(child);
        return row && row->list() == list() ? row->rowIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    ChatPickerList* list() const { return static_cast<ChatPickerList*>(widget()); }
};

QAccessibleInterface* pickerListFactory(const QString& className, QObject* object) {
    // Qt tries factories with the class names of an object, and null leaves the object to the
    // others. The text has to match the class's meta-object name, namespace included, or the list
    // falls back to Qt's standard accessibility.
    if (className != QLatin1String("velto::ChatPickerList")) return nullptr;
    auto* list = qobject_cast<ChatPickerList*>(object);
    return list ? new PickerListAccessible(list) : nullptr;
}

// Works from left to right, with `left` as the edge of what is still free: first the picture or
// icon, then the tick and the name. `tick` is never painted itself; it lends its style, font and
// size.
void paintRow(const RowPaint& paint, const PickableChat& chat, bool ticked, const QCheckBox* tick) {
    const Theme& theme = paint.theme;
    const Spacing& spacing = theme.metrics.spacing;
    QPainter& painter = paint.painter;
    // Rows stand a small gap apart: the last part of each row's height.
    const QRect box = paint.rect.adjusted(chat.thread ? spacing.xxl : spacing.xs, spacing.xs, -spacing.xs, -2 * spacing.xs);
    // The picture, the chat's mark in its colour where it has none.
    const double pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    int left = box.left();
    if (isPerson(chat)) {
        const QRect disc(left, box.center().y() - kPicture / 2, kPicture, kPicture);
        ListedPictures::instance().paintMember(painter, disc, chat.userId, chat.title, theme.scheme, pixelRatio);
        // QRect::right() is the last pixel inside, so one is added: a disc at 8 that is 36 wide
        // ends at 43, and the next part starts from 44.
        left = disc.right() + 1;
    } else if (const std::optional<qint64> circle = circleIdOf(chat)) {
        const QRect disc(left, box.center().y() - kPicture / 2, kPicture, kPicture);
        ListedPictures::instance().paintCircle(painter, disc, *circle, theme.scheme, pixelRatio);
        left = disc.right() + 1;
    } else {
        // A thread's icon takes the thread's own colour, any other icon the theme's primary.
        const QColor tint = chat.thread ? chat.thread->colour() : theme.scheme.primary;
        VeltoIcons::paint(painter, QRectF(left, box.center().y() - kIcon / 2, kIcon, kIcon), iconOf(chat), tint);
        left += kIcon;
    }
    left += spacing.m;

    // The tick and the name as the kit's check box draws them; a circle's line under them.
    const int nameHeight = tick->sizeHint().height();
    QFont lineFont = theme.text.bodySmall.font();
    const QFontMetrics lineMetrics(lineFont);
    const int wordsHeight = nameHeight + (chat.isCircle() ? lineMetrics.height() : 0);
    // The name and a circle's second line are centred as one block, so a circle's name sits higher
    // than that of a row without the line.
    const int top = box.center().y() - wordsHeight / 2;
    QStyleOptionButton option;
    option.initFrom(tick);
    // initFrom() copies the state of the hidden check box; it is replaced whole so that only this
    // row's tick decides what is drawn.
    option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    option.text = chat.title;
    option.rect = QRect(left, top, std::max(0, box.right() - left), nameHeight);
    const QStyle* style = tick->style();
    QStyleOptionButton indicator = option;
    // The style places the indicator within the full option, and the primitive then fills just
    // that part. The name is drawn separately below, so it can be shortened and coloured.
    indicator.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, tick);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &indicator, &painter, tick);
    const QRect words = style->subElementRect(QStyle::SE_CheckBoxContents, &option, tick);
    std::optional<QColor> colour;
    // The hook may be unset or give no colour; the name then takes the theme's onSurface.
    if (isPerson(chat) && MemberPicture::hooks.personColour) colour = MemberPicture::hooks.personColour(chat.userId);
    const QFont nameFont = tick->font();
    const QFontMetrics nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(colour.value_or(theme.scheme.onSurface));
    // A long name is cut at a narrow width rather than widening the page.
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(chat.title, Qt::ElideRight, words.width()));
    if (!chat.isCircle()) return;
    painter.setFont(lineFont);
    painter.setPen(theme.mutedText());
    // The line starts under the tick, not under the name, so it has the whole width right of the
    // picture.
    const int lineWidth = std::max(0, box.right() - left);
    painter.drawText(QRect(left, top + nameHeight, lineWidth, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     lineMetrics.elidedText(circleLine(chat), Qt::ElideRight, lineWidth));
}

}  // namespace

// Threads are compared by colour, not by identity, and a missing thread counts as an invalid
// colour. Members matter because circleLine() shows their number. Chats that differ only in a
// field left out here count as equal.
bool operator==(const PickableChat& a, const PickableChat& b) {
    return a.id() == b.id() && a.title == b.title && a.userId == b.userId && a.members == b.members &&
           (a.thread ? a.thread->colour() : QColor()) == (b.thread ? b.thread->colour() : QColor());
}

// One member gives "1 person"; none gives "0 people" and three "3 people".
QString circleLine(const PickableChat& chat) {
    const qsizetype count = chat.members.size();
    return QStringLiteral("Circle \u00B7 picks each of its %1 %2").arg(count).arg(count == 1 ? "person" : "people");
}

ChatPickerList::ChatPickerList(const QSet<QString>& ticked, QWidget* parent)
    : ListView(parent),
      ticked_(ticked),
      model_({.key = [](const PickableChat& chat) { return chat.id(); },
              .text = [](const PickableChat& chat) { return chat.title; }}) {
    // A function's static is set once, so the factory is installed with the first list and serves
    // later ones too.
    static const bool factoryInstalled = (QAccessible::installFactory(pickerListFactory), true);
    (void)factoryInstalled;
    setAccessibleName(QStringLiteral("Chats"));
    // Never shown: the rows' ticks are drawn and measured as this check box would be.
    tick_ = new QCheckBox(QStringLiteral("Mg"), this);
    tick_->hide();
    setModel(&model_);
    setMouseTracking(true);
    const Theme& theme = Theme::of(parent);
    // Sets the font that rowHeight() measures and paintRow() draws with.
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(tick_);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme.scheme.surface);
    setPalette(colours);
    setItemDelegate(new PaintingDelegate(
        [this](const RowPaint& paint) {
            // Chat and tick are looked up at each paint, so a changed tick needs a repaint but no
            // change to the model.
            const PickableChat& chat = model_.at(paint.index.row());
            paintRow(paint, chat, ticked_.contains(chat.id()), tick_);
        },
        [this](const QModelIndex& index, int) { return rowHeight(model_.at(index.row())); }, this));
    // Pictures come in and are decoded after the rows first paint.
    connect(&ListedPictures::instance(), &ListedPictures::changed, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { toggle(index.row()); });
    // A kept accessible row knows only its number, and each of these four changes can put another
    // chat under that number. A change within a row needs no such step, as its text is read afresh
    // each time.
    connect(&model_, &QAbstractItemModel::modelReset, this, &ChatPickerList::forgetAccessibleRows);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &ChatPickerList::forgetAccessibleRows);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &ChatPickerList::forgetAccessibleRows);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, &ChatPickerList::forgetAccessibleRows);
}

// The registered rows belong to Qt's accessibility cache, not to the list, and would otherwise
// outlive it.
ChatPickerList::~ChatPickerList() { forgetAccessibleRows(); }

void ChatPickerList::setChats(std::vector<PickableChat> chats) { model_.setSnapshot(std::move(chats)); }

// Has to agree with paintRow(): the taller of the picture and the words, plus the space around
// them.
int ChatPickerList::rowHeight(const PickableChat& chat) const {
    const Theme& theme = Theme::of(this);
    const int name = tick_->sizeHint().height();
    const int words = name + (chat.isCircle() ? QFontMetrics(theme.text.bodySmall.font()).height() : 0);
    const int picture = isPerson(chat) || chat.isCircle() ? kPicture : kIcon;
    // One xs above and two below, as paintRow() takes off. Were xs 4, a 36 px picture would make a
    // row of 48 whose inner box is 36 again.
    return std::max(picture, words) + 3 * theme.metrics.spacing.xs;
}

bool ChatPickerList::isTicked(int row) const {
    // Out-of-range rows count as not ticked, so callers may pass a row that has since gone.
    return row >= 0 && row < model_.rowCount() && ticked_.contains(model_.at(row).id());
}

void ChatPickerList::toggle(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    // A copy: the page's answer may change the rows.
    const PickableChat chat = model_.at(row);
    // The tick is not changed here; that is up to whoever receives the signal.
    emit chatTapped(chat);
}

void ChatPickerList::ticksChanged() {
    viewport()->update();
    if (!QAccessible::isActive()) return;
    // Only rows a screen reader has asked for are in the map. Each of them is announced, whether
    // or not its own tick changed.
    for (auto cell = accessibleRows_.cbegin(); cell != accessibleRows_.cend(); ++cell) {
        QAccessibleInterface* row = QAccessible::accessibleInterface(cell.value());
        if (!row) continue;
        QAccessible::State changed;
        // Marks which flag may have changed, not its new value; the reader gets that from state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(row, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// The same row gives the same object until forgetAccessibleRows() runs, so a screen reader's hold
// on it stays good between calls.
QAccessibleInterface* ChatPickerList::accessibleRow(int row) const {
    if (row < 0 || row >= model_.rowCount()) return nullptr;
    if (const auto kept = accessibleRows_.constFind(row); kept != accessibleRows_.cend()) {
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(kept.value())) return cell;
    }
    auto* cell = new PickerRowAccessible(const_cast<ChatPickerList*>(this), row);
    // Registering hands the object to Qt's cache; from here on it is deleted through its id, not
    // directly.
    accessibleRows_.insert(row, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void ChatPickerList::forgetAccessibleRows() {
    // Deletes each object and its registration together. The map is emptied afterwards so that no
    // dead id is looked up, and the next request makes a new row.
    for (const QAccessible::Id id : std::as_const(accessibleRows_)) QAccessible::deleteAccessibleInterface(id);
    accessibleRows_.clear();
}

// Space and Enter toggle the current row, as a tap does.
void ChatPickerList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Without a current row this is -1, which toggle() ignores.
        toggle(currentIndex().row());
        // The key stops here, so the base view does not also select or activate the row.
        return;
    }
    ListView::keyPressEvent(event);
}

}  // namespace velto
