#pragma once
// Who is in one contact store and not in the other: two store pickers (A and B), a summary, the
// people found only in A, only in B, and those named differently; the people of one side can be
// copied into the other where that side can receive contacts.
#include "contact_stores/src/contact_stores.h"
#include "contact_stores/src/contacts_compare.h"
#include "contact_stores/src/ui/contacts_tabs.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QColor;
class QVBoxLayout;

namespace velto {

class BarAction;
class PageFrame;

class ComparePage : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("contact_stores.compare");

    // A cloud store without a backup as `a` or `b` is replaced by the newest cloud store.
    ComparePage(ContactStores& stores, ContactStore a, ContactStore b, QWidget* parent = nullptr);
    // As the Compare tab of the contact pages, under their tab row.
    ComparePage(ContactStores& stores, ContactStore a, ContactStore b, std::optional<ContactsTabs> tabs,
                QWidget* parent = nullptr);

    // Asks for a store to compare `store` with and opens the page over the caller's page;
    // finishes when the page is closed, or at once when nothing was picked.
    static QCoro::Task<> pickAndOpen(const QWidget* context, ContactStore store, ContactStores& stores);
    // Makes the page's route known to the route registry (once, at start-up or in a test).
    static void addRoute();

    const ContactStore& a() const { return a_; }
    const ContactStore& b() const { return b_; }
    bool isBusy() const { return busy_; }

private:
    QCoro::Task<> read();
    QCoro::Task<> readStores();
    QCoro::Task<> copy(QList<ContactEntry> people, ContactStore from, ContactStore to);
    void redraw();
    QWidget* picker(const QString& label, const ContactStore& store, bool isA);
    QWidget* onlyInCard(bool sideA);
    void addCopyActions(QVBoxLayout* column, QWidget* body, const QList<ContactEntry>& people,
                        const QList<ContactEntry>& ticked, QSet<QString>& chosen, const ContactStore& own,
                        const ContactStore& other);
    void addPersonRow(QVBoxLayout* column, QWidget* body, const ContactEntry& person, QSet<QString>& chosen, bool canCopy,
                      const QColor& colour);
    QWidget* renamedCard();
    QColor colourOf(const ContactStore& store) const;

    ContactStores& stores_;
    ContactStore a_;
    ContactStore b_;
    QList<ContactStore> storeList_;
    std::optional<ContactsCompare> result_;
    std::optional<QString> problem_;
    bool busy_ = true;
    QSet<QString> chosenA_;
    QSet<QString> chosenB_;

    PageFrame* frame_ = nullptr;
    BarAction* swap_ = nullptr;
    BarAction* again_ = nullptr;
    QWidget* content_ = nullptr;
};

// What the page's route is opened with.
struct CompareArguments {
    ContactStores* stores;
    ContactStore a;
    ContactStore b;
};

}  // namespace velto

Q_DECLARE_METATYPE(std::shared_ptr<velto::CompareArguments>)
