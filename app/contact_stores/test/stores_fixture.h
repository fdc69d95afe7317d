#pragma once
// Robin signed in against the test service, with a phone list handed to the contacts cache and
// the stores over both.
#include "contact_stores/src/contact_stores.h"
#include "device/src/contacts_cache.h"

#include "app/account/test/member_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <exception>

namespace velto::testing_support {

// A contacts file with Ann Lee alone, as a member picks one, in `folder`.
inline QString annLeeCards(const QTemporaryDir& folder) {
    const QString cards = folder.filePath(QStringLiteral("phone.vcf"));
    QFile file(cards);
    if (file.open(QIODevice::WriteOnly))
        file.write("BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nTEL;TYPE=CELL:+1 555 010 0001\nEND:VCARD\n");
    return cards;
}

inline RawContact phoneContact(const QString& id, const QString& name, QStringList numbers) {
    return RawContact{id, name, std::move(numbers), std::nullopt, std::nullopt, 0};
}

// The sentence a failed task ended with, or the empty text.
template <typename T>
QString failureOf(const std::shared_ptr<Outcome<T>>& outcome) {
    if (!outcome->error) return {};
    try {
        std::rethrow_exception(outcome->error);
    } catch (const ContactStoreException& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

class StoresTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");
        cache = std::make_unique<ContactsCache>();
        stores = std::make_unique<ContactStores>(*cache, *account, std::make_unique<ContactsBackupService>(newClient()));
    }
    void TearDown() override {
        stores.reset();
        cache.reset();
        SignedInTest::TearDown();
    }
    void usePhone(QList<RawContact> list) { cache->useContacts(std::move(list)); }
    // The backups the service keeps for Robin, newest first.
    Json serviceBackups() { return service.store("contact_backups")[std::to_string(robinId)]["backups"]; }
    ContactStore newestCloud() { return *finish(stores->cloud())->value; }

    std::unique_ptr<ContactsCache> cache;
    std::unique_ptr<ContactStores> stores;
    qint64 robinId = 0;
};

}  // namespace velto::testing_support
