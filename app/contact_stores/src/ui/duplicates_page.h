#pragma once
// The Duplicates tab: the groups of contacts on this phone that share a number, each contact
// with a way to delete it (which this platform cannot do, and says so).
#include "contact_stores/src/ui/contacts_tabs.h"
#include "device/src/contact_entry.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ContactsCache;
class PageFrame;

class DuplicatesPage : public QWidget {
    Q_OBJECT
public:
    DuplicatesPage(ContactsCache& cache, QString countryCode, ContactsTabs tabs, QWidget* parent = nullptr);

private:
    QCoro::Task<> find();
    QCoro::Task<> remove(ContactEntry entry);
    void redraw();
    QWidget* groupCard(const QList<ContactEntry>& group, QWidget* parent);

    ContactsCache& cache_;
    QString countryCode_;
    std::optional<QList<QList<ContactEntry>>> groups_;
    std::optional<QString> problem_;
    PageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace velto
