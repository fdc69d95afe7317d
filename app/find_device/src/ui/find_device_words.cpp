#include "find_device/src/ui/find_device_words.h"

#include "api_client/src/api_exception.h"
#include "ui/src/friendly_error.h"
#include "words/src/distance_words.h"
#include "words/src/velto_when.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace velto::find_words {

namespace {

constexpr qint64 kDayMicros = 24LL * 3600 * 1000000;
constexpr qint64 kHourMicros = 3600LL * 1000000;

QString joinedAnd(const QStringList& names) { return names.join(QStringLiteral(" and ")); }

}  // namespace

std::optional<QString> appName(const QString& key) {
    if (key == QLatin1String("zavevid")) return QStringLiteral("Velto One");
    if (key == QLatin1String("locate")) return QStringLiteral("Velto Locate");
    if (key == QLatin1String("contacts")) return QStringLiteral("Velto Contacts");
    if (key == QLatin1String("voicemail")) return QStringLiteral("Velto Spam Blocker");
    return std::nullopt;
}

QString appNameOr(const FoundDevice& device) { return appName(device.app).value_or(QStringLiteral("The app")); }

Timestamp seenOf(const FoundDevice& device, Timestamp now) {
    if (device.thisDevice) return now;
    return device.lastSeenAt.value_or(Timestamp::fromMillis(0));
}

QList<FoundDevice> ordered(QList<FoundDevice> devices, Timestamp now) {
    devices.removeIf([](const FoundDevice& device) { return device.platform == QLatin1String("web"); });
    std::stable_sort(devices.begin(), devices.end(), [now](const FoundDevice& a, const FoundDevice& b) {
        return seenOf(a, now).micros() > seenOf(b, now).micros();
    });
    return devices;
}

std::optional<qint64> firstPick(const QList<FoundDevice>& devices) {
    for (const FoundDevice& device : devices)
        if (!device.thisDevice && (device.canRing() || device.canLocate())) return device.deviceId;
    for (const FoundDevice& device : devices)
        if (!device.thisDevice) return device.deviceId;
    return std::nullopt;
}

int seenDaysFrom(std::optional<qint64> stored) {
    if (!stored) return 7;
    return int(std::clamp<qint64>(*stored, 1, 1000));
}

QList<FoundDevice> shown(const QList<FoundDevice>& devices, const QSet<qint64>& ticked, int seenDays, Timestamp now) {
    if (seenDays >= allDays) return devices;
    const qint64 cutoff = now.micros() - qint64(seenDays) * kDayMicros;
    QList<FoundDevice> kept;
    for (const FoundDevice& device : devices) {
        const bool old = device.lastSeenAt.value_or(Timestamp::fromMillis(0)).micros() <= cutoff;
        if (device.thisDevice || ticked.contains(device.deviceId) || !old) kept << device;
    }
    return kept;
}

QString seenTitle(int seenDays) {
    if (seenDays == 1) return QStringLiteral("Seen in the last day");
    if (seenDays < allDays) return QStringLiteral("Seen in the last %1 days").arg(seenDays);
    return QStringLiteral("All devices");
}

QString seenStep(int value) {
    if (value == 1) return QStringLiteral("1 day");
    if (value < allDays) return QStringLiteral("%1 days").arg(value);
    return QStringLiteral("All");
}

QString lineOf(const FoundDevice& device, Timestamp now) {
    if (device.thisDevice) return QStringLiteral("This device");
    QStringList parts;
    if (device.online) parts << QStringLiteral("Online now");
    else if (device.lastSeenAt) parts << QStringLiteral("Last seen ") + velto_when::chatAgo(*device.lastSeenAt, now);
    else parts << QStringLiteral("Not seen yet");
    if (device.location && device.location->locatedAt)
        parts << QStringLiteral("located ") + velto_when::chatAgo(*device.location->locatedAt, now);
    if (!device.canRing() && !device.canLocate()) parts << QStringLiteral("Find is off or not on this device");
    return parts.join(QStringLiteral(" · "));
}

QString titleLine(const FoundDevice& device) {
    const std::optional<QString> app = appName(device.app);
    return app ? device.title() + QStringLiteral(" · ") + *app : device.title();
}

QString placeFact(const FoundDevice& device, const std::optional<QString>& address, Timestamp now) {
    if (!device.location) return QStringLiteral("It has not said where it is yet.");
    QStringList parts;
    parts << (address ? QStringLiteral("Near ") + *address : QStringLiteral("Located"));
    if (device.location->locatedAt) parts << velto_when::chatAgo(*device.location->locatedAt, now);
    if (device.location->accuracy)
        parts << QStringLiteral("within ") + distance_words::distanceWords(*device.location->accuracy);
    return parts.join(QStringLiteral(" · "));
}

QString lastSeenFact(const FoundDevice& device, Timestamp now) {
    if (device.online) return QStringLiteral("Last seen now");
    if (!device.lastSeenAt) return QStringLiteral("Last seen never");
    return QStringLiteral("Last seen ") + dateTime(*device.lastSeenAt, now) + QStringLiteral(" (") +
           velto_when::chatAgo(*device.lastSeenAt, now) + QStringLiteral(")");
}

QString batteryFact(const FoundDevice& device, Timestamp now) {
    if (!device.batteryPercent) return QStringLiteral("Battery not shared with yourself");
    QString text = QString::number(*device.batteryPercent) + QStringLiteral("%");
    if (device.batteryCharging) text += QStringLiteral(", charging");
    if (device.batteryAt) text += QStringLiteral(" · ") + velto_when::chatAgo(*device.batteryAt, now);
    return text;
}

QString clock(Timestamp at) { return velto_when::chatClock(at); }

QString dateTime(Timestamp at, Timestamp now) {
    const QDate day = at.toLocal().date();
    const QDate today = now.toLocal().date();
    QString word;
    if (day == today) word = QStringLiteral("Today");
    else if (day == today.addDays(-1)) word = QStringLiteral("Yesterday");
    else word = QLocale().toString(day, QStringLiteral("MMM d"));
    return word + QStringLiteral(", ") + clock(at);
}

QString addressKey(const DevicePlace& place) {
    return QString::number(place.latitude, 'g', 17) + QStringLiteral(",") + QString::number(place.longitude, 'g', 17);
}

std::optional<Timestamp> pinTime(const FoundDevice& device) {
    if (device.location && device.location->locatedAt) return device.location->locatedAt;
    return device.lastSeenAt;
}

bool pinFresh(std::optional<Timestamp> at, Timestamp now) { return at && now.micros() - at->micros() <= kHourMicros; }

int ringLeft(const FindAsk& ask, Timestamp now) {
    if (!ask.startedAt) return ringSeconds;
    const qint64 since = (now.micros() - ask.startedAt->micros()) / 1000000;
    return int(std::clamp<qint64>(ringSeconds - since, 0, ringSeconds));
}

QString minutesSeconds(int seconds) {
    return QString::number(seconds / 60) + QStringLiteral(":") + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ringingTitle(const FindAsk& ask, const QString& title, Timestamp now) {
    if (ask.pending()) return QStringLiteral("Calling ") + title + QStringLiteral("...");
    return QStringLiteral("Ringing at full volume · ") + minutesSeconds(ringLeft(ask, now)) + QStringLiteral(" left");
}

QString ringingText(const FindAsk& ask) {
    if (ask.pending()) return QStringLiteral("Waiting for it to answer.");
    return QStringLiteral(
        "Do Not Disturb lifted and the volume turned up while it rings; its screen and flashlight flash. Both are put back when it stops.");
}

QString sendFailure(std::exception_ptr error, const QString& title) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        if (refusal.status == 409) {
            if (refusal.message == QLatin1String("find my devices is off"))
                return QStringLiteral("Finding is off: turn on Let this phone be found in Lost Device.");
            return title + QStringLiteral(" has this turned off, or can't do it.");
        }
        return refusal.message;
    } catch (...) {
        return friendlyError(std::current_exception());
    }
}

QString listenFailure(std::exception_ptr error, const QString& title) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        if (refusal.status == 409) return title + QStringLiteral(" has the microphone turned off, or can't record.");
        return refusal.message;
    } catch (...) {
        return friendlyError(std::current_exception());
    }
}

QString waitNote(const QString& command) {
    if (command == QLatin1String("RING")) return QStringLiteral("It rings the moment it is back, for the next 30 minutes.");
    return QStringLiteral("It answers the moment it is back, for the next 30 minutes.");
}

std::optional<Note> endedNote(const FindAsk& ask, const QString& title, Timestamp now) {
    if (ask.status == QLatin1String("failed"))
        return Note{ask.error && !ask.error->isEmpty() ? *ask.error : title + QStringLiteral(" could not do it."), false};
    if (ask.status != QLatin1String("done")) return std::nullopt;
    const QString& command = ask.command;
    if (command == QLatin1String("RING")) {
        const std::optional<QString> by = ask.stoppedBy();
        if (by == QLatin1String("phone")) return Note{QStringLiteral("Ring stopped on ") + title + QStringLiteral(": someone has it.")};
        if (by == QLatin1String("finder")) return Note{QStringLiteral("Ring stopped.")};
        return Note{QStringLiteral("It rang for 2 minutes and stopped by itself.")};
    }
    if (command == QLatin1String("LOUD_PING")) return Note{QStringLiteral("Loud Ping: one dong played on ") + title + QStringLiteral(".")};
    if (command == QLatin1String("LOCATE")) return Note{QStringLiteral("Location: updated just now.")};
    if (command == QLatin1String("BATTERY")) {
        const Json result = ask.result.value_or(Json::object());
        const Json* percent = json::member(result, "percent");
        const QString percentText = percent && percent->is_number() ? QString::fromStdString(percent->dump()) : QStringLiteral("?");
        const QString state = json::flag(result, "charging") ? QStringLiteral("charging") : QStringLiteral("not charging");
        return Note{QStringLiteral("Battery: ") + percentText + QStringLiteral("%, ") + state + QStringLiteral(", as of ") + clock(now) +
                    QStringLiteral(".")};
    }
    if (command == QLatin1String("PHOTO_FRONT")) return Note{QStringLiteral("Front camera photo: taken just now.")};
    if (command == QLatin1String("PHOTO_BACK")) return Note{QStringLiteral("Back camera photo: taken just now.")};
    return std::nullopt;
}

QString photoWaitNote(const FoundDevice& device) {
    return appNameOr(device) +
           QStringLiteral(" isn't open on the phone yet — it takes the photo the moment the app is opened on it, for the next 30 minutes.");
}

QString pingNote(std::optional<std::chrono::milliseconds> answeredIn) {
    if (!answeredIn) return QStringLiteral("No answer to the silent ping in 30 seconds: it is off or has no internet.");
    const qint64 seconds = std::max<qint64>(1, answeredIn->count() / 1000);
    return QStringLiteral("Online: answered the silent ping in %1 seconds. Nothing showed or sounded on it.").arg(seconds);
}

QString clips(int count) { return QString::number(count) + (count == 1 ? QStringLiteral(" clip") : QStringLiteral(" clips")); }

QString listenEndNote(const FindAsk& ask, const FoundDevice& device, int clipCount) {
    if (ask.status == QLatin1String("failed"))
        return ask.error && !ask.error->isEmpty() ? *ask.error : device.title() + QStringLiteral(" could not record its microphone.");
    if (ask.status == QLatin1String("expired"))
        return appNameOr(device) + QStringLiteral(" wasn't opened on the phone in time. Listen again when you think it may be open.");
    return QStringLiteral("Listening ended. ") + clips(clipCount) + QStringLiteral(" received.");
}

QString listenStoppedNote(int clipCount) { return QStringLiteral("Listening stopped. ") + clips(clipCount) + QStringLiteral(" received."); }

std::pair<QString, QString> listeningWords(const FoundDevice& device, const std::optional<FindAsk>& ask,
                                           std::optional<Timestamp> started, int clipCount, bool playing, Timestamp now) {
    const qint64 elapsed = started ? std::max<qint64>(0, (now.micros() - started->micros()) / 1000000) : 0;
    if (ask && ask->pending()) {
        if (elapsed > appNotOpenSeconds)
            return {appNameOr(device) + QStringLiteral(" isn't open on the phone yet"),
                    QStringLiteral("It records the moment the app is opened on it, for the next 30 minutes. Tap Stop to cancel.")};
        return {QStringLiteral("Starting to listen to ") + device.title() + QStringLiteral("..."),
                QStringLiteral("Waiting for the phone to answer...")};
    }
    const QString bold = QStringLiteral("Listening · ") + minutesSeconds(int(std::min<qint64>(elapsed, listenCapSeconds))) +
                         QStringLiteral(" of 5:00");
    if (clipCount == 0) return {bold, QStringLiteral("Waiting for the first 15-second clip...")};
    return {bold, clips(clipCount) + QStringLiteral(" received") + (playing ? QStringLiteral(", playing now") : QString()) +
                      QStringLiteral(". A notice shows on the phone the whole time.")};
}

int sessionMinutesLeft(const LocateRequest& request, Timestamp now) {
    if (!request.expiresAt) return 60;
    const qint64 minutes = (request.expiresAt->micros() - now.micros()) / (60LL * 1000000);
    return int(std::clamp<qint64>(minutes, 0, 60));
}

QString sessionTitle(const LocateRequest& request, Timestamp now) {
    return request.ownerName + QStringLiteral("'s devices · ") + QString::number(sessionMinutesLeft(request, now)) +
           QStringLiteral(" minutes left");
}

QString approvedNames(const LocateRequest& request) {
    QStringList names;
    for (const LocateApproval& approval : request.approvals)
        if (approval.answer == true) names << approval.name;
    return joinedAnd(names);
}

QString sessionText(const LocateRequest& request) {
    return QStringLiteral("Approved by ") + approvedNames(request) +
           QStringLiteral(". Ring their devices, silent ping them and check their battery; where they are is never shown. Their devices are told.");
}

QString countdown(Timestamp endsAt, Timestamp now) {
    const qint64 left = std::max<qint64>(0, (endsAt.micros() - now.micros()) / 1000000);
    return QString::number(left / 60) + QStringLiteral(":") + QStringLiteral("%1").arg(left % 60, 2, 10, QLatin1Char('0')) +
           QStringLiteral(" left");
}

}  // namespace velto::find_words
