// The circles' pictures: fetched only when a circle's picture time moved past the one held,
// at most once per time while no fetch failed, and kept per account so a restart reads them
// from the device.
#include "account/src/services/kept_json.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/velto_circles.h"

#include <QPointer>

namespace velto {

// Sends the picture as base64 text and applies the circle that comes back. A failed call throws to
// the caller and leaves the held picture as it was.
QCoro::Task<FriendCircle> VeltoCircles::setPicture(qint64 circleId, QByteArray bytes) {
    QPointer<VeltoCircles> self(this);
    const Json body{{"picture", bytes.toBase64().toStdString()}};
    auto sending =
        api_->send(QStringLiteral("PUT"), QStringLiteral("/api/circles/%1/picture").arg(circleId), body, token());
    Json answer = co_await sending;
    auto applying = applyChange(circleId, std::move(answer));
    const FriendCircle circle = co_await applying;
    // The bytes just sent are held under the time the service gave them, so pictureOf finds a
    // match and need not fetch them back.
    if (self && circle.pictureAt) keepPicture(circleId, *circle.pictureAt, bytes);
    co_return circle;
}

QCoro::Task<FriendCircle> VeltoCircles::removePicture(qint64 circleId) {
    QPointer<VeltoCircles> self(this);
    ApiClient::SendOptions options;
    auto sending = api_->send(QStringLiteral("DELETE"), QStringLiteral("/api/circles/%1/picture").arg(circleId),
                              Json::object(), token(), options);
    Json answer = co_await sending;
    auto applying = applyChange(circleId, std::move(answer));
    const FriendCircle circle = co_await applying;
    // The answer is still returned when the object is gone, but the members below can no longer be
    // touched.
    if (!self) co_return circle;
    pictures_.remove(circleId);
    if (accountId_ > 0) KeptJson::write(prefs_, documentKey(QStringLiteral("circle_picture_%1").arg(circleId)), std::nullopt);
    emit changed();
    co_return circle;
}

// Answers at once with whatever is held and starts a read when its time does not match the
// circle's. After a change of picture the former one therefore shows until the new one arrives and
// changed() is emitted.
std::optional<QByteArray> VeltoCircles::pictureOf(qint64 circleId) {
    const std::optional<FriendCircle> circle = byId(circleId);
    if (!circle || !circle->pictureAt) return std::nullopt;
    const auto held = pictures_.constFind(circleId);
    if (held == pictures_.constEnd() || held->at != *circle->pictureAt)
        startTask(QStringLiteral("circle picture"), readPicture(circleId, *circle->pictureAt));
    // Looked up a second time: readPicture runs at once up to its first wait, so a picture kept on
    // the device may already be in place, and that insert makes the first iterator unusable.
    const auto shown = pictures_.constFind(circleId);
    if (shown == pictures_.constEnd()) return std::nullopt;
    return shown->bytes;
}

// Takes the picture from the device when it was kept for exactly this time. False means it has to
// be fetched.
bool VeltoCircles::readKeptPicture(qint64 circleId, const QDateTime& at) {
    const std::optional<Json> kept =
        KeptJson::read(prefs_, documentKey(QStringLiteral("circle_picture_%1").arg(circleId)));
    if (!kept || !kept->is_object()) return false;
    const Json* keptAt = json::member(*kept, "at");
    const Json* data = json::member(*kept, "data");
    if (!data || !data->is_string()) return false;
    const std::optional<QDateTime> time = circleJson::timeOf(keptAt);
    // A picture kept for another time is out of date, however close the two times are.
    if (!time || *time != at) return false;
    pictures_.insert(circleId, HeldPicture{at, QByteArray::fromBase64(json::toText(*data).toLatin1())});
    emit changed();
    return true;
}

QCoro::Task<> VeltoCircles::readPicture(qint64 circleId, QDateTime at) {
    if (pictureAsked_.value(circleId) == at) co_return;
    // Marked before the wait, so further calls to pictureOf during the fetch do not start a second
    // one for the same time.
    pictureAsked_.insert(circleId, at);
    if (accountId_ <= 0) co_return;
    if (readKeptPicture(circleId, at)) co_return;
    QPointer<VeltoCircles> self(this);
    const qint64 askedFor = accountId_;
    try {
        const HttpAnswer answer = co_await api_->getRaw(QStringLiteral("/api/circles/%1/picture").arg(circleId), token());
        // After a change of account the bytes belong to the former one and must not be held or
        // kept for the new one.
        if (!self || accountId_ != askedFor) co_return;
        if (answer.status != 200) {
            // Forgetting the question lets the next pictureOf ask again for the same time; with
            // the mark left in place it would return at the top.
            pictureAsked_.remove(circleId);
            co_return;
        }
        keepPicture(circleId, at, answer.body);
    } catch (const ApiException& failure) {
        if (!self || accountId_ != askedFor) co_return;
        // A circle without a picture for that time: not asked again until the time moves on.
        if (failure.status == 404) co_return;
        pictureAsked_.remove(circleId);
        debugLine(QStringLiteral("circle picture: ") + failure.message);
    } catch (const std::exception& failure) {
        if (!self) co_return;
        pictureAsked_.remove(circleId);
        debugLine(QStringLiteral("circle picture: ") + QString::fromUtf8(failure.what()));
    }
}

// Holds the bytes in memory and tells listeners first, then writes them to the device together
// with their time, which readKeptPicture compares later.
void VeltoCircles::keepPicture(qint64 circleId, const QDateTime& at, const QByteArray& bytes) {
    pictures_.insert(circleId, HeldPicture{at, bytes});
    emit changed();
    // Without an account the picture stays in memory only.
    if (accountId_ <= 0) return;
    // Base64, because JSON text cannot carry raw bytes.
    KeptJson::write(prefs_, documentKey(QStringLiteral("circle_picture_%1").arg(circleId)),
                    Json{{"at", circleJson::timeText(at)}, {"data", bytes.toBase64().toStdString()}});
}

}  // namespace velto
