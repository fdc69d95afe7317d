#pragma once
// The service calls of the device key manager, one function per call, all made with the device
// token of the signed-in device. The manager is written against this seam so that its rules are
// tested with an in-memory fake; the production calls go through the service client. Service
// failures are thrown and pass to the manager's callers; the two answers the manager acts on
// (a second first list, no backup) are results instead.
#include "platform/src/json.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct KeyBackupAnswer {
    Json backup;  // the "backup" member as sent, which should be a text
    bool ownPin = false;
};

class DeviceKeysCalls {
public:
    virtual ~DeviceKeysCalls() = default;

    // PUT "/api/device/key".
    virtual QCoro::Task<> putDeviceKey(QString publicKey) = 0;
    // PUT "/api/device/list"; false when the service answered 409.
    virtual QCoro::Task<bool> putDeviceList(QString listJson, bool reset) = 0;
    // GET "/api/users/<id>/device-list": the whole answer.
    virtual QCoro::Task<Json> deviceList(qint64 userId) = 0;
    // GET "/api/device/key-backup"; none for 404.
    virtual QCoro::Task<std::optional<KeyBackupAnswer>> keyBackup() = 0;
    // PUT "/api/device/key-backup".
    virtual QCoro::Task<> putKeyBackup(QString backup, bool ownPin) = 0;
    // GET "/api/device/key-bundles": the whole answer.
    virtual QCoro::Task<Json> keyBundles() = 0;
    // POST "/api/device/key-bundles".
    virtual QCoro::Task<> postKeyBundle(qint64 toDeviceId, QString bundle) = 0;
    // DELETE "/api/device/key-bundles/<id>".
    virtual QCoro::Task<> deleteKeyBundle(qint64 id) = 0;
    // GET "/api/groups/<id>": the whole answer.
    virtual QCoro::Task<Json> group(qint64 groupId) = 0;
    // POST "/api/messages" with {"to", "body"}.
    virtual QCoro::Task<> postMessage(QString to, QString body) = 0;
    // The login handle of the member's profile, none when the profile has none.
    virtual QCoro::Task<std::optional<QString>> loginHandle() = 0;
};

}  // namespace velto
