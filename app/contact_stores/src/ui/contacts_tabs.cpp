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

#include <array>

namespace velto {

namespace {

constexpr std::array kTabs{ContactsTab::contacts, ContactsTab::duplicates, ContactsTab::backups, ContactsTab::compare,
                           ContactsTab::storage};

}  // namespace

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

void ContactsTabs::go(const QWidget* context, ContactsTab from, ContactsTab to) const {
    if (to == from) return;
    Navigator* navigator = Navigator::of(context);
    if (!navigator) return;
    if (to == ContactsTab::contacts) {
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
    const ContactsTabs tabs = *this;
    const auto made = [tab, tabs](QWidget* parent) -> QWidget* {
        switch (tab) {
        case ContactsTab::duplicates: return new DuplicatesPage(tabs.cache(), tabs.countryCode(), tabs, parent);
        case ContactsTab::backups: return new BackupsPage(tabs.stores(), tabs, parent);
        case ContactsTab::compare:
            return new ComparePage(tabs.stores(), ContactStore::phoneStore(), ContactStore::cloudStore(std::nullopt),
                                   tabs, parent);
        case ContactsTab::storage: return new StoresPage(tabs.stores(), tabs, parent);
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
    setIconSize(QSize(18, 18));
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
    for (ContactsTab tab : kTabs) {
        const int at = addTab(VeltoIcons::pixmap(ContactsTabs::iconOf(tab), 18, theme.scheme.primary),
                              ContactsTabs::labelOf(tab));
        if (tab == current) setCurrentIndex(at);
    }
    const int side = theme.metrics.spacing.m;
    const int line = theme.metrics.spacing.xs - 1;
    setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; padding-left: %2px; padding-right: %2px; color: %3; border: none; }"
                                 "QTabBar::tab:selected { color: %4; border-bottom: %5px solid %4; }")
                      .arg(kHeight - line)
                      .arg(side)
                      .arg(theme.mutedText().name(), theme.scheme.primary.name())
                      .arg(line));
    connect(this, &QTabBar::currentChanged, this, [this, tabs, current](int index) {
        if (index < 0 || index >= int(kTabs.size()) || kTabs[size_t(index)] == current) return;
        // A tap or an arrow key moves the selection; the move to the page follows once the event
        // is handled, since it closes the page that holds this row.
        QMetaObject::invokeMethod(this, [this, tabs, current, index] {
            tabs.go(this, current, kTabs[size_t(index)]);
        }, Qt::QueuedConnection);
    });
}

QSize ContactsTabBar::sizeHint() const { return {QTabBar::sizeHint().width(), kHeight}; }

QSize ContactsTabBar::minimumSizeHint() const { return {0, kHeight}; }

}  // namespace velto
