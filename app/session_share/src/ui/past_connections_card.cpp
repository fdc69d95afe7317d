#include "session_share/src/ui/past_connections_card.h"
#include "session_share/src/ui/session_widgets.h"

#include "device/src/contacts_cache.h"
#include "device/src/contacts_index.h"
#include "device/src/phone_normalizer.h"
#include "device/src/search_terms.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString cardArea = QStringLiteral("past connections");
constexpr int buttonIconSide = 18;
constexpr int busyDot = 10;
constexpr double barRadius = 8;
constexpr int nameWidth = 240;

// The tinted strip of the selection bar.
class SelectionStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        FillPainter painter(this, theme.scheme.secondaryContainer.value_or(theme.scheme.surface));
        painter.drawRoundedRect(QRectF(rect()), barRadius, barRadius);
    }
};

// A row as a screen reader meets it: named by the shown name with the people as its
// description; while the card selects, a check box that reads as selected when ticked.
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(PastConnectionRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessible::Role role() const override { return row()->isCheckable() ? QAccessible::CheckBox : QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (row()->isCheckable()) {
            state.checkable = true;
            state.selectable = true;
            state.checked = row()->isChecked();
            state.selected = row()->isChecked();
        }
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return row()->accessibleName();
        if (kind == QAccessible::Description) return row()->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        return row()->isCheckable() ? QStringList{toggleAction()} : QStringList{showMenuAction()};
    }
    void doAction(const QString& name) override {
        if (name == toggleAction() && row()->isCheckable()) row()->click();
        else if (name == showMenuAction() && !row()->isCheckable()) emit row()->longPressed();
    }

private:
    PastConnectionRow* row() const { return static_cast<PastConnectionRow*>(widget()); }
};

QAccessibleInterface* rowFactory(const QString&, QObject* object) {
    auto* row = qobject_cast<PastConnectionRow*>(object);
    return row ? new RowAccessible(row) : nullptr;
}

}  // namespace

QString pastConnectionName(const ContactsCache* cache, const QString& number) {
    const SharedContactsIndex index = cache ? cache->index() : nullptr;
    if (index) {
        if (const ContactEntry* contact = index->find(number)) {
            const QString name = contact->name.trimmed();
            if (!name.isEmpty()) return name;
        }
    }
    return displayPhone(number);
}

QList<ConnectEntry> matchingPastConnections(const QList<ConnectEntry>& entries, const QString& search,
                                            const std::function<QString(const QString&)>& names) {
    const SearchTerms terms(search);
    if (terms.terms().isEmpty()) return entries;
    QList<ConnectEntry> matching;
    for (const ConnectEntry& entry : entries) {
        QList<std::optional<QString>> shown{names(entry.number)};
        for (const ConnectRow& row : entry.rows) shown.append(row.memberName);
        if (terms.matches(shown, {entry.number})) matching.append(entry);
    }
    return matching;
}

// ---- One row

QString PastConnectionRow::memberName(const ConnectRow& row) {
    const QString name = row.memberName.trimmed();
    return name.isEmpty() ? QStringLiteral("Velto member") : name;
}

PastConnectionRow::PastConnectionRow(const ConnectEntry& entry, const QString& name, std::optional<bool> ticked,
                                     QWidget* parent)
    : QAbstractButton(parent), number_(entry.number), hold_(new WidgetTimer(this)) {
    static const bool described = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    (void)described;
    const Theme& theme = Theme::of(this);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(ticked.has_value());
    if (ticked) setChecked(*ticked);
    if (ticked) setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, theme.metrics.spacing.s, 0, theme.metrics.spacing.s);
    row->setSpacing(theme.metrics.spacing.m);
    if (ticked) {
        auto* tick = new QCheckBox(this);
        tick->setChecked(*ticked);
        tick->setFocusPolicy(Qt::NoFocus);
        tick->setAccessibleName(name);
        connect(tick, &QCheckBox::clicked, this, [this] { click(); });
        connect(this, &QAbstractButton::toggled, tick, &QCheckBox::setChecked);
        row->addWidget(tick, 0, Qt::AlignTop);
    }
    QVBoxLayout* column = flushColumn(nullptr);
    column->addWidget(new VeltoNameText(name, std::nullopt, theme.text.bodyLarge.withWeight(700), this));
    const QString shownNumber = displayPhone(entry.number);
    if (shownNumber != name) column->addWidget(new VeltoNameText(shownNumber, theme.mutedText(), theme.text.bodySmall, this));
    column->addSpacing(theme.metrics.spacing.xs);

    auto* people = new QWidget(this);
    auto* flow = new FlowLayout(people, theme.metrics.spacing.s, theme.metrics.spacing.xs);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString also = QStringLiteral("Also have them:");
    auto* lead = new QLabel(also, people);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(lead);
    flow->addWidget(lead);
    QStringList names;
    for (const ConnectRow& one : entry.rows) {
        const QString member = memberName(one);
        names << member;
        auto* shown = new VeltoNameText(member, std::nullopt, theme.text.bodyMedium, people);
        // A short name keeps its whole width in the flow; a long one is cut at the row's end.
        QFont bold = shown->font();
        bold.setBold(true);
        shown->setMinimumWidth(std::min(QFontMetrics(bold).horizontalAdvance(member) + theme.metrics.spacing.xs, nameWidth));
        flow->addWidget(shown);
    }
    column->addWidget(people);
    row->addLayout(column, 1);
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(name);
    setAccessibleDescription(also + QLatin1Char(' ') + names.join(QStringLiteral(", ")));
}

void PastConnectionRow::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setPen(QPen(theme.scheme.primary, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PastConnectionRow::mousePressEvent(QMouseEvent* event) {
    held_ = false;
    if (!isCheckable() && event->button() == Qt::LeftButton)
        hold_->startOnce(longPressMs, [this] {
            held_ = true;
            emit longPressed();
        });
    QAbstractButton::mousePressEvent(event);
}

void PastConnectionRow::mouseReleaseEvent(QMouseEvent* event) {
    hold_->cancel();
    // Before selecting a tap does nothing.
    if (!isCheckable()) {
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void PastConnectionRow::keyPressEvent(QKeyEvent* event) {
    const bool menu = event->key() == Qt::Key_Menu ||
                      (event->key() == Qt::Key_F10 && event->modifiers().testFlag(Qt::ShiftModifier));
    if (menu) {
        event->accept();
        if (!isCheckable()) emit longPressed();
        return;
    }
    if (!isCheckable() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PastConnectionRow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (!isCheckable()) emit longPressed();
}

// ---- The card

PastConnectionsCard::PastConnectionsCard(ConnectHistory* history, ContactsCache* cache, QWidget* parent)
    : QWidget(parent), history_(history ? *history : ConnectHistory::instance()),
      cache_(cache ? cache : ContactsCache::hooks.shared.data()), search_(new TextController({}, this)) {
    setObjectName(QStringLiteral("pastConnectionsCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget(this);
    column_ = flushColumn(body_);
    searchField_ = new VeltoSearchField(search_, searchHint, body_);
    searchField_->input()->setAccessibleName(searchHint);
    card_ = new VeltoFoldCard(VeltoFolds::instance(), foldKey,
                              {.icon = QStringLiteral("history"), .title = title, .subtitle = QStringLiteral("0"),
                               .body = body_},
                              std::nullopt, true, this);
    outer->addWidget(card_);

    connect(&history_, &Listenable::changed, this, &PastConnectionsCard::load);
    connect(search_, &TextController::changed, this, [this] {
        limit_ = pageSize;
        redraw();
    });
    if (cache_) {
        connect(&cache_->indexChanges(), &Listenable::changed, this, &PastConnectionsCard::redraw);
        connect(&cache_->sourceChanges(), &Listenable::changed, this, &PastConnectionsCard::redraw);
    }
    redraw();
    load();
}

PastConnectionsCard::~PastConnectionsCard() = default;

QList<PastConnectionRow*> PastConnectionsCard::rows() const {
    return content_ ? content_->findChildren<PastConnectionRow*>() : QList<PastConnectionRow*>();
}

QString PastConnectionsCard::nameOf(const QString& number) const { return pastConnectionName(cache_, number); }

void PastConnectionsCard::load() {
    const int load = ++loads_;
    startOwnedTask(this, cardArea, [this, load]() -> QCoro::Task<> {
        auto reading = guarded(this, history_.entries());
        QList<ConnectEntry> entries = co_await reading;
        if (load != loads_) co_return;  // a later load answers for the newer history
        entries_ = std::move(entries);
        loaded_ = true;
        if (selection_) {
            QSet<QString> numbers;
            for (const ConnectEntry& entry : entries_) numbers.insert(entry.number);
            selection_ = selection_->intersect(numbers);
        }
        redraw();
    });
}

void PastConnectionsCard::startSelecting(const std::optional<QString>& ticked) {
    selection_ = QSet<QString>();
    if (ticked) selection_->insert(*ticked);
    focusedNumber_ = ticked.value_or(QString());
    redraw();
}

void PastConnectionsCard::stopSelecting() {
    if (!selection_) return;
    selection_.reset();
    redraw();
}

void PastConnectionsCard::toggle(const QString& number) {
    if (!selection_) return;
    if (selection_->contains(number)) selection_->remove(number);
    else selection_->insert(number);
    focusedNumber_ = number;
    redraw();
}

bool PastConnectionsCard::event(QEvent* event) {
    // While selecting, Escape and back stop selecting and do not leave the page.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && selection_) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool back = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back ||
                          (key->key() == Qt::Key_Left && key->modifiers().testFlag(Qt::AltModifier));
        if (back) {
            event->accept();
            if (event->type() == QEvent::KeyPress) stopSelecting();
            return true;
        }
    }
    return QWidget::event(event);
}

void PastConnectionsCard::redraw() {
    const Theme& theme = Theme::of(this);
    card_->panel()->setSubtitle(QString::number(entries_.size()));
    // The search field stays for the card's life, so typing keeps its focus.
    const bool typing = searchField_->input()->hasFocus();
    searchField_->setParent(body_);
    searchField_->hide();
    const bool refocus = content_ && content_->isAncestorOf(focusWidget());
    delete content_;
    content_ = new QWidget(body_);
    QVBoxLayout* column = flushColumn(content_);
    column_->addWidget(content_);
    if (!loaded_) return;
    if (entries_.isEmpty()) {
        column->addWidget(mutedSmallLine(noneYet, content_, false));
        return;
    }

    auto* top = new QHBoxLayout();
    top->setSpacing(theme.metrics.spacing.s);
    if (entries_.size() >= searchFrom) {
        searchField_->setParent(content_);
        top->addWidget(searchField_, 1);
        searchField_->show();
        if (typing) searchField_->input()->setFocus();
    } else {
        top->addStretch(1);
    }
    if (!selection_) {
        QPushButton* select = flatTextButton(QStringLiteral("Select"), QStringLiteral("checklist"), theme.scheme.primary,
                                             buttonIconSide, content_);
        connect(select, &QPushButton::clicked, this, [this] { startSelecting(); });
        top->addWidget(select);
    }
    column->addLayout(top);

    const auto names = [this](const QString& number) { return nameOf(number); };
    const QList<ConnectEntry> matching = matchingPastConnections(entries_, search_->text(), names);
    if (selection_) column->addWidget(selectionBar(matching, content_));
    if (matching.isEmpty()) column->addWidget(mutedSmallLine(noneMatch, content_, false));
    const qsizetype shown = std::min<qsizetype>(matching.size(), limit_);
    QPointer<PastConnectionRow> toFocus;
    for (qsizetype i = 0; i < shown; ++i) {
        const ConnectEntry& entry = matching[i];
        if (i > 0) column->addWidget(rowDivider(content_));
        std::optional<bool> ticked;
        if (selection_) ticked = selection_->contains(entry.number);
        auto* row = new PastConnectionRow(entry, nameOf(entry.number), ticked, content_);
        const QString number = entry.number;
        // Queued: the row that was pressed goes with the redraw.
        if (selection_)
            connect(row, &QAbstractButton::clicked, this, [this, number] { toggle(number); }, Qt::QueuedConnection);
        else
            connect(row, &PastConnectionRow::longPressed, this, [this, number] { startSelecting(number); },
                    Qt::QueuedConnection);
        if (number == focusedNumber_) toFocus = row;
        column->addWidget(row);
    }
    if (matching.size() > shown) {
        QPushButton* more = flatTextButton(QStringLiteral("Show more (") + QString::number(matching.size() - shown) +
                                               QStringLiteral(" left)"),
                                           {}, theme.scheme.primary, buttonIconSide, content_);
        connect(more, &QPushButton::clicked, this, [this] {
            limit_ += pageSize;
            redraw();
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    column->addSpacing(theme.metrics.spacing.s);
    QPushButton* clear = flatTextButton(QStringLiteral("Clear history"), QStringLiteral("delete"), theme.scheme.primary,
                                        buttonIconSide, content_);
    connect(clear, &QPushButton::clicked, this, [this] { startOwnedTask(this, cardArea, [this] { return clearAll(); }); });
    column->addWidget(clear, 0, Qt::AlignRight);
    if (refocus && toFocus) toFocus->setFocus();
}

QWidget* PastConnectionsCard::selectionBar(const QList<ConnectEntry>& matching, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* strip = new SelectionStrip(parent);
    strip->setObjectName(QStringLiteral("selectionBar"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.xs,
                            theme.metrics.spacing.xs);
    row->setSpacing(theme.metrics.spacing.xs);
    const QSet<QString>& picked = *selection_;
    auto* count = new QLabel(QString::number(picked.size()) + QStringLiteral(" selected"), strip);
    theme.text.labelLarge.withColour(theme.scheme.onSecondaryContainer.value_or(theme.scheme.onSurface)).applyTo(count);
    row->addWidget(count, 1);
    // The count is read out when it changes.
    QAccessibleEvent said(count, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&said);

    bool allTicked = true;
    for (const ConnectEntry& entry : matching) allTicked = allTicked && picked.contains(entry.number);
    QPushButton* all = flatTextButton(QStringLiteral("Select all"), {}, theme.scheme.primary, buttonIconSide, strip);
    all->setEnabled(!matching.isEmpty() && !allTicked);
    connect(all, &QPushButton::clicked, this, [this, matching] {
        if (!selection_) return;
        for (const ConnectEntry& entry : matching) selection_->insert(entry.number);
        redraw();
    });
    row->addWidget(all);
    QPushButton* cancel = flatTextButton(QStringLiteral("Cancel"), {}, theme.scheme.primary, buttonIconSide, strip);
    connect(cancel, &QPushButton::clicked, this, &PastConnectionsCard::stopSelecting);
    row->addWidget(cancel);
    if (deleting_) {
        row->addWidget(veltoBusyDot(busyDot, theme.scheme.error, strip));
    } else {
        QPushButton* remove = flatTextButton(QStringLiteral("Delete"), QStringLiteral("delete"), theme.scheme.error,
                                             buttonIconSide, strip);
        remove->setEnabled(!picked.isEmpty());
        connect(remove, &QPushButton::clicked, this,
                [this] { startOwnedTask(this, cardArea, [this] { return deletePicked(); }); });
        row->addWidget(remove);
    }
    return strip;
}

QCoro::Task<> PastConnectionsCard::deletePicked() {
    if (!selection_ || selection_->isEmpty() || deleting_) co_return;
    const QStringList numbers = selection_->values();
    const qsizetype count = numbers.size();
    const QString words = (count == 1 ? QStringLiteral("It is") : QStringLiteral("They are")) +
                          QStringLiteral(" removed from Past mutual connections on this device only.");
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Delete ") + QString::number(count) +
                                                       QStringLiteral(" from your history?"),
                                             {.words = words,
                                              .icon = QStringLiteral("delete"),
                                              .confirmLabel = QStringLiteral("Delete"),
                                              .destructive = true}));
    if (!co_await asking) co_return;
    deleting_ = true;
    redraw();
    auto forgetting = guarded(this, history_.forget(numbers));
    const bool done = co_await forgetting;
    deleting_ = false;
    if (done) selection_.reset();
    redraw();
    load();
    NotificationBar::show(this, done ? QStringLiteral("Deleted ") + QString::number(count) +
                                           QStringLiteral(" from your history.")
                                     : deleteFailed);
}

QCoro::Task<> PastConnectionsCard::clearAll() {
    auto asking = guarded(
        this, veltoConfirm(this, QStringLiteral("Clear Past mutual connections?"),
                           {.words = QStringLiteral("Every number and person kept here is forgotten on this device. New "
                                                    "sessions add to it again when people allow it."),
                            .icon = QStringLiteral("delete"),
                            .confirmLabel = QStringLiteral("Clear history"),
                            .destructive = true}));
    if (!co_await asking) co_return;
    auto clearing = guarded(this, history_.clear());
    co_await clearing;
}

}  // namespace velto
