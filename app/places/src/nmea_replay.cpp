/*
 * Parses an NMEA log into positions and plays them back through the GeolocationSource interface.
 * parse() collects fixes and accuracies in one pass over the sentences and joins them in a second.
 * Playback is a chain of single-shot timers in which each sendNext() arms the following one, with
 * next_ as the shared place in the track. useNmeaReplaySetting() ties the two together and
 * installs the replay only when the track holds a fix.
 */
#include "places/src/nmea_replay.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <map>
#include <optional>

namespace velto {

namespace {

constexpr double kMetresPerSecondPerKnot = 0.514444;
constexpr double kMetresPerDilution = 5;
// A replay never sends faster than once a second, nor waits longer than a minute.
constexpr qint64 kShortestGapMs = 1000;
constexpr qint64 kLongestGapMs = 60'000;

// The fields of a sentence whose checksum (when it has one) is right.
std::optional<QStringList> fieldsOf(QString sentence) {
    // Trimming also removes the carriage return that splitting at line feeds leaves behind.
    sentence = sentence.trimmed();
    if (!sentence.startsWith(u'$')) return std::nullopt;
    const qsizetype star = sentence.indexOf(u'*');
    const QString body = sentence.mid(1, star < 0 ? -1 : star - 1);
    // The checksum is the XOR of the characters between "$" and "*", in hexadecimal. "$A,B*2F"
    // passes, since 41 ^ 2C ^ 42 gives 2F.
    if (star >= 0) {
        bool ok = false;
        const int expected = sentence.mid(star + 1, 2).toInt(&ok, 16);
        int sum = 0;
        for (const QChar c : body) sum ^= c.toLatin1();
        if (!ok || sum != expected) return std::nullopt;
    }
    return body.split(u',');
}

// "ddmm.mmmm" with its hemisphere into degrees.
std::optional<double> degreesOf(const QString& value, const QString& hemisphere, int degreeDigits) {
    bool ok = false;
    const double raw = value.toDouble(&ok);
    if (!ok || value.size() < degreeDigits) return std::nullopt;
    // The last two digits before the point are whole minutes: 5130.0 gives 51 degrees and 30
    // minutes, so 51.5, or -51.5 with "S".
    const double degrees = std::floor(raw / 100);
    const double result = degrees + (raw - degrees * 100) / 60;
    if (hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W")) return -result;
    if (hemisphere == QLatin1String("N") || hemisphere == QLatin1String("E")) return result;
    // Without a known hemisphere the sign is unknown, so there is no value.
    return std::nullopt;
}

std::optional<QTime> timeOf(const QString& value) {
    const QTime time = QTime::fromString(value.left(6), QStringLiteral("HHmmss"));
    if (!time.isValid()) return std::nullopt;
    bool ok = false;
    // What follows the six digits is a fraction of a second: "120001.50" leaves ".50", which adds
    // 500 ms.
    const double fraction = value.mid(6).toDouble(&ok);
    return ok && value.size() > 6 ? time.addMSecs(int(fraction * 1000)) : time;
}

}  // namespace

std::vector<GeoPosition> NmeaReplay::parse(const QString& text) {
    std::vector<GeoPosition> track;
    // Keyed by the time as written in the sentence, so the two kinds match only when their time
    // fields are the same text.
    std::map<QString, double> accuracyAt;  // a GGA's time → its accuracy
    std::vector<QString> timeOfFix;
    for (const QString& sentence : text.split(u'\n')) {
        const std::optional<QStringList> fields = fieldsOf(sentence);
        if (!fields || fields->isEmpty()) continue;
        // The first two characters name the talker, so "GPRMC" and "GNRMC" are both read as "RMC".
        const QString kind = fields->front().mid(2);
        if (kind == QLatin1String("GGA") && fields->size() > 8) {
            bool ok = false;
            const double dilution = (*fields)[8].toDouble(&ok);
            if (ok) accuracyAt[(*fields)[1]] = dilution * kMetresPerDilution;
            continue;
        }
        if (kind != QLatin1String("RMC") || fields->size() < 10 || (*fields)[2] != QLatin1String("A")) continue;
        const std::optional<double> latitude = degreesOf((*fields)[3], (*fields)[4], 4);
        const std::optional<double> longitude = degreesOf((*fields)[5], (*fields)[6], 5);
        const std::optional<QTime> time = timeOf((*fields)[1]);
        // Qt reads a two-digit year as 19yy, so a century is added: "150324" becomes 1924, then
        // 2024.
        const QDate date = QDate::fromString((*fields)[9], QStringLiteral("ddMMyy")).addYears(100);
        if (!latitude || !longitude || !time || !date.isValid()) continue;
        GeoPosition position;
        position.latitude = *latitude;
        position.longitude = *longitude;
        bool ok = false;
        const double knots = (*fields)[7].toDouble(&ok);
        if (ok) position.speed = knots * kMetresPerSecondPerKnot;
        position.at = Timestamp::fromDateTime(QDateTime(date, *time, QTimeZone::utc()));
        track.push_back(position);
        // Grows in step with the track, so one index serves both in the loop below.
        timeOfFix.push_back((*fields)[1]);
    }
    // Joined only after the whole text is read, because a GGA may come after the RMC of the same
    // time.
    for (size_t i = 0; i < track.size(); ++i)
        if (const auto found = accuracyAt.find(timeOfFix[i]); found != accuracyAt.end()) track[i].accuracy = found->second;
    return track;
}

NmeaReplay::NmeaReplay(std::vector<GeoPosition> track) : track_(std::move(track)) {}

NmeaReplay::~NmeaReplay() = default;

QCoro::Task<bool> NmeaReplay::serviceOn() { co_return !track_.empty(); }

QCoro::Task<LocationPermission> NmeaReplay::permission() { co_return LocationPermission::whileInUse; }

QCoro::Task<LocationPermission> NmeaReplay::askPermission() { co_return LocationPermission::whileInUse; }

// The time limit is not needed, as the answer is at hand. Reading a fix here does not move the
// replay on.
QCoro::Task<GeoPosition> NmeaReplay::current(std::chrono::milliseconds) {
    if (track_.empty()) throw GeolocationError(GeolocationError::Kind::serviceOff, "the replayed track holds no fix");
    GeoPosition position = track_[next_ % track_.size()];
    position.at = Clock::nowUtc();
    co_return position;
}

void NmeaReplay::startUpdates() {
    // A second start while the timer runs does nothing, which keeps a single chain of timers.
    if (timer_.isActive() || track_.empty()) return;
    sendNext();
}

// The place in the track is kept, so a later start goes on with the next fix.
void NmeaReplay::stopUpdates() { timer_.cancel(); }

void NmeaReplay::sendNext() {
    const size_t at = next_ % track_.size();
    GeoPosition position = track_[at];
    position.at = Clock::nowUtc();
    next_ = (at + 1) % track_.size();
    // The last and first fixes have no recorded gap between them, so the shortest is used. Others
    // are clamped: 200 ms becomes 1000, 3 s stays, 5 minutes becomes 60 s, and times running
    // backwards give 1000.
    const qint64 gap = next_ == 0 ? kShortestGapMs : track_[next_].at.millis() - track_[at].at.millis();
    // Armed before the emit, so a listener that calls stopUpdates() from its slot cancels the next
    // send.
    timer_ = Timer::singleShot(std::chrono::milliseconds(std::clamp(gap, kShortestGapMs, kLongestGapMs)), [this] { sendNext(); }, this);
    emit this->position(position);
}

bool useNmeaReplaySetting() {
    const QString path = qEnvironmentVariable("VELTO_LOCATION_NMEA");
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLine(QStringLiteral("location: the NMEA track %1 does not open").arg(path));
        return false;
    }
    std::vector<GeoPosition> track = NmeaReplay::parse(QString::fromLatin1(file.readAll()));
    if (track.empty()) {
        debugLine(QStringLiteral("location: the NMEA track %1 holds no fix").arg(path));
        return false;
    }
    // A missing or empty track has returned above, so an earlier replay is replaced only by one
    // that has fixes.
    static NmeaReplay* replay = nullptr;
    delete replay;
    replay = new NmeaReplay(std::move(track));
    GeolocationSource::use(replay);
    return true;
}

}  // namespace velto
