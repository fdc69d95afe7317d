/*
 * Builds the English words for clock times, days, ages, countdowns, file sizes and durations. Day
 * words compare local calendar dates, while ages and countdowns divide the microseconds between
 * two instants, so the two can disagree near midnight. The functions keep no state; those that
 * need the present and are not given it ask Clock, which lets tests steer them.
 */
#include "words/src/velto_when.h"
#include "toolkit_core/src/clock.h"
#include <cmath>

namespace velto::velto_when {

namespace {
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString clockWith(QTime t, bool seconds) {
    // Hours 0 and 12 both leave a remainder of 0 and must read as 12: 0:05 is "12:05 am" and 12:59
    // is "12:59 pm".
    int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    QString text = QString::number(h) + ":" + QString::number(t.minute()).rightJustified(2, '0');
    if (seconds) text += ":" + QString::number(t.second()).rightJustified(2, '0');
    return text + (t.hour() < 12 ? " am" : " pm");
}

// Negative when from lies after to.
qint64 elapsed(Timestamp from, Timestamp to) { return to.micros() - from.micros(); }
}  // namespace

QString chatClock(Timestamp at) { return clockWith(at.toLocal().time(), false); }

QString chatClock(QTime local) { return clockWith(local, false); }

QString chatDate(Timestamp at, Timestamp now) {
    QDate d = at.toLocal().date();
    QString text = QString::number(d.day()) + " " + months[d.month() - 1];
    // The year shows only when it differs from the local year of now.
    if (d.year() != now.toLocal().date().year()) text += " " + QString::number(d.year());
    return text;
}

QString chatDay(Timestamp at, std::optional<Timestamp> now) {
    Timestamp n = now.value_or(Clock::nowUtc());
    // Counts midnights passed, not hours: 23:50 seen at 00:10 is "Yesterday" after only 20
    // minutes.
    qint64 days = at.toLocal().date().daysTo(n.toLocal().date());
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    if (days == -1) return "Tomorrow";
    return chatDate(at, n);
}

QString chatWhen(std::optional<Timestamp> at) {
    if (!at) return QString::fromUtf8("\u2014");
    return chatDay(*at) + " " + chatClock(*at);
}

bool sameChatDay(Timestamp a, Timestamp b) { return a.toLocal().date() == b.toLocal().date(); }

QString chatAgo(Timestamp at, std::optional<Timestamp> now) {
    qint64 micros = elapsed(at, now.value_or(Clock::nowUtc()));
    qint64 minutes = micros / 60000000;
    // An instant in the future has a negative age and ends here too.
    if (minutes < 1) return "just now";
    if (minutes < 60) return QString::number(minutes) + (minutes == 1 ? " minute ago" : " minutes ago");
    qint64 hours = micros / 3600000000LL;
    if (hours <= 23) return QString::number(hours) + (hours == 1 ? " hour ago" : " hours ago");
    qint64 days = micros / 86400000000LL;
    // One whole day covers 24 up to just under 48 hours, whatever the calendar says; 47 hours is
    // still "yesterday".
    return days == 1 ? QString("yesterday") : QString::number(days) + " days ago";
}

QString shortAgo(Timestamp at) {
    qint64 micros = elapsed(at, Clock::nowUtc());
    qint64 seconds = micros / 1000000;
    if (seconds < 5) return "now";
    if (seconds < 60) return QString::number(seconds) + "s";
    qint64 minutes = micros / 60000000;
    if (minutes < 60) return QString::number(minutes) + " min";
    qint64 hours = micros / 3600000000LL;
    if (hours > 23) return QString::number(micros / 86400000000LL) + " d";
    return QString::number(hours) + " h";
}

QString sendsIn(Timestamp at) {
    Timestamp now = Clock::nowUtc();
    // Division drops the fraction, so 59 min 59 s reads "in 59 min", and a time already past falls
    // into "in a moment".
    qint64 minutes = elapsed(now, at) / 60000000;
    if (minutes < 1) return "in a moment";
    if (minutes < 60) return "in " + QString::number(minutes) + " min";
    if (sameChatDay(at, now)) return "at " + chatClock(at);
    return chatDay(at, now) + " " + chatClock(at);
}

QString liveUpdatedWords(Timestamp at) {
    Timestamp now = Clock::nowUtc();
    QString clock = clockWith(at.toLocal().time(), true);
    QString prefix = sameChatDay(at, now) ? QString() : chatDay(at, now) + " ";
    qint64 seconds = elapsed(at, now) / 1000000;
    QString age = seconds <= 4    ? QString("just now")
                  : seconds < 60 ? QString::number(seconds) + " seconds ago"
                                 : chatAgo(at, now);
    // The wall clock is cut into 15-second phases, so lines refreshed at the same moment show the
    // same form. At 30000 ms the phase is 2 and the clock time shows; at 45000 ms it is 3 and the
    // age shows.
    qint64 phase = qint64(std::floor(double(now.millis()) / 15000.0));
    return phase % 2 != 0 ? "Updated " + age : "Updated " + prefix + clock;
}

QString fileSize(qint64 bytes) {
    if (bytes < 1) return QString();
    if (bytes < 1024) return QString::number(bytes) + " B";
    // Rounding comes after the range is chosen, so 1048575 bytes read "1024 KB", not "1.0 MB".
    if (bytes < 1048576) return QString::number(qint64(std::round(bytes / 1024.0))) + " KB";
    if (bytes < 1073741824) return QString::number(bytes / 1048576.0, 'f', 1) + " MB";
    double g = bytes / 1073741824.0;
    // Only exact whole gigabytes lose the decimal: 2.04 GB still reads "2.0 GB".
    if (g == std::floor(g)) return QString::number(qint64(g)) + " GB";
    return QString::number(g, 'f', 1) + " GB";
}

}  // namespace velto::velto_when

namespace velto {

QString VeltoMinutes::plural(qint64 count, const QString& unit) {
    return QString::number(count) + " " + unit + (count == 1 ? "" : "s");
}

QString VeltoMinutes::words(double minutes) {
    // Rounded to whole seconds before splitting, so no part can round up to 60: 1.5 minutes is 90
    // seconds, giving 1 minute and 30 seconds.
    qint64 total = qint64(std::llround(minutes * 60));
    qint64 hours = total / 3600;
    qint64 mins = (total % 3600) / 60;
    qint64 secs = ((total % 60) + 60) % 60;
    QStringList parts;
    if (hours > 0) parts << plural(hours, "hour");
    if (mins > 0) parts << plural(mins, "minute");
    // A total of 0 still gives "0 seconds" rather than an empty text.
    if (secs > 0 || total == 0) parts << plural(secs, "second");
    return parts.join(' ');
}

}  // namespace velto
