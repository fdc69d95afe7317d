#pragma once
// The one contact list of the running app. It asks its source for the member's contacts once,
// builds the index, and shares it with every contact screen, store and session; the list lives
// in memory only. Callers that load at the same time share one pick and one build.
#include "device/src/contact_geography.h"
#include "device/src/contacts_index.h"
#include "device/src/raw_contact.h"
#include "device/src/shared_frequency.h"
#include "device/src/vcard_contacts_repository.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

using SharedContactsIndex = std::shared_ptr<const ContactsIndex>;

class ContactsCache : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The one cache, once the contacts add-on has made it.
        QPointer<ContactsCache> shared;
        // Whether the member may be asked for contacts now; empty: yes.
        std::function<QCoro::Task<bool>()> explain;
        VELTO_HOOK_FIELDS(shared, explain)
    };
    static inline Hooks hooks;

    // The source is a vCard repository of the cache's own; tests may hand one in.
    explicit ContactsCache(std::unique_ptr<VCardContactsRepository> repository = {}, QObject* parent = nullptr);

    // The index for that calling code; fails with ContactsUnavailable, or with what the pick
    // itself failed with.
    QCoro::Task<SharedContactsIndex> load(QString countryCode);
    // The entries of load("1").
    QCoro::Task<QList<ContactEntry>> contacts();
    // The next load reads the source again (or, once a list was handed over, rebuilds from it).
    void clear();
    // Drops one contact that was deleted elsewhere.
    void forget(const QString& id);
    // The contact read again from its source, or none (always, on this platform).
    QCoro::Task<std::optional<ContactEntry>> refresh(QString id);
    // refresh, then tells the lists that the source changed.
    QCoro::Task<std::optional<ContactEntry>> added(QString id);
    // Adds the contacts of a further file after those held, each id prefixed "add<n>-".
    void addContacts(const QList<RawContact>& list);
    // The given list becomes the source for the rest of the run.
    void useContacts(QList<RawContact> list);

    const ContactUses& frequency() const { return frequency_; }
    void setFrequency(ContactUses frequency);

    SharedContactsIndex index() const { return index_; }
    // The geography of a list of contacts. The loaded list's is worked out once, kept beside it
    // and dropped with it; any other list has its own worked out afresh.
    ContactGeography geographyOf(const QList<ContactEntry>& entries);
    const std::optional<QList<RawContact>>& rawContacts() const { return rawContacts_; }
    VCardContactsRepository& repository() { return *repository_; }

    // Raised by each new frequency map, each handed-over or added source, each built index.
    ValueNotifier<int>& frequencyChanges() { return frequencyChanges_; }
    ValueNotifier<int>& sourceChanges() { return sourceChanges_; }
    ValueNotifier<int>& indexChanges() { return indexChanges_; }

private:
    using PendingLoad = std::shared_ptr<Completion<SharedContactsIndex>>;

    QCoro::Task<> runLoad(QString countryCode, PendingLoad pending);
    QCoro::Task<SharedContactsIndex> build(QString countryCode);
    QCoro::Task<QList<RawContact>> readOnce();
    static void raise(ValueNotifier<int>& counter) { counter.setValue(counter.value() + 1); }
    void setIndex(SharedContactsIndex index);

    // Shared with a pick in progress, so a dialog that answers after the cache is gone finds it.
    std::shared_ptr<VCardContactsRepository> repository_;
    std::optional<QList<RawContact>> rawContacts_;
    SharedContactsIndex index_;
    // The geography of index_'s entries, once asked for.
    std::optional<ContactGeography> geography_;
    std::optional<QString> countryCode_;
    PendingLoad pending_;
    ContactUses frequency_;
    ValueNotifier<int> frequencyChanges_{0};
    ValueNotifier<int> sourceChanges_{0};
    ValueNotifier<int> indexChanges_{0};
    bool explicitSource_ = false;
    int generation_ = 0;
    int addBatches_ = 0;
};

}  // namespace velto
