#pragma once
// The contacts lists of the contact pages. The device contact screens give the full list and
// the contact page through the hooks; while they are empty, the pages show the plain list here:
// a list over a model of painted rows (initials, shown name, numbers), and rows open nothing.
#include "device/src/contact_entry.h"
#include "toolkit/src/snapshot_model.h"
#include "toolkit_core/src/hooks.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace velto {

class ContactsCache;
class ListView;
class TextController;

// What a contacts list over the cache is made with.
struct ContactListParts {
    ContactsCache* cache = nullptr;
    QString countryCode = QStringLiteral("1");
    // The field that filters the list; none: the list shows a field of its own with the hint.
    TextController* search = nullptr;
    QString hint = QStringLiteral("Search contacts");
    QString section;
    // Negative when a comes first; empty: the display order.
    std::function<int(const ContactEntry& a, const ContactEntry& b)> order{};
    // Shown above the contacts.
    QWidget* header = nullptr;
    QString foldKey;
    bool hideWithoutNumbers = false;
    // A tap on a contact; empty: the contact's page opens.
    std::function<void(const ContactEntry&)> onTap{};
};

// The plain rows of contacts, as a model and a painted list.
class ContactEntryList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;

    struct Hooks {
        // The device contact screens' list over the cache.
        std::function<QWidget*(ContactListParts parts, QWidget* parent)> deviceList;
        // Opens the page of one contact and finishes when it closes.
        std::function<QCoro::Task<>(QWidget* context, ContactEntry entry)> contactPage;
        VELTO_HOOK_FIELDS(deviceList, contactPage)
    };
    static inline Hooks hooks;

    explicit ContactEntryList(QWidget* parent = nullptr);

    // The device contact screens' list when there is one, else the plain one over the cache.
    static QWidget* forCache(ContactListParts parts, QWidget* parent);
    // What a tap does when nobody said: the contact's page, where there is one.
    static void openPage(QWidget* context, const ContactEntry& entry);

    void setEntries(const QList<ContactEntry>& entries);
    void setOnTap(std::function<void(const ContactEntry&)> onTap) { onTap_ = std::move(onTap); }
    ListView* view() const { return view_; }
    int count() const { return model_.rowCount(); }

private:
    SnapshotModel<ContactEntry> model_;
    ListView* view_ = nullptr;
    std::function<void(const ContactEntry&)> onTap_;
};

// The plain list over the cache: reads it, filters by the search as the member types, and
// shows why the contacts could not be read, with "Try again".
class CacheContactsList : public QWidget {
    Q_OBJECT
public:
    CacheContactsList(ContactListParts parts, QWidget* parent = nullptr);
    ContactEntryList* list() const { return list_; }
    // Takes the header out, so it outlives this list.
    QWidget* takeHeader();

private:
    QCoro::Task<> load();
    void show();

    ContactListParts parts_;
    QPointer<TextController> search_;
    TextController* ownSearch_ = nullptr;
    QList<ContactEntry> entries_;
    ContactEntryList* list_ = nullptr;
    QLabel* section_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* again_ = nullptr;
};

// One contact as a row of its own: initials, shown name, and every number.
class StoreContactTile : public QWidget {
    Q_OBJECT
public:
    explicit StoreContactTile(ContactEntry entry, QWidget* parent = nullptr);
    const ContactEntry& entry() const { return entry_; }

private:
    ContactEntry entry_;
};

// The numbers of a contact as shown, joined by ", ".
QString shownNumbers(const ContactEntry& entry);

}  // namespace velto
