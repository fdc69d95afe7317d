#pragma once
// The member's defaults for posting to the feed from the "Send to…" picker: the audience, the
// lifetime and whether the member's place goes with the post, kept per account ("feed.defaults").
// Not shared: every load makes an instance of its own for the view that loaded it, and every set
// says changed().
#include "broadcast/src/models/broadcast_audience.h"
#include "broadcast/src/models/broadcast_place.h"
#include "broadcast/src/services/broadcast_uploads.h"
#include "platform/src/json.h"
#include "toolkit_core/src/listenable.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Broadcasts;
class Preferences;
struct LocationFix;

class FeedOptions : public Listenable {
    Q_OBJECT
public:
    static const QString kKept;
    static constexpr int kDefaultHours = 24;

    // Values of the wrong kind, or not offered in the feed, leave their defaults.
    static std::unique_ptr<FeedOptions> load();
    static std::unique_ptr<FeedOptions> load(Preferences& prefs, qint64 userId);
    static std::unique_ptr<FeedOptions> fromJson(const std::optional<Json>& kept);
    // Under the account signed in now (0 when nobody is).
    void save() const;
    void save(Preferences& prefs, qint64 userId) const;

    BroadcastAudience audience() const { return audience_; }
    int hours() const { return hours_; }
    bool here() const { return here_; }
    // Sets what is given, then says changed() (also when nothing changed).
    void set(std::optional<BroadcastAudience> audience, std::optional<int> hours = {}, std::optional<bool> here = {});

    Json toJson() const;
    // The audience's label and the lifetime words, and "where I am" when the place goes too.
    QString summary() const;
    // Public posts are found by place, so they always carry it.
    bool sendsPlace() const;

private:
    BroadcastAudience audience_ = BroadcastAudience::zavevid;
    int hours_ = kDefaultHours;
    bool here_ = false;
};

// The lifetimes offered, in order: hours (0 until deleted) and their words.
const QList<QPair<int, QString>>& feedDurations();
// Every audience but the two that go with a list of people.
QList<BroadcastAudience> feedAudiences();
QString broadcastDurationWords(int hours);

// What postToFeed hands the posts service. The place is the given one, or the device's when the
// options send one; a location problem, or more files than a post takes, fails before anything is
// sent. Both read the options before their first wait.
using LocateDevice = std::function<QCoro::Task<LocationFix>()>;
QCoro::Task<NewBroadcast> feedDraft(const FeedOptions& options, QStringList files, QString text, QString title,
                                    std::optional<BroadcastPlace> place, LocateDevice locate);
QCoro::Task<> postToFeed(const FeedOptions& options, QStringList files, QString text, QString title,
                         std::optional<BroadcastPlace> place = std::nullopt);

}  // namespace velto
