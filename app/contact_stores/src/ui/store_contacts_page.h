#pragma once
// Every contact of one store, with a search, and the ways to compare the store with another or
// copy it into another. The stores page and the backups page open it.
#include "contact_stores/src/contact_stores.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class BarAction;
class BusySpinner;
class ContactEntryList;
class PageFrame;
class TextController;

class StoreContactsPage : public QWidget {
    Q_OBJECT
public:
    StoreContactsPage(ContactStores& stores, ContactStore store, QWidget* parent = nullptr);

    // "4 of 120 contacts", or the count alone when everyone is shown.
    static QString header(int shown, int all);

private:
    QCoro::Task<> read();
    QCoro::Task<> copy();
    void redraw();

    ContactStores& stores_;
    ContactStore store_;
    TextController* search_ = nullptr;
    std::optional<QList<ContactEntry>> contacts_;
    std::optional<QString> problem_;
    PageFrame* frame_ = nullptr;
    BarAction* copy_ = nullptr;
    QLabel* message_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QLabel* header_ = nullptr;
    ContactEntryList* list_ = nullptr;
};

}  // namespace velto
