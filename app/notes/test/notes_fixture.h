#pragma once
// Devices with a notes store each, against one in-process test service on the virtual clock:
// every device has its own preferences, texts folder and bearer token, and a member is signed
// in or out by hand. A device may also carry real device keys, for sealed notes.
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"

#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "app/account/test/account_test_support.h"
#include "app/e2e/test/service_device_keys.h"
#include "notes_test_support.h"
#include "platform/src/preferences.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/listenable.h"
#include "wait_for_calls.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace velto::testing_support {

class NotesDevice {
    // The account signed in by hand, and real device keys when the device has them.
    struct AccountView final : NotesAccount {
        explicit AccountView(NotesDevice& device) : device(device) {}
        std::optional<DeviceAccount> account() const override { return device.account; }
        QCoro::Task<> ensure() override { co_return; }
        QMetaObject::Connection watch(QObject* context, std::function<void()> changed) override {
            return QObject::connect(&device.accountNews, &Listenable::changed, context, std::move(changed));
        }
        NotesDevice& device;
    };
    struct KeysView final : NotesKeys {
        explicit KeysView(DeviceKeys& keys) : keys(keys) {}
        QMetaObject::Connection watchNewKeys(QObject*, std::function<void()>) override { return {}; }
        QCoro::Task<> prepare(Json answer) override { return keys.prepare(std::move(answer)); }
        QString open(const QString& sealed) override { return keys.open(sealed); }
        QCoro::Task<QString> lockFor(qint64 user, QString text) override { return keys.lockFor(user, std::move(text)); }
        QCoro::Task<QString> lockForMany(QList<qint64> users, QString text) override {
            return keys.lockForMany(std::move(users), std::move(text));
        }
        QCoro::Task<bool> canLockFor(qint64 user) override { return keys.canLockFor(user); }
        DeviceKeys& keys;
    };

public:
    NotesDevice(TestService& service, const QString& folder)
        : service_(service), folder_(folder), prefs(QDir(folder).filePath("preferences.json")) {}

    // The store, made anew over what this device kept (a restart).
    Notes& start() {
        notes.reset();
        startFiles();
        NotesSetup setup;
        setup.prefs = &prefs;
        setup.textsFolder = textsFolder();
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), service_.baseUrl(), Notes::serviceTimeout);
        setup.files = files.get();
        setup.account = &accountView_;
        keysView_ = keys ? std::make_unique<KeysView>(keys->keys) : nullptr;
        setup.keys = keysView_.get();
        notes = std::make_unique<Notes>(std::move(setup));
        finish(notes->load());
        return *notes;
    }

    // The note files, made anew over what this device kept; they reach the service at
    // `through` when given (a relay in front of it).
    NoteFiles& startFiles(const QString& through = QString()) {
        NoteFilesSetup setup;
        setup.prefs = &prefs;
        setup.folder = filesFolder();
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), through.isEmpty() ? service_.baseUrl() : through,
                                                NoteFiles::serviceTimeout);
        setup.account = [this] { return account; };
        files = std::make_unique<NoteFiles>(std::move(setup));
        return *files;
    }

    // Registers this device of `userId` with the service and signs it in.
    void signIn(qint64 userId, const QString& deviceId) {
        const QString token = "notes-" + QString::number(userId) + "-" + deviceId;
        service_.devices().add(ServiceDevice{token, userId, deviceId});
        account = DeviceAccount{userId, deviceId.toLongLong(), token, {}};
        emit accountNews.changed();
    }
    void signOut() {
        account.reset();
        emit accountNews.changed();
    }
    // Signs in with real device keys of `userId` (before start), under the keys' own token.
    void signInWithKeys(qint64 userId, const QString& deviceId) {
        keys = std::make_unique<ServiceDeviceKeys>(service_, userId, deviceId);
        EXPECT_TRUE(keys->settled);
        account = DeviceAccount{userId, deviceId.toLongLong(), keys->token, {}};
        emit accountNews.changed();
    }

    // Runs a sync and every pass it asked for, and waits until the last one has ended.
    void syncAll() {
        finish(notes->sync());
        settle();
    }
    // Waits until the passes under way (and those they asked for) have ended.
    void settle() {
        ::velto::testing::waitForCalls();
        waitUntil([this] { return !notes->syncing(); });
        ::velto::testing::waitForCalls();
    }

    // Makes a note with words and returns its id.
    QString write(const QString& text) {
        const QString id = notes->create().id;
        notes->write(id, text);
        return id;
    }
    QStringList texts() const {
        QStringList all;
        for (const Note& note : notes->all()) all.append(note.text);
        all.sort();
        return all;
    }
    QString textsFolder() const { return QDir(folder_).filePath("velto_notes"); }
    QString filesFolder() const { return QDir(folder_).filePath("notes_files"); }

    std::optional<DeviceAccount> account;
    Listenable accountNews;
    std::unique_ptr<ServiceDeviceKeys> keys;
    std::unique_ptr<NoteFiles> files;

private:
    AccountView accountView_{*this};
    std::unique_ptr<KeysView> keysView_;

public:
    std::unique_ptr<Notes> notes;

private:
    TestService& service_;
    QString folder_;

public:
    Preferences prefs;
};

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    void TearDown() override {
        ::velto::testing::waitForCalls();
        devices.clear();
    }

    // A new device with its own folder, its store started with saving to the account on.
    NotesDevice& device(bool toAccount = true) {
        const QString folder = dir.filePath("device-" + QString::number(++made_));
        QDir().mkpath(folder);
        devices.push_back(std::make_unique<NotesDevice>(service, folder));
        NotesDevice& made = *devices.back();
        if (toAccount) made.prefs.setBool("velto_notes.save_to_account", true);
        return made;
    }
    // The note `id` of `owner` as the service keeps it; null when it has none.
    Json serviceNote(qint64 owner, const QString& id) {
        const Json* notes = json::member(service.store("notes"), std::to_string(owner));
        const Json* note = notes ? json::member(*notes, id.toStdString()) : nullptr;
        return note ? *note : Json();
    }
    int callsTo(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }

    QTemporaryDir dir;
    VirtualTime time;
    TestService service;
    std::vector<std::unique_ptr<NotesDevice>> devices;
    int made_ = 0;
};

}  // namespace velto::testing_support
