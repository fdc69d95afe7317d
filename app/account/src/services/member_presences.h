#pragma once
// What the app knows of other members' liveliness: each member's last-online and last-reached
// values as the friends list and member profiles report them, read as a presence. Avatars,
// the member profile and the call set-up read it, so every screen agrees.
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace velto {

enum class MemberPresence { now, today, away };

class MemberPresences : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTodaySeconds = 86400;

    // A value per member: "now", a date-time text, or none to forget the member's value.
    using Changes = QHash<qint64, std::optional<QString>>;

    static MemberPresences& instance();

    // Merges both maps; tells listeners once when either changed anything.
    void update(const Changes& lastOnline, const Changes& reached);
    void set(qint64 userId, std::optional<QString> lastOnline, std::optional<QString> reached);

    std::optional<MemberPresence> of(qint64 userId) const;
    std::optional<MemberPresence> reachedOf(qint64 userId) const;
    // None for none, an empty text or a text that is no date-time; a future time is today.
    static std::optional<MemberPresence> presenceOf(const std::optional<QString>& value);

    const QHash<qint64, QString>& lastOnline() const { return lastOnline_; }
    const QHash<qint64, QString>& reached() const { return reached_; }

signals:
    void changed();

private:
    static bool merge(QHash<qint64, QString>& values, const Changes& changes);

    QHash<qint64, QString> lastOnline_;
    QHash<qint64, QString> reached_;
};

}  // namespace velto
