#pragma once
// The people this device met in Ve Vudari sessions: who they were, when they were last seen,
// and whether a friendship was made with them, confirmed on the service, or ended. The session
// core asks it to recognise friends again and to leave alone someone who was unfriended. The
// records live in one preference, read once per run; every change is written back at once.
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace velto {

class Preferences;

struct TrustedContact {
    QString number;  // the key: a normalised number, or the key a session gave the person
    QString name;
    qint64 userId = 0;
    std::optional<QDateTime> lastSeen;  // local time
    bool appOpen = false;
    bool isFriend = false;  // "friend" in the stored form
    std::optional<QDateTime> zaveviDince;
    bool onServer = false;
    qint64 serverAccount = 0;
    bool unfriended = false;

    Json toJson() const;
    // None without a non-empty text "number"; other odd values read as their defaults, and a
    // flag counts only when it is JSON true.
    static std::optional<TrustedContact> fromJson(const Json& object);
    // What is known of the person after `newer` was met: names, ids and accounts once known are
    // kept until a newer non-empty one comes, and a friendship made stays.
    static TrustedContact merge(const TrustedContact& older, const TrustedContact& newer);
    // The record made a friend (or no longer one), with its friendship date and service state.
    TrustedContact asFriend(bool befriended, bool onServer = false, qint64 serverAccount = 0) const;

    bool operator==(const TrustedContact&) const = default;
};

class TrustedContacts : public QObject {
    Q_OBJECT
public:
    static inline const QString prefKey = QStringLiteral("trusted_contacts");

    struct Hooks {
        // The one instance, once the contacts add-on has made it.
        QPointer<TrustedContacts> shared;
        VELTO_HOOK_FIELDS(shared)
    };
    static inline Hooks hooks;

    explicit TrustedContacts(Preferences& prefs, QObject* parent = nullptr);

    // The records in the order their numbers were first added, read on the first call.
    QCoro::Task<QList<TrustedContact>> load();
    QCoro::Task<> remember(TrustedContact record);
    QCoro::Task<> confirmOnServer(QString number, qint64 serverAccount);
    QCoro::Task<> unfriend(QString number);

    // These answer from what is loaded so far (nothing before the first load).
    QList<TrustedContact> zavevidWithUserId(qint64 userId) const;
    bool isFriend(const QString& key, qint64 userId) const;
    bool wasUnfriended(qint64 userId, const QString& key = {}) const;

    bool isLoaded() const { return loaded_; }
    QList<TrustedContact> records() const;

signals:
    void changed();

private:
    void read();
    void save();
    void put(const TrustedContact& record);
    const TrustedContact* held(const QString& number) const;
    QList<TrustedContact> whoever(const QString& key, qint64 userId) const;

    Preferences& prefs_;
    bool loaded_ = false;
    // In the order the numbers were first added; a few thousand at most.
    std::vector<TrustedContact> records_;
};

}  // namespace velto
