#pragma once
// Gives each of the member's closest friends one of 17 colour places, so that a friend has
// the same colour on every screen. A score from recent chat lines ranks the friends; the top 16
// hold a place, keep it from one ranking to the next where they can, and the member may pin
// places and choose their own. The chats list, bubbles, maps and posts read the places.
#include "chat_simple/src/models/conversation.h"
#include "toolkit_core/src/hooks.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <random>

namespace velto {

// One friend as the friends list gives it.
struct FriendInfo {
    qint64 userId = 0;
    std::optional<int> preferredColour{};
    QString nickname{};
    QString displayName{};
};

// What the store reads from the rest of the app.
class FriendColourSources {
public:
    // The chat engine's signed-in user, 0 for none.
    virtual qint64 userId() = 0;
    virtual QList<Conversation> conversations() = 0;
    virtual QList<FriendInfo> friends() = 0;
    virtual std::optional<QString> readPreference(const QString& key) = 0;
    virtual bool writePreference(const QString& key, const QString& value) = 0;
    virtual Timestamp now() = 0;
    // Starts the one-shot ranking timer anew, dropping one that is pending.
    virtual void restartTimer(qint64 ms, std::function<void()> fire) = 0;

protected:
    ~FriendColourSources() = default;
};

class VeltoFriendColours : public QObject {
    Q_OBJECT
public:
    static constexpr int placeCount = 17;
    static constexpr int noPlace = 16;  // the member's default place: no preferred colour
    static constexpr qint64 rankingDelayMs = 2000;

    // The sources outlive the store.
    explicit VeltoFriendColours(FriendColourSources& sources, quint32 seed = std::random_device{}());
    // The process-wide store, made from `wiring` on first use; without it the store ranks no one.
    static VeltoFriendColours& instance();
    struct Hooks {
        std::function<FriendColourSources&()> wiring;
        // Publishes the own place (none for 16) as the member's preferred colour on the service; a
        // refusal reaches whoever awaits it.
        std::function<QCoro::Task<>(std::optional<int> place)> publishMine;
        VELTO_HOOK_FIELDS(wiring, publishMine)
    };
    static inline Hooks hooks;

    std::optional<int> placeOf(qint64 userId) const;
    std::optional<qint64> holderOf(int place) const;
    QList<qint64> byRank(const QList<qint64>& userIds) const;
    int mine() const { return mine_; }
    bool isPinned(qint64 userId) const { return pinned_.contains(userId); }

    void choose(qint64 userId, int place);
    void letChoose(qint64 userId);
    void chooseMine(int place, bool publish = true);
    void adoptServerMine(int colour, bool changed);
    // The service's profile, read on every change of it: `colour` is its preferred colour (-1 for
    // none), or none while no profile is held, which forgets the one seen.
    void readServerProfile(std::optional<int> colour);
    static bool isFeminineName(const QString& name);

    // The chat engine and the friends list call this on every change; the ranking follows 2 s
    // after the last one.
    void scheduleRanking();
    // The ranking the timer runs (a choice of the member runs it forced).
    void rank(bool force);

signals:
    void changed();

private:
    struct ChatCounts {
        std::weak_ptr<const void> identity;
        qint64 day = 0;
        QHash<qint64, double> weights;
    };

    bool ensureLoaded();
    void load(qint64 userId);
    void save();
    void takeMine(int place);
    std::optional<int> keptServerColour() const;
    QHash<qint64, double> scores(const QList<FriendInfo>& friends);
    const QHash<qint64, double>& countsOf(const Conversation& conversation, Timestamp now, qint64 today);
    QHash<qint64, int> assign(const QList<qint64>& ranked, const QHash<qint64, FriendInfo>& friends,
                              const QSet<qint64>& pinnedCandidates);
    std::optional<int> freeFor(const FriendInfo& friendInfo, const QSet<int>& used);

    FriendColourSources& sources_;
    std::mt19937 random_;
    qint64 loadedUser_ = 0;
    QHash<qint64, int> places_;
    QSet<qint64> pinned_;
    int mine_ = noPlace;
    bool mineChosen_ = false;
    std::optional<int> serverSeen_;  // the service's colour at the last profile read
    QList<qint64> ranked_;
    QHash<qint64, int> rankOf_;
    QHash<const void*, ChatCounts> counts_;
};

}  // namespace velto
