#pragma once
// The backups of the phone list: backing up by hand, the automatic backup's switch, and the
// history of backups to view, compare and delete. A tab of the contact pages, and also opened on
// its own from the stores page.
#include "contact_stores/src/contact_stores.h"
#include "contact_stores/src/ui/contacts_tabs.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class PageFrame;

class BackupsPage : public QWidget {
    Q_OBJECT
public:
    BackupsPage(ContactStores& stores, std::optional<ContactsTabs> tabs, QWidget* parent = nullptr);

    // The explanation of a backup, naming the service's host.
    static QString explanation();

private:
    QCoro::Task<> read();
    QCoro::Task<> backupNow();
    QCoro::Task<> setAutomatic(bool on);
    QCoro::Task<> action(QString word, ContactBackup backup);
    QCoro::Task<> remove(ContactBackup backup, bool newest);
    ContactStore storeOf(const ContactBackup& backup) const;
    void redraw();
    QWidget* backUpCard(QWidget* parent);
    QWidget* historyCard(QWidget* parent);
    QWidget* backupRow(const ContactBackup& backup, bool newest, QWidget* parent);

    ContactStores& stores_;
    std::optional<QList<ContactBackup>> backups_;
    std::optional<QString> problem_;
    bool busy_ = false;
    PageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace velto
