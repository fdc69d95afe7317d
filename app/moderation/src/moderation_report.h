#pragma once
// The records the moderation console makes from the service's answers: one report, the two
// members it names and the pictures and videos of the reported content as it is now. Read
// leniently: a value of the wrong JSON type counts as absent and takes its default.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct ModerationPerson {
    qint64 userId = 0;
    std::optional<QString> nickname;
    std::optional<QString> pin;
    bool suspended = false;
    std::optional<Timestamp> suspendedUntil;  // none while suspended: until lifted
    std::optional<QString> suspendedReason;
    qint64 reports = 0;

    // The trimmed nickname when not empty, else the PIN, else "Velto #" and the id.
    QString name() const;
    // Anything that is not an object reads as an empty one.
    static ModerationPerson fromJson(const Json& value);
    bool operator==(const ModerationPerson&) const = default;
};

struct ModerationMedia {
    QString type;  // "image" for a picture; anything else is a video
    QString url;
    qint64 bytes = 0;

    bool isPicture() const { return type == QLatin1String("image"); }
    // None for an element that is not an object or has no text `url`.
    static std::optional<ModerationMedia> fromJson(const Json& value);
    bool operator==(const ModerationMedia&) const = default;
};

struct ModerationReport {
    qint64 id = 0;
    QString reason;
    QString kind = QStringLiteral("member");  // "status", "reply", "message" or "member"
    QString subject;
    QString details;
    QString content;
    QString status = QStringLiteral("open");
    QString outcome;
    QString handledNote;
    std::optional<Timestamp> reportedAt;
    std::optional<Timestamp> handledAt;
    ModerationPerson reporter;
    ModerationPerson reported;
    // The reported content as it is at the time of the answer.
    bool exists = false;
    bool takenDown = false;
    std::optional<QString> title;
    std::optional<QString> text;
    QList<ModerationMedia> items;

    bool open() const { return status == QLatin1String("open"); }
    // Only content (not a member) that the service can name can be taken down.
    bool removable() const { return kind != QLatin1String("member") && !subject.isEmpty(); }

    static ModerationReport fromJson(const Json& value);
    bool operator==(const ModerationReport&) const = default;
};

// One page of the reports list: the reports newest first, and the `before` of the next page
// (none when there are no older reports).
struct ModerationReports {
    std::optional<qint64> next;
    QList<ModerationReport> reports;

    static ModerationReports fromJson(const Json& answer);
};

}  // namespace velto
