/*
 * Shows a PeoplePicker as a page and hands the chosen rows back to the caller of pickPeople.
 * Clicks and keys in the list change the picker, whose updated() signal makes the list refresh its
 * model and option lines and the page relabel its action button. Ordinary rows are painted by a
 * delegate, while an options row carries a real widget, which the accessibility classes expose to
 * screen readers. The page answers with row keys, and pickPeople looks these up in a map that it
 * keeps filled from the picker. A single picker has no action button: a click on a row closes the
 * page.
 */
#include "zavevid/src/ui/people_picker_page.h"

#include "account/src/services/blocked_members.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/painting_delegate.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kInset = 16;
constexpr int kThreadInset = 40;
constexpr int kAvatar = 40;
constexpr int kTick = 20;

// The leading picture: a thread's icon, a person's initials, else an icon on a round avatar.
void paintLeading(const RowPaint& paint, const PickRow& row, const QRect& disc) {
    // The order of the cases decides: a thread comes before all else, and a row's own icon keeps
    // it from the member and circle pictures, so that it falls through to the round avatar.
    const ColorScheme& scheme = paint.theme.scheme;
    QPainter& painter = paint.painter;
    if (row.thread) {
        VeltoIcons::paint(painter, disc.adjusted(8, 8, -8, -8), row.icon.value_or(QStringLiteral("tag")),
                          row.colour.value_or(scheme.primary));
        return;
    }
    const double pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (row.userId > 0 && !row.icon && !row.isCircle()) {
        ListedPictures::instance().paintMemberWithStatus(painter, disc, row.userId, row.name, paint.theme, pixelRatio);
        return;
    }
    if (row.circleId > 0 && !row.icon) {
        ListedPictures::instance().paintCircle(painter, disc, row.circleId, scheme, pixelRatio);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primaryContainer.value_or(scheme.primary));
    painter.drawEllipse(disc);
    // Without an icon of their own, only rows with no positive circleId get here: a circle is
    // drawn as bubble_chart, the rest as person.
    const QString icon = row.icon ? *row.icon : row.isCircle() || row.circleId > 0 ? QStringLiteral("bubble_chart")
                                                                                 : QStringLiteral("person");
    VeltoIcons::paint(painter, disc.adjusted(9, 9, -9, -9), icon, scheme.onPrimaryContainer.value_or(scheme.onPrimary));
}

void paintTick(const RowPaint& paint, const QRect& box, const QVariant& state) {
    const ColorScheme& scheme = paint.theme.scheme;
    const auto check = Qt::CheckState(state.toInt());
    const QString icon = check == Qt::Checked          ? QStringLiteral("check_box")
                         : check == Qt::PartiallyChecked ? QStringLiteral("indeterminate_check_box")
                                                         : QStringLiteral("check_box_outline_blank");
    VeltoIcons::paint(paint.painter, box, icon,
                      check == Qt::Unchecked ? paint.theme.mutedText() : scheme.primary);
}

void paintRow(const RowPaint& paint, const PickListModel& model) {
    const PickListModel::Entry& entry = model.entryAt(paint.index.row());
    if (entry.options) return;  // its widget stands there
    const PickRow& row = model.rowAt(paint.index.row());
    const ColorScheme& scheme = paint.theme.scheme;
    QPainter& painter = paint.painter;
    QRect box = paint.rect;
    // The divider is a line on this row's own top edge, so it takes no height or index in the
    // list.
    if (entry.dividerAbove) {
        painter.setPen(QPen(scheme.outlineVariant.value_or(scheme.outline), 1));
        painter.drawLine(box.left(), box.top(), box.right(), box.top());
    }
    const int left = box.left() + (row.thread ? kThreadInset : kInset);
    const QRect disc(left, box.center().y() - kAvatar / 2, kAvatar, kAvatar);
    paintLeading(paint, row, disc);

    // A row without a check state gets no box, and its text runs on to the right inset.
    const QVariant tick = paint.index.data(Qt::CheckStateRole);
    int right = box.right() - kInset;
    if (tick.isValid()) {
        // The box is grown by 2 px on each side to 24 px, while the text gives up only the 20 px
        // tick and a 16 px gap. With the row's right edge at 399, right goes from 383 to 347.
        paintTick(paint, QRect(right - kTick - 2, box.center().y() - kTick / 2 - 2, kTick + 4, kTick + 4), tick);
        right -= kTick + kInset;
    }
    // QRect::right() is the last pixel inside, so a picture at 16 ends at 55 and the text begins
    // at 71.
    const int textLeft = disc.right() + kInset;
    const int width = std::max(0, right - textLeft);
    QFont title = painter.font();
    title.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(title);
    // A row with options has its options line under it in place of a second line.
    const std::optional<QString> line = row.options ? std::nullopt : row.line();
    // With a second line the title ends at the row's centre; alone it is centred on it. For a
    // centre of 31 and a height of 20 it starts at 11 or 21.
    const int titleTop = line ? box.center().y() - titleMetrics.height() : box.center().y() - titleMetrics.height() / 2;
    // A blocked person's pill follows the name, which gives way to it.
    const QString blocked = row.isPerson() ? ListedPictures::blockedWords(BlockedMembers::instance(), row.userId) : QString();
    std::optional<QColor> colour = row.colour;
    if (!colour && row.isPerson() && MemberPicture::hooks.personColour) colour = MemberPicture::hooks.personColour(row.userId);
    const QFont baseFont = painter.font();
    painter.setPen(colour.value_or(scheme.onSurface));
    ListedPictures::paintNameAndPill(painter, QRect(textLeft, titleTop, width, titleMetrics.height()), row.name, title, blocked, baseFont);
    if (!line) return;
    ListedPictures::paintSecondLine(painter, box, textLeft, width, *line, scheme);
}

const char* const kOptionLineOf = "veltoOptionLineOf";  // the property: the list an option line stands in

// Qt's list announces only its cells, not the widgets that stand over its rows: the list's holder
// announces the option lines after the list itself, and each line names the holder as its
// parent, so a screen reader reaches a row's options as a mouse does.
class PickerListAccessible : public QAccessibleWidget {
public:
    explicit PickerListAccessible(PeoplePickerList* list) : QAccessibleWidget(list) {}

    // The parts are worked out afresh on each call, since refresh() replaces option lines and
    // swaps the view with the empty label. With the view and two lines visible the children are
    // view, line, line at 0, 1, 2.
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = parts();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        return int(parts().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QWidgetList parts() const {
        auto* list = static_cast<PeoplePickerList*>(widget());
        QWidgetList shown;
        for (QWidget* part : {static_cast<QWidget*>(list->view()), static_cast<QWidget*>(list->emptyLabel())})
            if (part && part->isVisible()) shown.append(part);
        if (list->view()->isVisible()) shown.append(list->optionLines());
        return shown;
    }
};

class OptionLineAccessible : public QAccessibleWidget {
public:
    explicit OptionLineAccessible(QWidget* line) : QAccessibleWidget(line, QAccessible::Grouping) {}
    QAccessibleInterface* parent() const override {
        auto* list = widget()->property(kOptionLineOf).value<QObject*>();
        // A line whose property holds no object falls back to its real parent, the view's
        // viewport.
        return list ? QAccessible::queryAccessibleInterface(list) : QAccessibleWidget::parent();
    }
};

QAccessibleInterface* pickerAccessible(const QString& className, QObject* object) {
    // Both casts below need a widget. A null answer tells Qt that this factory has nothing for the
    // object, so it goes on to its other ones and its defaults.
    if (!object->isWidgetType()) return nullptr;
    if (className == QLatin1String("velto::PeoplePickerList"))
        return new PickerListAccessible(static_cast<PeoplePickerList*>(object));
    if (object->property(kOptionLineOf).isValid()) return new OptionLineAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The options line of a row: its summary, the button that opens or closes it, and the options.
QWidget* optionLine(PeoplePicker& picker, const PickRow& row, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* line = new QWidget(parent);
    auto* column = new QVBoxLayout(line);
    // For rows at the normal inset, 16 + 40 + 16 = 72 px on the left brings the text in under the
    // name, past the picture.
    column->setContentsMargins(kInset + kAvatar + kInset, 0, kInset, theme.metrics.spacing.xs);
    auto* head = new QHBoxLayout();
    auto* summary = new QLabel(row.options->summary ? row.options->summary() : QString(), line);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(summary);
    // A long summary wraps next to the button instead of being cut in a narrow window.
    summary->setWordWrap(true);
    // Ignored drops the label's own preferred width, so that it takes just the space the button
    // leaves and can wrap.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(summary, 1);
    // Read once, as placeOptionLines() builds the line anew: a toggle shows up through the next
    // refresh rather than by changing this widget.
    const bool open = picker.optionsOpen(row);
    auto* button = new QPushButton(row.options->label, line);
    button->setIcon(VeltoIcons::pixmap(open ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                                       18, theme.scheme.primary));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: %2px; }")
                              .arg(theme.scheme.primary.name())
                              .arg(theme.metrics.spacing.xs));
    button->setAccessibleName(row.options->label + QStringLiteral(" of ") + row.name);
    // The handler keeps the key, not the row, because the picker's list may change while this
    // button exists.
    const QString key = row.key;
    QObject::connect(button, &QPushButton::clicked, &picker, [&picker, key] {
        for (const PickRow& held : picker.rows()) {
            // Returning at once matters: the toggle emits updated(), and the list then replaces
            // its option lines, this button among them.
            if (held.key == key) return picker.toggleOptions(held);
        }
    });
    head->addWidget(button);
    column->addLayout(head);
    if (row.options->listenable) {
        // With the label as context the connection ends when the line is replaced, so old lines
        // are not written to.
        QObject::connect(row.options->listenable, &Listenable::changed, summary, [summary, options = row.options] {
            summary->setText(options->summary ? options->summary() : QString());
        });
    }
    // The options widget is built just for an open line, inside it, and goes away with it.
    if (open && row.options->builder) column->addWidget(row.options->builder(line));
    return line;
}

}  // namespace

// --- the list ---------------------------------------------------------------------------------

PeoplePickerList::PeoplePickerList(PeoplePicker& picker, QString emptyText, std::function<void(const PickRow&)> onPick,
                                   QWidget* parent)
    : QWidget(parent), picker_(picker), model_(picker), emptyText_(std::move(emptyText)), onPick_(std::move(onPick)) {
    // A function-local static runs the install once per process, however many lists are made.
    static const bool accessibleInstalled = (QAccessible::installFactory(pickerAccessible), true);
    Q_UNUSED(accessibleInstalled);
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new QListView(this);
    view_->setAccessibleName(QStringLiteral("People"));
    view_->setModel(&model_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setMouseTracking(true);
    // Rows of one height let the view lay out thousands at once; option lines have their own.
    view_->setUniformItemSizes(!model_.hasOptionLines());
    QPalette colours = view_->palette();
    colours.setColor(QPalette::Base, theme.scheme.surface);
    view_->setPalette(colours);
    view_->setItemDelegate(new PaintingDelegate(
        [this](const RowPaint& paint) { paintRow(paint, model_); },
        [this](const QModelIndex& index, int) {
            // An option row is as tall as its widget; 40 stands in until placeOptionLines() has
            // set one.
            if (!model_.entryAt(index.row()).options) return kRowHeight;
            QWidget* line = view_->indexWidget(index);
            return line ? line->sizeHint().height() : 40;
        },
        view_));
    // Key presses reach the view rather than this widget, so they are caught there before it
    // handles them.
    view_->installEventFilter(this);
    // Pictures come in and are decoded after the rows first paint.
    connect(&ListedPictures::instance(), &ListedPictures::changed, view_->viewport(), qOverload<>(&QWidget::update));
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, view_->viewport(), qOverload<>(&QWidget::update));
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });
    column->addWidget(view_, 1);
    empty_ = new QLabel(this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(empty_);
    column->addWidget(empty_, 1);
    connect(&picker_, &PeoplePicker::updated, this, &PeoplePickerList::refresh);
    refresh();
}

void PeoplePickerList::setEmptyText(QString text) {
    emptyText_ = std::move(text);
    refresh();
}

void PeoplePickerList::refresh() {
    // The model comes first, since the option lines are placed by its entries and its row count
    // decides which of the view and the empty label shows.
    model_.refresh();
    placeOptionLines();
    const bool nothing = model_.rowCount() == 0;
    const QString search = picker_.search().text().trimmed();
    // The trimmed text is tested, so a search of blanks counts as none and keeps the caller's
    // text.
    empty_->setText(search.isEmpty() ? emptyText_ : QStringLiteral("Nobody matches \"") + search + QStringLiteral("\"."));
    empty_->setVisible(nothing);
    view_->setVisible(!nothing);
}

void PeoplePickerList::placeOptionLines() {
    for (int i = 0; i < model_.rowCount(); ++i) {
        if (!model_.entryAt(i).options) continue;
        const QModelIndex at = model_.index(i);
        QWidget* line = optionLine(picker_, model_.rowAt(i), view_->viewport());
        line->setProperty(kOptionLineOf, QVariant::fromValue<QObject*>(this));
        // The view takes the widget over and drops the one it held at this index.
        view_->setIndexWidget(at, line);
    }
    view_->doItemsLayout();
}

QWidgetList PeoplePickerList::optionLines() const {
    QWidgetList lines;
    for (int i = 0; i < model_.rowCount(); ++i) {
        if (!model_.entryAt(i).options) continue;
        if (QWidget* line = view_->indexWidget(model_.index(i)); line && line->isVisible()) lines.append(line);
    }
    return lines;
}

void PeoplePickerList::activate(int index) {
    // A view with no current row gives -1 from the keyboard path, which ends here. Option rows
    // react through their own widgets.
    if (index < 0 || index >= model_.rowCount() || model_.entryAt(index).options) return;
    // A copy, because toggle() emits updated() and so refreshes the model while the row is still
    // in use.
    const PickRow row = model_.rowAt(index);
    if (picker_.single()) {
        if (onPick_) onPick_(row);
        return;
    }
    picker_.toggle(row);
}

// Space and Enter tick the current row, as a tap does.
bool PeoplePickerList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            activate(view_->currentIndex().row());
            // Consumed even when activate() does nothing, so the view does not act on these keys
            // too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- the page ---------------------------------------------------------------------------------

PeoplePickerPage::PeoplePickerPage(PeoplePicker* picker, PickPageParts parts, QWidget* parent)
    : QWidget(parent), picker_(picker), parts_(std::move(parts)) {
    setObjectName("peoplePickerPage");
    // Taking over the picker ties its life, and that of its search controller, to the page.
    picker_->setParent(this);
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this);
    std::vector<QWidget*> actions;
    if (!picker_->single()) {
        action_ = new VeltoButton(VeltoButton::Kind::outlined, parts_.action, {}, this);
        connect(action_, &QPushButton::clicked, this, [this] { close(picker_->picked()); });
        actions.push_back(action_);
    }
    auto* search = new VeltoSearchField(&picker_->search(), parts_.searchHint);
    column->addWidget(new VeltoAppBar(AppBarParts{.hints = false, .title = parts_.title, .below = search, .actions = actions}, this));
    for (const PickExtra& extra : parts_.extras) {
        auto* button = new VeltoButton(VeltoButton::Kind::outlined, extra.label, extra.icon, this);
        // The handler and the task each copy the extra, so neither depends on this loop or on
        // parts_.
        connect(button, &QPushButton::clicked, this, [this, extra] {
            startOwnedTask(this, QStringLiteral("pick extra"), [this, extra] { return runExtra(extra); });
        });
        auto* holder = new QHBoxLayout();
        holder->setContentsMargins(kInset, theme.metrics.spacing.s, kInset, 0);
        holder->addWidget(button);
        holder->addStretch();
        column->addLayout(holder);
    }
    list_ = new PeoplePickerList(*picker_, parts_.empty, [this](const PickRow& row) { close({row}); }, this);
    column->addWidget(list_, 1);
    connect(picker_, &PeoplePicker::updated, this, &PeoplePickerPage::updateAction);
    updateAction();
}

void PeoplePickerPage::updateAction() {
    if (!action_) return;
    const int count = picker_->count();
    // Three ticks with the action "Add" read "Add (3)"; with none the count is left out.
    const QString label = count > 0 ? parts_.action + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")")
                                    : parts_.action;
    action_->setText(label);
    action_->setAccessibleName(label);
    action_->setEnabled(picker_->canFinish());
}

void PeoplePickerPage::close(const QList<PickRow>& rows) {
    // The rows go back by key; pickPeople knows every row the picker held.
    QStringList keys;
    for (const PickRow& row : rows) keys.append(row.key);
    Navigator::close(this, QVariant(keys));
}

// The extra comes by value so that it lives in the coroutine's frame across the wait.
QCoro::Task<> PeoplePickerPage::runExtra(PickExtra extra) {
    if (!extra.make) co_return;
    auto making = guarded(this, extra.make(this));
    const std::optional<PickRow> row = co_await making;
    // An action that yields no row leaves the page open and its ticks as they were.
    if (!row) co_return;
    if (!extra.alone && !picker_->single()) {
        picker_->add(*row);
        co_return;
    }
    close({*row});
}

QCoro::Task<std::optional<QList<PickRow>>> pickPeople(QWidget* context, QString action, QList<PickRow> rows,
                                                      QString title, PickPeopleOptions options) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // Rows that an extra action adds are known only to the page's picker; it lends them back.
    auto known = std::make_shared<QHash<QString, PickRow>>();
    // The map is shared by the page builder, the signal handler and this coroutine, which still
    // reads it after the page has answered.
    for (const PickRow& row : rows) known->insert(row.key, row);
    PickPageParts parts{title, action, options.empty, options.searchHint, options.extras};
    auto route = PageRoute::of(
        [rows, parts, options, known] {
            auto* picker = new PeoplePicker(rows, options.initial, options.single);
            picker->setTakesInitial(options.takesInitial);
            // add() emits updated() before the user can confirm, so a row added to the list is
            // known by the time its key comes back. The picker as context ends the updates with
            // it.
            QObject::connect(picker, &PeoplePicker::updated, picker, [picker, known] {
                for (const PickRow& row : picker->rows()) known->insert(row.key, row);
            });
            return new PeoplePickerPage(picker, parts, nullptr);
        },
        RouteSettings{QStringLiteral("people picker"), {}});
    const std::optional<QVariant> answer = co_await navigator->push(std::move(route));
    // Leaving the page and confirming an empty selection differ: the first gives nullopt, the
    // second an empty list.
    if (!answer) co_return std::nullopt;
    QList<PickRow> picked;
    for (const QString& key : answer->toStringList()) {
        if (known->contains(key)) picked.append(known->value(key));
    }
    co_return picked;
}

}  // namespace velto
