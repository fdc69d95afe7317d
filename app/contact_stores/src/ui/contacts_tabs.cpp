/*
 * Builds the tab row of the contact pages, paints it, and turns a change of tab into a move of the
 * navigator. The bar reports the chosen index, a queued call passes it to go(), and go() opens,
 * replaces or closes a page made by page(). Each page receives a copy of the same small
 * ContactsTabs value, from which it can build its own bar with its own tab selected. The cache and
 * the stores are borrowed through pointers in that value, so they have to outlive the pages.
 */
#include "contact_stores/src/ui/contacts_tabs.h"

#include "contact_stores/src/contact_store.h"
#include "contact_stores/src/ui/backups_page.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/duplicates_page.h"
#include "contact_stores/src/ui/stores_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <array>

namespace velto {

namespace {

// The order of the tabs in the row. The bar adds them in this order and maps a tab index back
// through the same array, so index 2 is backups in both directions.
constexpr std::array kTabs{ContactsTab::contacts, ContactsTab::duplicates, ContactsTab::backups, ContactsTab::compare,
                           ContactsTab::storage};

}  // namespace

// The label also serves page(), which builds the route name from its lower-case form; rewording a
// label renames the route as well.
QString ContactsTabs::labelOf(ContactsTab tab) {
    switch (tab) {
    case ContactsTab::contacts: return QStringLiteral("Contacts");
    case ContactsTab::duplicates: return QStringLiteral("Duplicates");
    case ContactsTab::backups: return QStringLiteral("Backups");
    case ContactsTab::compare: return QStringLiteral("Compare");
    case ContactsTab::storage: return QStringLiteral("Storage");
    }
    return {};
}

QString ContactsTabs::iconOf(ContactsTab tab) {
    switch (tab) {
    case ContactsTab::contacts: return QStringLiteral("contacts");
    case ContactsTab::duplicates: return QStringLiteral("copy_all");
    case ContactsTab::backups: return QStringLiteral("history");
    case ContactsTab::compare: return QStringLiteral("swap_horiz");
    case ContactsTab::storage: return QStringLiteral("devices");
    }
    return {};
}

QTabBar* ContactsTabs::bar(ContactsTab current, QWidget* parent) const {
    return new ContactsTabBar(*this, current, parent);
}

// Keeps at most one tab page above Contacts. From contacts to duplicates opens a page, from
// duplicates to backups replaces it, and from backups to contacts pops it. Passing a wrong `from`
// would break this, for example by stacking a second page.
void ContactsTabs::go(const QWidget* context, ContactsTab from, ContactsTab to) const {
    if (to == from) return;
    Navigator* navigator = Navigator::of(context);
    if (!navigator) return;
    if (to == ContactsTab::contacts) {
        // Contacts is never built anew: it already lies directly under the tab page, so one pop
        // reveals it.
        navigator->pop();
        return;
    }
    std::unique_ptr<PageRoute> route = page(to);
    if (from == ContactsTab::contacts) {
        navigator->open(std::move(route));
    } else {
        navigator->replaceTop(std::move(route));
    }
}

std::unique_ptr<PageRoute> ContactsTabs::page(ContactsTab tab) const {
    // The route builds its page later, when this object may be gone, so the builder holds a copy
    // instead of `this`.
    const ContactsTabs tabs = *this;
    const auto made = [tab, tabs](QWidget* parent) -> QWidget* {
        // cache() and stores() dereference their pointers here, so a default-constructed
        // ContactsTabs cannot be used to build these pages.
        switch (tab) {
        case ContactsTab::duplicates: return new DuplicatesPage(tabs.cache(), tabs.countryCode(), tabs, parent);
        case ContactsTab::backups: return new BackupsPage(tabs.stores(), tabs, parent);
        case ContactsTab::compare:
            return new ComparePage(tabs.stores(), ContactStore::phoneStore(), ContactStore::cloudStore(std::nullopt),
                                   tabs, parent);
        case ContactsTab::storage: return new StoresPage(tabs.stores(), tabs, parent);
        // go() pops for this tab before it gets as far as page(), so the blank widget below just
        // gives the builder a result for every value.
        case ContactsTab::contacts: break;
        }
        return new QWidget(parent);
    };
    return PageRoute::of([made] { return RouteRegistry::wrap(made); },
                         {QStringLiteral("contacts.") + labelOf(tab).toLower(), {}});
}

ContactsTabBar::ContactsTabBar(ContactsTabs tabs, ContactsTab current, QWidget* parent) : QTabBar(parent) {
    const Theme& theme = Theme::of(parent);
    setAccessibleName(QStringLiteral("Contact pages"));
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setIconSize(QSize(kIcon, kIcon));
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
    side_ = theme.metrics.spacing.m;
    line_ = theme.metrics.spacing.xs - 1;
    ink_ = theme.mutedText();
    chosenInk_ = theme.scheme.primary;
    // Adding the first tab and selecting the current one both change the current index. The
    // handler is connected after this loop, so building the bar does not set off a move.
    for (ContactsTab tab : kTabs) {
        const int at = addTab(VeltoIcons::pixmap(ContactsTabs::iconOf(tab), kIcon, chosenInk_), ContactsTabs::labelOf(tab));
        if (tab == current) setCurrentIndex(at);
    }
    connect(this, &QTabBar::currentChanged, this, [this, tabs, current](int index) {
        // The index is -1 when no tab is current. Choosing the tab whose page holds this bar needs
        // no move.
        if (index < 0 || index >= int(kTabs.size()) || kTabs[size_t(index)] == current) return;
        // A tap or an arrow key moves the selection; the move to the page follows once the event
        // is handled, since it closes the page that holds this row.
        QMetaObject::invokeMethod(this, [this, tabs, current, index] {
            tabs.go(this, current, kTabs[size_t(index)]);
        }, Qt::QueuedConnection);
    });
}

QSize ContactsTabBar::sizeHint() const { return {QTabBar::sizeHint().width(), kHeight}; }

// A minimum width of 0 lets a layout make the bar narrower than its tabs, which is when the scroll
// buttons come in.
QSize ContactsTabBar::minimumSizeHint() const { return {0, kHeight}; }

// Has to agree with paintEvent, which takes the same parts off again. With a side of 12 and a
// label 60 wide the tab is 12 + 18 + 4 + 60 + 12 + 12 = 118 wide, and the label is centred in 72,
// leaving 6 on either side.
QSize ContactsTabBar::tabSizeHint(int index) const {
    const int label = fontMetrics().size(Qt::TextShowMnemonic, tabText(index)).width();
    return {side_ + kIcon + kIconGap + label + kLabelRoom + side_, kHeight};
}

// Flat tabs: the icon at the start, the label in the middle of the room after it, in the muted
// ink; the chosen one in the primary colour over a line of it.
void ContactsTabBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        if (!tab.intersects(event->rect())) continue;
        const bool chosen = i == currentIndex();
        // Each tab's icon and label stand above the room of the chosen one's line.
        const QRect content = tab.adjusted(side_, 0, -side_, -line_);
        tabIcon(i).paint(&painter, QRect(content.left(), content.top() + (content.height() - kIcon) / 2, kIcon, kIcon));
        painter.setPen(chosen ? chosenInk_ : ink_);
        painter.drawText(content.adjusted(kIcon + kIconGap, 0, 0, 0), Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
        if (!chosen) continue;
        // QRect::bottom() is the last row inside the tab, hence the + 1. For a tab 48 high at the
        // top and a line of 3, the line starts at 47 + 1 - 3 = 45 and fills rows 45 to 47.
        painter.fillRect(QRect(tab.left(), tab.bottom() + 1 - line_, tab.width(), line_), chosenInk_);
        if (hasFocus()) {
            // The keys move between the tabs: the chosen one shows it holds them.
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = tab.adjusted(2, 2, -2, -2 - line_);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    // Comes last so that the tear marks lie over the tabs already painted.
    paintTears(painter);
}

// While the row scrolls, a tab cut by either end of the part in sight is shown torn there, as
// Qt's own tabs show it with this row's style. The part in sight ends at the scroll buttons.
void ContactsTabBar::paintTears(QPainter& painter) {
    // The smallest x among the visible scroll buttons: with buttons at 260 and 280 the part in
    // sight ends at 260. No visible button means the row fits and nothing is torn.
    std::optional<int> end;
    for (const QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisible()) end = std::min(end.value_or(button->x()), button->x());
    if (!end) return;
    // With an end of 260, a tab from -20 to 79 is cut at the start and one from 200 to 299 at the
    // end, while one from 200 to 259 is whole. Tabs lie side by side, so one index for each end is
    // enough.
    std::optional<int> cutAtStart, cutAtEnd;
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        if (tab.left() < 0 && tab.right() >= 0) cutAtStart = i;
        if (tab.left() < *end && tab.right() >= *end) cutAtEnd = i;
    }
    const auto tear = [&](int index, QStyle::SubElement where, QStyle::PrimitiveElement look) {
        QStyleOptionTab cut;
        initStyleOption(&cut, index);
        // The style works out the place of the mark from the whole bar, so the option carries the
        // bar's rectangle first and the mark's own only afterwards.
        cut.rect = rect();
        cut.rect = style()->subElementRect(where, &cut, this);
        style()->drawPrimitive(look, &cut, &painter, this);
    };
    if (cutAtStart) tear(*cutAtStart, QStyle::SE_TabBarTearIndicatorLeft, QStyle::PE_IndicatorTabTearLeft);
    if (cutAtEnd) tear(*cutAtEnd, QStyle::SE_TabBarTearIndicatorRight, QStyle::PE_IndicatorTabTearRight);
}

}  // namespace velto
