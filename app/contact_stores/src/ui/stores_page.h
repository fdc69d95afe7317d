#pragma once
// The Storage tab: every place the member's contacts are kept, with how many each holds, the
// actions on each (look through it, add a contact, compare, copy, remove duplicates, empty the
// cloud), and one search across all of them.
#include "contact_stores/src/contact_stores.h"
#include "contact_stores/src/ui/contacts_tabs.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class PageFrame;
class TextController;

// What the new-contact dialog closes with.
struct NewContact {
    QString name;
    QString number;
};

class StoresPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMostMatchesShown = 100;
    static constexpr int kMostGroupsListed = 30;

    StoresPage(ContactStores& stores, ContactsTabs tabs, QWidget* parent = nullptr);

    // The count words of a store's row, or "..." while it is not known.
    static QString countText(std::optional<int> count, bool searching, const std::optional<QList<ContactEntry>>& matches);
    // The paragraph of the duplicates question, before its list of names.
    static QString dedupeWords(const QList<QList<ContactEntry>>& groups);
    // The bold lines of that question: the first thirty groups and how many more.
    static QStringList dedupeLines(const QList<QList<ContactEntry>>& groups);

private:
    QCoro::Task<> read(bool fresh = false);
    std::optional<QList<ContactEntry>> matches(const ContactStore& store);
    QCoro::Task<> readForSearch(ContactStore store);
    QCoro::Task<> add(ContactStore store);
    QCoro::Task<> copy(ContactStore store);
    QCoro::Task<> dedupe(ContactStore store);
    QCoro::Task<> emptyCloud(ContactStore cloud);
    QCoro::Task<> menu(ContactStore store, std::optional<int> count, bool canEmpty, QRect at);
    // Opens a page over this one, and reads the stores again when it closes.
    void push(std::function<QWidget*(QWidget* parent)> make);
    void viewStore(const ContactStore& store);
    void refresh();
    void redraw();
    QWidget* row(std::optional<int> count, const ContactStore& store, const QString& line, bool canEmpty, QWidget* parent);
    void addMatches(QVBoxLayout* column, const QList<ContactEntry>& found, const ContactStore& store, QWidget* inside);
    bool searching() const;

    ContactStores& stores_;
    std::optional<int> phoneCount_;
    std::optional<ContactStore> cloud_;
    std::optional<QString> problem_;
    TextController* search_ = nullptr;
    QHash<QString, std::optional<QList<ContactEntry>>> found_;
    QSet<QString> open_;
    PageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
};

// Asks for the name and number of a contact to add to `where`; none when cancelled.
QCoro::Task<std::optional<NewContact>> askNewContact(const QWidget* context, QString where, QString name, QString number);

}  // namespace velto

Q_DECLARE_METATYPE(velto::NewContact)
