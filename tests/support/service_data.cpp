// The test service's kept data: devices, feature stores and the parts features keep alongside
// them, in one JSON file.
#include "test_service.h"

#include <QDir>

namespace velto {

namespace {

// keepDataIn() reads these same three keys back, so a key renamed here must be renamed there too.
Json deviceJson(const ServiceDevice& device) {
    return Json{{"token", device.token.toStdString()},
                {"userId", device.userId},
                {"deviceId", device.deviceId.toStdString()}};
}

}  // namespace

// Parts are loaded only for names already registered through keepAlongside(). One registered later
// is not loaded by this call, and the next saveData() replaces what the file held for it.
bool TestService::keepDataIn(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    dataFile_ = QDir(folder).filePath("service.json");
    const std::optional<Json> kept = json::readJsonFile(dataFile_);
    // Having nothing to read still counts as success, and what is in memory stays as it is.
    if (!kept) return true;
    if (auto devices = json::list(*kept, "devices")) {
        for (const Json& device : *devices)
            devices_.add({json::text(device, "token"), json::integerOr(device, "userId"),
                          json::text(device, "deviceId")});
    }
    if (auto stores = json::object(*kept, "stores")) {
        for (auto it = stores->begin(); it != stores->end(); ++it)
            stores_.insert(QString::fromStdString(it.key()), it.value());
    }
    if (auto parts = json::object(*kept, "parts")) {
        // The registered names drive the loop: an entry in the file without a registration is
        // skipped, and a registered part the file lacks gets no load call.
        for (auto it = keptParts_.cbegin(); it != keptParts_.cend(); ++it)
            if (const Json* part = json::member(*parts, it.key().toStdString())) it->load(*part);
    }
    return true;
}

void TestService::keepAlongside(const QString& name, std::function<Json()> save,
                                std::function<void(const Json&)> load) {
    // Registering a name again replaces its earlier pair. Both functions are called later, so
    // whatever they capture must live until then.
    keptParts_.insert(name, KeptPart{std::move(save), std::move(load)});
}

// Rebuilds the whole document from memory, calling the save function of each registered part, so
// nothing from the previous file is merged in.
void TestService::saveData() const {
    Json devices = Json::array();
    for (const ServiceDevice& device : devices_.all()) devices.push_back(deviceJson(device));
    Json stores = Json::object();
    for (auto it = stores_.cbegin(); it != stores_.cend(); ++it) stores[it.key().toStdString()] = it.value();
    Json parts = Json::object();
    for (auto it = keptParts_.cbegin(); it != keptParts_.cend(); ++it) parts[it.key().toStdString()] = it->save();
    json::writeJsonFile(dataFile_, Json{{"devices", devices}, {"stores", stores}, {"parts", parts}});
}

}  // namespace velto
