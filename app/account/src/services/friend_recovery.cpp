/*
 * Sends the recovery calls and turns their loosely typed JSON answers into the recovery structs.
 * The asking device uses send() and then status(), linked by the id and secret that send()
 * returns. The signed-in calls carry the device token instead; answer() and cancel() post first
 * and then run refresh(), which replaces both lists. openAsks() and running() only filter what the
 * last refresh() stored.
 */
#include "account/src/services/friend_recovery.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/owned_task.h"

#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

const QString kBase = QStringLiteral("/api/recovery/zavevid");

// For example, id 12 with "/video" gives "/api/recovery/zavevid/12/video".
QString pathOf(qint64 id, const char* action) { return kBase + QLatin1Char('/') + QString::number(id) + QLatin1String(action); }

// A number truncated to a whole one; none for anything else.
std::optional<qint64> wholeNumber(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    // Integers are taken directly, so large ids do not lose digits by passing through a double.
    if (json::isInteger(*value)) return value->get<qint64>();
    const double number = value->get<double>();
    // Near 9.0e15 a double stops being able to hold every whole number, and NaN or infinity cannot
    // be converted at all.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e15) return std::nullopt;
    // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return qint64(std::trunc(number));
}

qint64 wholeOr(const Json& object, std::string_view key, qint64 fallback) {
    return wholeNumber(json::member(object, key)).value_or(fallback);
}

// Unlike the other fields, the id has no fallback, because later calls put it in their path.
qint64 requiredId(const Json& object) {
    const auto id = wholeNumber(json::member(object, "id"));
    if (!id) throw std::runtime_error("a recovery without a numeric id");
    return *id;
}

// A value's text form: a string as it stands, any other value as its JSON text.
QString textForm(const Json& object, std::string_view key, const QString& fallback) {
    const Json* value = json::member(object, key);
    // A JSON null counts as missing and gives the fallback, not the text "null". A number 5 would
    // give "5".
    if (!value || value->is_null()) return fallback;
    if (value->is_string()) return json::toText(*value);
    return QString::fromUtf8(json::dump(*value));
}

// A missing, non-text or unreadable time gives none and does not make the whole read fail.
std::optional<QDateTime> timeOf(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    QDateTime time = QDateTime::fromString(json::toText(*value), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time;
}

}  // namespace

RecoveryAsk RecoveryAsk::fromJson(const Json& value) {
    RecoveryAsk ask;
    ask.id = requiredId(value);
    ask.userId = wholeOr(value, "userId", 0);
    ask.name = textForm(value, "name", QStringLiteral("A friend"));
    // A missing status stays empty, which openAsks() does not count as pending.
    ask.status = textForm(value, "status", {});
    // Only a real true or false counts as an answer; anything else leaves the ask unanswered.
    if (const Json* answer = json::member(value, "myAnswer"); answer && answer->is_boolean()) ask.myAnswer = answer->get<bool>();
    return ask;
}

RecoveryAbout RecoveryAbout::fromJson(const Json& value) {
    RecoveryAbout about;
    about.id = requiredId(value);
    about.status = textForm(value, "status", {});
    about.deviceName = textForm(value, "deviceName", {});
    if (const Json* names = json::member(value, "zavevid"); names && names->is_array()) {
        for (const Json& name : *names) about.zavevid.append(name.is_string() ? json::toText(name) : QString::fromUtf8(json::dump(name)));
    }
    about.required = int(wholeOr(value, "required", 0));
    about.approved = int(wholeOr(value, "approved", 0));
    about.waitEndsAt = timeOf(value, "waitEndsAt");
    return about;
}

// Any status other than these four, an unknown one included, counts as not over.
bool RecoveryStatus::over() const {
    return status == QLatin1String("done") || status == QLatin1String("declined") || status == QLatin1String("cancelled") ||
           status == QLatin1String("expired");
}

RecoveryStatus RecoveryStatus::fromJson(const Json& value) {
    RecoveryStatus read;
    // Without a status the reset reads as pending, so over() is false.
    read.status = textForm(value, "status", QStringLiteral("pending"));
    read.required = int(wholeOr(value, "required", 0));
    read.approved = int(wholeOr(value, "approved", 0));
    read.askExpiresAt = timeOf(value, "askExpiresAt");
    read.waitEndsAt = timeOf(value, "waitEndsAt");
    return read;
}

FriendRecovery::FriendRecovery(VeltoAccount& account, std::unique_ptr<ApiClient> api)
    : account_(account), api_(std::move(api)) {}

// Defined here because the header only declares ApiClient, and destroying the unique_ptr needs the
// complete type.
FriendRecovery::~FriendRecovery() = default;

FriendRecovery& FriendRecovery::instance() {
    // Has an ApiClient of its own, made with kTimeout, and is never deleted.
    static FriendRecovery* shared = new FriendRecovery(VeltoAccount::instance(), std::make_unique<ApiClient>(kTimeout));
    return *shared;
}

QString FriendRecovery::token() const { return account_.deviceToken(); }

// The login fields and hint are trimmed, but the password is not, since spaces can belong to it. A
// blank hint is left out. The video travels as base64 inside the JSON, 4 characters for every 3
// bytes, so the body is about a third larger than the video.
QCoro::Task<RecoverySent> FriendRecovery::send(RecoveryRequest request) {
    Json body{{"loginNumber", request.loginNumber.trimmed().toStdString()},
              {"loginHandle", request.loginHandle.trimmed().toStdString()},
              {"password", request.password.toStdString()}};
    if (const QString hint = request.hint.trimmed(); !hint.isEmpty()) body["hint"] = hint.toStdString();
    body["video"] = request.video.bytes.toBase64().toStdString();
    body["videoType"] = request.video.type.toStdString();
    const Json answer = co_await api_->post(kBase, body);
    RecoverySent sent;
    sent.id = requiredId(answer);
    sent.secret = textForm(answer, "secret", {});
    sent.required = int(wholeOr(answer, "required", 2));
    sent.asked = int(wholeOr(answer, "asked", 0));
    co_return sent;
}

// The secret takes the place of a device token here and goes in the body, not in the path.
QCoro::Task<RecoveryStatus> FriendRecovery::status(qint64 id, QString secret) {
    const Json body{{"secret", secret.toStdString()}};
    const Json answer = co_await api_->post(pathOf(id, "/status"), body);
    co_return RecoveryStatus::fromJson(answer);
}

QCoro::Task<> FriendRecovery::refresh() {
    if (!account_.signedIn()) co_return;
    ApiClient::GetOptions options;
    options.token = token();
    auto reading = guarded(this, api_->get(kBase + QStringLiteral("/asks"), options));
    const Json answer = co_await reading;
    // Both lists are read whole before either is kept: a bad element changes nothing.
    QList<RecoveryAsk> asked;
    QList<RecoveryAbout> aboutMe;
    // A missing list reads as empty. Elements that are not objects are skipped, but an object
    // without a numeric id throws and ends the whole refresh.
    if (const Json* list = json::member(answer, "asked"); list && list->is_array()) {
        for (const Json& element : *list) {
            if (element.is_object()) asked.append(RecoveryAsk::fromJson(element));
        }
    }
    if (const Json* list = json::member(answer, "aboutMe"); list && list->is_array()) {
        for (const Json& element : *list) {
            if (element.is_object()) aboutMe.append(RecoveryAbout::fromJson(element));
        }
    }
    asked_ = std::move(asked);
    aboutMe_ = std::move(aboutMe);
    // Sent after each successful read, even when the lists are the same as before.
    emit changed();
}

QString FriendRecovery::videoType(const QByteArray& contentType) {
    if (contentType.isEmpty()) return QStringLiteral("video/mp4");
    const qsizetype cut = contentType.indexOf(';');
    // "video/webm; codecs=vp9" becomes "video/webm".
    return QString::fromLatin1(cut < 0 ? contentType : contentType.left(cut)).trimmed();
}

QCoro::Task<std::optional<RecoveryVideo>> FriendRecovery::video(qint64 askId) {
    try {
        const HttpAnswer answer = co_await api_->getRaw(pathOf(askId, "/video"), token());
        co_return RecoveryVideo{answer.body, videoType(answer.header("content-type"))};
    } catch (const ApiException&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> FriendRecovery::answer(qint64 askId, bool approve) {
    const Json body{{"approve", approve}};
    ApiClient::PostOptions options;
    options.token = token();
    co_await api_->post(pathOf(askId, "/answer"), body, options);
    // The lists are not edited here but read again. A failure at this step reaches the caller
    // although the service has already accepted the answer.
    co_await refresh();
}

QCoro::Task<> FriendRecovery::cancel(qint64 aboutId) {
    ApiClient::PostOptions options;
    options.token = token();
    co_await api_->post(pathOf(aboutId, "/cancel"), Json::object(), options);
    // As in answer(), an exception from this read comes after the cancel itself has gone through.
    co_await refresh();
}

QList<RecoveryAsk> FriendRecovery::openAsks() const {
    QList<RecoveryAsk> open;
    for (const RecoveryAsk& ask : asked_) {
        // This tests whether an answer exists, not its value, so an ask the member declined is
        // left out too.
        if (ask.status == QLatin1String("pending") && !ask.myAnswer) open.append(ask);
    }
    return open;
}

QList<RecoveryAbout> FriendRecovery::running() const {
    QList<RecoveryAbout> open;
    for (const RecoveryAbout& about : aboutMe_) {
        if (about.status == QLatin1String("pending") || about.status == QLatin1String("waiting")) open.append(about);
    }
    return open;
}

}  // namespace velto
