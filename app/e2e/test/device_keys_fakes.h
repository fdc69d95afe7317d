#pragma once
// An in-memory stand-in for the service's device-key, backup, bundle, group and message calls,
// shared by several DeviceKeys objects (each one device) in one test, with a log of the calls.
#include "e2e/src/device_keys.h"
#include "e2e/test/e2e_fixtures.h"
#include "platform/src/secure_store.h"
#include "toolkit_core/src/timers.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velto::test {

// The two members whose devices the key tests set up.
inline constexpr qint64 alice = 11;
inline constexpr qint64 bob = 22;

struct FakeKeyService {
    struct Bundle {
        qint64 id = 0;
        qint64 userId = 0;
        qint64 toDeviceId = 0;
        QString bundle;
    };
    std::map<qint64, QString> lists;  // user id to the list's JSON text
    std::map<qint64, std::map<qint64, QString>> deviceKeys;
    std::map<qint64, KeyBackupAnswer> backups;
    std::vector<Bundle> bundles;
    qint64 nextBundleId = 1;
    std::map<qint64, Json> groups;
    std::vector<std::pair<QString, QString>> messages;  // (to, body)
    std::map<qint64, QString> handles;
    QStringList log;  // "<user>/<device> <call>"
    // When set, the list call of that user fails in transport.
    std::set<qint64> unreachableLists;
    // When set, the list call of that user answers that there is no list.
    std::set<qint64> hiddenLists;

    void setGroup(qint64 groupId, const std::vector<qint64>& members) {
        Json list = Json::array();
        for (qint64 member : members) list.push_back(Json{{"status", "member"}, {"userId", member}});
        groups[groupId] = Json{{"members", list}};
    }
    int count(const QString& call) const {
        int n = 0;
        for (const QString& line : log) n += line.endsWith(u' ' + call) ? 1 : 0;
        return n;
    }
};

class FakeKeysCalls : public DeviceKeysCalls {
public:
    FakeKeysCalls(FakeKeyService& service, qint64 userId, qint64 deviceId)
        : s_(service), user_(userId), device_(deviceId) {}

    QCoro::Task<> putDeviceKey(QString publicKey) override {
        note("putDeviceKey");
        s_.deviceKeys[user_][device_] = publicKey;
        co_return;
    }
    QCoro::Task<bool> putDeviceList(QString listJson, bool reset) override {
        note("putDeviceList");
        auto pausing = pause("putDeviceList");
        co_await pausing;
        auto list = SignedDeviceList::fromJson(json::parse(listJson.toUtf8()).value_or(Json()));
        if (s_.lists.count(user_) && list && list->version == 1 && !reset) co_return false;
        s_.lists[user_] = listJson;
        co_return true;
    }
    QCoro::Task<Json> deviceList(qint64 userId) override {
        note("deviceList");
        auto pausing = pause("deviceList");
        co_await pausing;
        if (s_.unreachableLists.count(userId)) throw std::runtime_error("127.0.0.1 can't be reached.");
        auto list = s_.lists.find(userId);
        if (s_.hiddenLists.count(userId)) list = s_.lists.end();
        co_return list == s_.lists.end() ? Json::object() : Json{{"list", list->second.toStdString()}};
    }
    QCoro::Task<std::optional<KeyBackupAnswer>> keyBackup() override {
        note("keyBackup");
        auto kept = s_.backups.find(user_);
        if (kept == s_.backups.end()) co_return std::nullopt;
        co_return KeyBackupAnswer(kept->second);
    }
    QCoro::Task<> putKeyBackup(QString backup, bool ownPin) override {
        note("putKeyBackup");
        s_.backups[user_] = KeyBackupAnswer{Json(backup.toStdString()), ownPin};
        co_return;
    }
    QCoro::Task<Json> keyBundles() override {
        note("keyBundles");
        Json list = Json::array();
        for (const auto& b : s_.bundles)
            if (b.userId == user_ && b.toDeviceId == device_)
                list.push_back(Json{{"id", b.id}, {"bundle", b.bundle.toStdString()}});
        co_return Json{{"bundles", list}};
    }
    QCoro::Task<> postKeyBundle(qint64 toDeviceId, QString bundle) override {
        note("postKeyBundle");
        s_.bundles.push_back({s_.nextBundleId++, user_, toDeviceId, bundle});
        co_return;
    }
    QCoro::Task<> deleteKeyBundle(qint64 id) override {
        note("deleteKeyBundle");
        std::erase_if(s_.bundles, [&](const auto& b) { return b.id == id && b.userId == user_; });
        co_return;
    }
    QCoro::Task<Json> group(qint64 groupId) override {
        note("group");
        co_return s_.groups.count(groupId) ? s_.groups[groupId] : Json::object();
    }
    QCoro::Task<> postMessage(QString to, QString body) override {
        note("postMessage");
        auto pausing = pause("postMessage");
        co_await pausing;
        if (failPosts) throw std::runtime_error("127.0.0.1 can't be reached.");
        s_.messages.emplace_back(to, body);
        co_return;
    }
    QCoro::Task<std::optional<QString>> loginHandle() override {
        note("loginHandle");
        auto handle = s_.handles.find(user_);
        if (handle == s_.handles.end()) co_return std::nullopt;
        co_return QString(handle->second);
    }

    bool failPosts = false;
    // Calls named here answer only after that long on the project clock, so that a test can
    // sign out while one is on its way.
    std::map<QString, std::chrono::milliseconds> slow;

private:
    QCoro::Task<> pause(const char* call) {
        const auto wait = slow.find(QLatin1String(call));
        if (wait == slow.end()) co_return;
        auto waiting = delay(wait->second);
        co_await waiting;
    }
    void note(const char* call) {
        s_.log.append(QString::number(user_) + u'/' + QString::number(device_) + u' ' + QLatin1String(call));
    }

    FakeKeyService& s_;
    qint64 user_;
    qint64 device_;
};

// One device: its own secure store and calls, watching a fixed signed-in account.
struct FakeDevice {
    FakeDevice(FakeKeyService& service, qint64 userId, qint64 deviceId)
        : calls(service, userId, deviceId), keys(store, calls), account{userId, deviceId, {}} {}

    void start() {
        keys.identity().watch([this] { return account; });
        settle();
    }
    // Lets background work (key checks, backup refreshes) run to its end.
    void settle() {
        // Key backups run their key derivation on a worker thread for a while (long under a
        // sanitizer on a busy machine); the wait ends as soon as it is over.
        EXPECT_TRUE(QTest::qWaitFor([this] { return keys.runningInBackground() == 0; }, 120'000))
            << "the background work did not end";
        QCoreApplication::processEvents();
    }
    void signOut() {
        account = {};
        keys.identity().accountChanged();
    }
    void receive(const QString& sealed) {
        wait(keys.prepare(Json{{"body", sealed.toStdString()}}));
        settle();
    }

    MemorySecureStore store;
    FakeKeysCalls calls;
    DeviceKeys keys;
    KeysAccount account;
};

}  // namespace velto::test
