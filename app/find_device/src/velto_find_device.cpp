#include "find_device/src/velto_find_device.h"

#include "account/src/services/account_store.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "battery/src/battery_saver.h"
#include "places/src/device_location.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

using namespace std::chrono_literals;

const QString kSignalPrefix = QStringLiteral("BWCMD1 ");
const QStringList kBuiltInKinds{QStringLiteral("ring"), QStringLiteral("stop"), QStringLiteral("loud_ping"),
                                QStringLiteral("locate"), QStringLiteral("battery")};

// What a ring passes on to the platform from its push.
constexpr const char* kRingKeys[] = {"fromPlatform", "fromName", "seconds"};

// Commands answered without the app in front say so, so the service does not count them as
// the member using the app.
HttpHeaders inBackground() { return HttpHeaders{{QStringLiteral("X-App-In-Front"), QStringLiteral("0")}}; }

// A pushed command id goes into a request path only as a plain decimal number: anything else
// would let the push choose which endpoint is called.
bool plainId(const QString& id) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(id).hasMatch();
}

// The find-device channel has no handler on this platform; every call falls back to none.
// Every call below names its task before awaiting it: g++ 12 may destroy the temporaries of a
// co_await operand twice.
QCoro::Task<std::optional<Json>> onChannel(QString method, Json arguments = Json()) {
    try {
        QCoro::Task<Json> call = PlatformChannels::instance().invoke(PlatformChannels::findDevice, method, arguments);
        co_return co_await std::move(call);
    } catch (...) {
        co_return std::nullopt;
    }
}

double roundedVolume(double volume) {
    const double clamped = std::clamp(volume, 0.1, 1.0);
    return std::round(clamped * 100) / 100;
}

Json okResult(Json result = Json::object()) { return Json{{"ok", true}, {"result", std::move(result)}}; }
Json failedResult(const QString& error) { return Json{{"ok", false}, {"error", error.toStdString()}}; }

}  // namespace

VeltoFindDevice::VeltoFindDevice(Setup setup, FindDeviceHost& host, std::unique_ptr<ApiClient> client)
    : setup_(std::move(setup)), host_(host), client_(std::move(client)),
      bytesClient_(std::make_unique<ApiClient>(client_->client(), client_->baseUrl(), std::chrono::seconds(60))) {}

VeltoFindDevice::~VeltoFindDevice() = default;

VeltoFindDevice& VeltoFindDevice::instance() {
    // The app's account, its stored copy for pushes that come before it loads, and its silent pings.
    struct AppHost final : FindDeviceHost {
        std::optional<DeviceAccount> account() override { return VeltoAccount::instance().account(); }
        std::unique_ptr<ApiClient> ownClient() override { return std::make_unique<ApiClient>(); }
        QCoro::Task<> loadDeviceId() override { co_await DeviceId::load(); }
        QCoro::Task<std::optional<DeviceAccount>> storedAccount() override {
            AccountStore store(Preferences::instance(), secureStorage());
            co_return co_await store.read();
        }
        QCoro::Task<std::optional<QString>> sendToOwn(qint64 deviceId) override {
            return VeltoSecretPings::instance().sendToOwn(deviceId);
        }
    };
    static VeltoFindDevice* shared = [] {
        static AppHost host;
        Setup setup;
        setup.prefs = &Preferences::instance();
        setup.lifecycle = &AppLifecycle::instance();
        return new VeltoFindDevice(std::move(setup), host, std::make_unique<ApiClient>());
    }();
    return *shared;
}

QString VeltoFindDevice::token() const {
    const std::optional<DeviceAccount> account = host_.account();
    return account ? account->deviceToken : QString();
}

// The owner's side.

Json VeltoFindDevice::payloadFor(const QString& command, std::optional<double> volume, bool wait) {
    Json payload = Json::object();
    if (wait && command != QStringLiteral("STOP_RING") && command != QStringLiteral("LOUD_PING")) payload["wait"] = true;
    if (command == QStringLiteral("LOUD_PING") && volume) payload["volume"] = roundedVolume(*volume);
    return payload;
}

QCoro::Task<QList<FoundDevice>> VeltoFindDevice::devices() {
    ApiClient::GetOptions options;
    options.token = token();
    const Json answer = co_await client_->get(QStringLiteral("/api/commands/devices"), options);
    const Json* list = json::member(answer, "devices");
    co_return list ? FoundDevice::listFromJson(*list) : QList<FoundDevice>();
}

QCoro::Task<FindAsk> VeltoFindDevice::ask(qint64 deviceId, QString command, std::optional<double> volume, bool wait) {
    Json body = Json::object();
    body["deviceId"] = deviceId;
    body["command"] = command.toStdString();
    body["payload"] = payloadFor(command, volume, wait);
    ApiClient::PostOptions options;
    options.token = token();
    const Json answer = co_await client_->post(QStringLiteral("/api/commands"), body, options);
    co_return FindAsk::fromAnswer(answer);
}

QCoro::Task<FindAsk> VeltoFindDevice::follow(qint64 commandId) {
    ApiClient::GetOptions options;
    options.token = token();
    QCoro::Task<Json> call = client_->get(QStringLiteral("/api/commands/") + QString::number(commandId), options);
    const Json answer = co_await std::move(call);
    co_return FindAsk::fromAnswer(answer);
}

QCoro::Task<std::optional<QByteArray>> VeltoFindDevice::fetchBytes(QString path, QString area) {
    try {
        QCoro::Task<HttpAnswer> call = bytesClient_->getRaw(path, token());
        const HttpAnswer answer = co_await std::move(call);
        if (answer.status != 200) co_return std::nullopt;
        co_return answer.body;
    } catch (const ApiException& refused) {
        // The service answered: there is nothing to fetch (yet).
        if (refused.status != 0) co_return std::nullopt;
        debugLine(area + QString::fromUtf8(refused.what()));
    } catch (const std::exception& error) {
        debugLine(area + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> VeltoFindDevice::photo(qint64 commandId) {
    return fetchBytes(QStringLiteral("/api/commands/%1/photo").arg(commandId), QStringLiteral("find photo fetch: "));
}

QCoro::Task<std::optional<QByteArray>> VeltoFindDevice::recordingClip(qint64 commandId, qint64 seq) {
    return fetchBytes(QStringLiteral("/api/commands/%1/recordings/%2").arg(commandId).arg(seq),
                      QStringLiteral("find clip fetch: "));
}

QCoro::Task<VeltoFindDevice::Recordings> VeltoFindDevice::recordingsReady(qint64 commandId, qint64 after) {
    Recordings ready;
    try {
        ApiClient::GetOptions options;
        options.token = token();
        options.query = QueryParams{{QStringLiteral("after"), QString::number(after)}};
        QCoro::Task<Json> call = client_->get(QStringLiteral("/api/commands/%1/recordings").arg(commandId), options);
        const Json answer = co_await std::move(call);
        const Json* over = json::member(answer, "over");
        ready.over = over && over->is_boolean() && over->get<bool>();
        if (const std::optional<Json> seqs = json::list(answer, "seqs"))
            for (const Json& entry : *seqs)
                if (const std::optional<qint64> seq = entry.is_object() ? json::integer(entry, "seq") : std::nullopt)
                    ready.seqs.append(*seq);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("find recordings: ") + QString::fromUtf8(error.what()));
        co_return Recordings{};
    }
    co_return ready;
}

QCoro::Task<std::optional<std::chrono::milliseconds>> VeltoFindDevice::silentPing(FoundDevice device) {
    const Timestamp started = Clock::nowUtc();
    if (const std::optional<QString> refused = co_await host_.sendToOwn(device.deviceId))
        throw std::runtime_error(refused->toStdString());
    const Timestamp until = started.plusSeconds(silentPingWait.count());
    const Timestamp noticeableAfter = started.plusSeconds(-1);
    while (Clock::nowUtc() < until) {
        auto waiting = guarded(this, delay(silentPingPoll));
        co_await waiting;
        auto listing = devices();
        const QList<FoundDevice> listed = co_await listing;
        for (const FoundDevice& each : listed) {
            if (each.deviceId == device.deviceId && each.lastSeenAt && *each.lastSeenAt > noticeableAfter)
                co_return std::chrono::milliseconds(Clock::nowUtc().millis() - started.millis());
        }
    }
    co_return std::nullopt;
}

void VeltoFindDevice::openDndAccess() {
    startTask(QStringLiteral("find dnd access"), []() -> QCoro::Task<> { co_await onChannel(QStringLiteral("openDndAccess")); }());
}

// The answering side.

void VeltoFindDevice::start() {
    if (started_) return;
    started_ = true;
    if (setup_.lifecycle)
        setup_.lifecycle->addListener(this, [this](AppLifecycleState state) { lifecycleChanged(state); });
    load();
    startTask(QStringLiteral("find my devices"), cameBack());
    // The periodic place report is skipped on this platform, so no timer runs for it.
}

void VeltoFindDevice::load() {
    setup_.prefs->reload();
    findOn_ = setup_.prefs->getBool(findKey).value_or(false);
    ringOn_ = setup_.prefs->getBool(ringKey).value_or(true);
    emit changed();
}

void VeltoFindDevice::lifecycleChanged(AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) startTask(QStringLiteral("find my devices"), cameBack());
}

QCoro::Task<> VeltoFindDevice::cameBack() {
    if (token().isEmpty()) co_return;
    // syncFind() awaits only through guarded(): past it, this is still here.
    auto syncing = syncFind();
    co_await syncing;
    auto reporting = report();
    co_await reporting;
}

QCoro::Task<> VeltoFindDevice::syncFind() {
    const QString signedIn = token();
    if (signedIn.isEmpty() || !findOn_) co_return;
    try {
        ApiClient::GetOptions options;
        options.token = signedIn;
        auto reading = guarded(this, client_->get(QStringLiteral("/api/map/settings"), options));
        const Json settings = co_await reading;
        const Json* findMyPhone = json::member(settings, "findMyPhone");
        // The service can switch finding off, never on.
        const bool next = findOn_ && !(findMyPhone && findMyPhone->is_boolean() && !findMyPhone->get<bool>());
        if (next == findOn_) co_return;
        findOn_ = next;
        emit changed();
        setup_.prefs->setBool(findKey, findOn_);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("find my devices: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> VeltoFindDevice::report() {
    const QString signedIn = token();
    if (signedIn.isEmpty()) co_return;
    try {
        QStringList offered = commands();
        Json list = Json::array();
        for (const QString& command : offered) list.push_back(command.toStdString());
        Json body = Json::object();
        body["kind"] = "app";
        body["os"] = "windows";
        body["commands"] = list;
        ApiClient::PostOptions options;
        options.token = signedIn;
        co_await client_->post(QStringLiteral("/api/commands/details"), body, options);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("find device details: ") + QString::fromUtf8(error.what()));
    }
}

bool VeltoFindDevice::signal(const QString& text) { return text.startsWith(kSignalPrefix); }

QCoro::Task<bool> VeltoFindDevice::answerFromPush(Json data) {
    if (json::text(data, "type") != QStringLiteral("find")) co_return false;
    try {
        QCoro::Task<> loading = host_.loadDeviceId();
        co_await std::move(loading);
        QCoro::Task<std::optional<DeviceAccount>> reading = host_.storedAccount();
        const std::optional<DeviceAccount> stored = co_await std::move(reading);
        if (!stored || stored->deviceToken.isEmpty()) co_return true;
        ApiClient::accountId = stored->userId;
        const std::unique_ptr<ApiClient> client = host_.ownClient();
        QCoro::Task<> answering = answer(std::move(data), stored->deviceToken, *client);
        co_await std::move(answering);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("find push: ") + QString::fromUtf8(error.what()));
    }
    co_return true;
}

void VeltoFindDevice::pushed(Json data) {
    const QString signedIn = token();
    if (signedIn.isEmpty()) return;
    startTask(QStringLiteral("find push"), answer(std::move(data), signedIn, *client_));
}

QCoro::Task<> VeltoFindDevice::answerOwnPing(QString deviceToken) {
    const std::unique_ptr<ApiClient> client = host_.ownClient();
    ApiClient::GetOptions options;
    options.token = deviceToken;
    options.extraHeaders = inBackground();
    co_await client->get(QStringLiteral("/api/commands/pending"), options);
}

bool VeltoFindDevice::firstTime(const QString& id) {
    try {
        setup_.prefs->reload();
        QStringList answered = setup_.prefs->getTextList(answeredKey).value_or(QStringList());
        if (answered.contains(id)) return false;
        answered.append(id);
        if (answered.size() > answeredKept) answered = answered.mid(answered.size() - answeredKept);
        setup_.prefs->setTextList(answeredKey, answered);
    } catch (...) {
        // A list that cannot be kept must not keep a command from being answered.
    }
    return true;
}

QCoro::Task<> VeltoFindDevice::answer(Json data, QString deviceToken, ApiClient& client) {
    const QString id = json::text(data, "command");
    const QString kind = json::text(data, "find");
    if (id.isEmpty()) co_return;
    if (!plainId(id)) {
        debugLine(QStringLiteral("find push: a command id that is not a number"));
        co_return;
    }
    // Kinds beyond the built-in ones would go to an answerer; this program has none.
    if (!kBuiltInKinds.contains(kind)) co_return;
    if (!firstTime(id)) co_return;

    setup_.prefs->reload();
    const bool findOn = setup_.prefs->getBool(findKey).value_or(false);
    const bool ringOn = setup_.prefs->getBool(ringKey).value_or(true);
    if (kind == QStringLiteral("locate") && !findOn) co_return;
    if ((kind == QStringLiteral("ring") || kind == QStringLiteral("loud_ping")) && !ringOn) co_return;

    const bool lead = json::text(data, "lead", QStringLiteral("true")) != QStringLiteral("false");
    if (!lead) {
        QCoro::Task<bool> following = followLead(kind, id, deviceToken, client);
        const bool goesOn = co_await std::move(following);
        if (!goesOn) co_return;
    }

    QCoro::Task<bool> taking = take(client, deviceToken, id);
    const bool started = co_await std::move(taking);
    if (!started) {
        if (kind == QStringLiteral("ring") && lead) co_await onChannel(QStringLiteral("stopRing"));
        co_return;
    }

    if (!lead) {
        Json ring = Json::object();
        ring["command"] = id.toStdString();
        for (const char* key : kRingKeys) ring[key] = json::text(data, key).toStdString();
        QCoro::Task<std::optional<Json>> startRing = onChannel(QStringLiteral("ring"), ring);
        co_await std::move(startRing);
    }

    QCoro::Task<Json> doing = carryOut(kind, id, findOn, deviceToken, client);
    Json result = co_await std::move(doing);
    QCoro::Task<> posting = postResult(client, deviceToken, id, std::move(result));
    co_await std::move(posting);
}

// A command that follows the lead one: a stop ends the ringing and a place goes at once, with
// no start of their own; a ring starts a little after the lead's. True when the command goes on.
QCoro::Task<bool> VeltoFindDevice::followLead(QString kind, QString id, QString deviceToken, ApiClient& client) {
    if (kind == QStringLiteral("stop")) {
        co_await onChannel(QStringLiteral("stopRing"));
        co_return false;
    }
    if (kind == QStringLiteral("locate")) {
        QCoro::Task<std::optional<QString>> sending = sendPlaceWith(client, deviceToken);
        const std::optional<QString> error = co_await std::move(sending);
        if (!error) {
            QCoro::Task<> posting = postResult(client, deviceToken, id, okResult());
            co_await std::move(posting);
        }
        co_return false;
    }
    if (kind != QStringLiteral("ring")) co_return false;
    co_await delay(4s);
    co_return true;
}

// Tells the service this device carries the command out; false when the service took it back.
QCoro::Task<bool> VeltoFindDevice::take(ApiClient& client, QString deviceToken, QString id) {
    try {
        ApiClient::PostOptions options;
        options.token = deviceToken;
        options.extraHeaders = inBackground();
        QCoro::Task<Json> call = client.post(QStringLiteral("/api/commands/") + id + QStringLiteral("/start"), Json::object(), options);
        co_await std::move(call);
        co_return true;
    } catch (const ApiException&) {
        // The service took the command back (or another device has it): no result follows.
    }
    co_return false;
}

// The command itself, and the result the service is told.
QCoro::Task<Json> VeltoFindDevice::carryOut(QString kind, QString id, bool findOn, QString deviceToken,
                                            ApiClient& client) {
    if (kind == QStringLiteral("stop")) {
        co_await onChannel(QStringLiteral("stopRing"));
        co_return okResult();
    }
    if (kind == QStringLiteral("loud_ping")) {
        Json played = Json::object();
        played["played"] = true;
        co_return okResult(played);
    }
    if (kind == QStringLiteral("battery")) {
        const std::optional<int> level = co_await BatterySaver::level();
        if (!level) co_return failedResult(QStringLiteral("This device does not say its battery."));
        // This platform says nothing of charging where it gives no level either.
        Json reading = Json::object();
        reading["percent"] = *level;
        reading["charging"] = false;
        co_return okResult(reading);
    }
    if (kind == QStringLiteral("locate")) {
        QCoro::Task<std::optional<QString>> sending = sendPlaceWith(client, deviceToken);
        const std::optional<QString> error = co_await std::move(sending);
        co_return error ? failedResult(*error) : okResult();
    }
    if (findOn) startTask(QStringLiteral("find place"), sendPlaceOnItsOwn(deviceToken));
    QCoro::Task<Json> ringing = ring(id);
    co_return co_await std::move(ringing);
}

// Rings until the member stops it or the time runs out.
QCoro::Task<Json> VeltoFindDevice::ring(QString id) {
    Json command = Json::object();
    command["command"] = id.toStdString();
    QCoro::Task<std::optional<Json>> asking = onChannel(QStringLiteral("ringing"), command);
    const std::optional<Json> rang = co_await std::move(asking);
    const bool ringing = rang && rang->is_boolean() && rang->get<bool>();
    Json waitFor = command;
    waitFor["millis"] = 140000;
    QCoro::Task<std::optional<Json>> waiting = onChannel(QStringLiteral("waitEnd"), waitFor);
    const std::optional<Json> ended = co_await std::move(waiting);
    const std::optional<QString> stoppedBy =
        ended && ended->is_string() ? std::optional<QString>(json::toText(*ended)) : std::nullopt;
    if (!stoppedBy && !ringing)
        co_return failedResult(QStringLiteral("The phone could not ring. Notifications may be off for the app."));
    Json stopped = Json::object();
    stopped["stoppedBy"] = stoppedBy.value_or(QStringLiteral("time")).toStdString();
    co_return okResult(stopped);
}

QCoro::Task<> VeltoFindDevice::postResult(ApiClient& client, const QString& token, const QString& id, Json body) {
    try {
        ApiClient::PostOptions options;
        options.token = token;
        options.extraHeaders = inBackground();
        QCoro::Task<Json> call = client.post(QStringLiteral("/api/commands/") + id + QStringLiteral("/result"), body, options);
        co_await std::move(call);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("find result: ") + QString::fromUtf8(error.what()));
    }
}

// The ring goes on without waiting for the place, so the place has a client of its own that
// outlives the answer's.
QCoro::Task<> VeltoFindDevice::sendPlaceOnItsOwn(QString token) {
    const std::unique_ptr<ApiClient> client = host_.ownClient();
    QCoro::Task<std::optional<QString>> sending = sendPlaceWith(*client, std::move(token));
    co_await std::move(sending);
}

QCoro::Task<std::optional<QString>> VeltoFindDevice::sendPlaceWith(ApiClient& client, QString token) {
    try {
        GeolocationSource& source = setup_.geolocation ? *setup_.geolocation : GeolocationSource::instance();
        const LocationFix fix = co_await DeviceLocation::current(source, false);
        const std::optional<int> level = co_await BatterySaver::level();
        Json body = Json::object();
        body["latitude"] = fix.latitude;
        body["longitude"] = fix.longitude;
        if (fix.accuracy) body["accuracy"] = std::lround(*fix.accuracy);
        if (level) body["battery"] = *level;
        ApiClient::PostOptions options;
        options.token = token;
        options.extraHeaders = inBackground();
        co_await client.post(QStringLiteral("/api/device/location"), body, options);
        co_await onChannel(QStringLiteral("located"));
        co_return std::nullopt;
    } catch (const LocationProblem& problem) {
        co_return problem.message;
    } catch (const std::exception& error) {
        co_return QStringLiteral("The phone could not say where it is: ") + QString::fromUtf8(error.what());
    }
}

}  // namespace velto
