#pragma once
// The page of the home place "contacts": the member's contacts as one searchable list under the
// panel of Velto One members, and the tab row that leads to duplicates, backups, the comparison
// of two stores and the stores. The search field belongs to the contacts add-on, so the list
// comes back filtered when the member returns to the place.
#include "contact_stores/src/ui/contacts_tabs.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace velto {

class ContactsCache;
class ContactStores;
class ContactsSettings;
class PageFrame;
class TextController;

struct ContactsScreenParts {
    ContactsCache* cache = nullptr;
    ContactStores* stores = nullptr;
    QString foldKey;
    QString countryCode = QStringLiteral("1");
    TextController* search = nullptr;
    QWidget* membersPanel = nullptr;
    QList<QWidget*> actions{};
    QWidget* bottom = nullptr;
    std::function<void()> onReload{};
};

class VeltoContactsScreen : public QWidget {
    Q_OBJECT
public:
    VeltoContactsScreen(ContactsScreenParts parts, ContactsSettings& settings, QWidget* parent = nullptr);

    const ContactsTabs& tabs() const { return tabs_; }
    QWidget* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildList();
    void addContact();
    void reload();

    ContactsScreenParts parts_;
    ContactsSettings& settings_;
    ContactsTabs tabs_;
    PageFrame* frame_ = nullptr;
    QWidget* list_ = nullptr;
    QPointer<QWidget> membersPanel_;
    QWidget* searchField_ = nullptr;
};

// The sort order of the list.
class ContactsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactsSettingsPage(ContactsSettings& settings, QWidget* parent = nullptr);

private:
    void redraw();

    ContactsSettings& settings_;
    PageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace velto
