/*
 * Turns the member's posting defaults into a draft for the posts service and keeps them as a small
 * JSON object per account. Loading starts from the built-in defaults and takes over only values
 * the feed offers. feedDraft() combines the options with the files and texts and, where needed,
 * waits for the device's location; postToFeed() hands the result to Broadcasts. Changing options
 * does not store them: save() must be called as well.
 */
#include "broadcast/src/services/feed_options.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "broadcast/src/services/broadcasts.h"
#include "places/src/device_location.h"
#include "platform/src/preferences.h"

#include <QStringList>
#include <stdexcept>

namespace velto {

const QString FeedOptions::kKept = QStringLiteral("feed.defaults");

namespace {

qint64 signedInId() {
    const auto& account = VeltoAccount::instance().account();
    return account ? account->userId : 0;
}

}  // namespace

const QList<QPair<int, QString>>& feedDurations() {
    // fromJson() and broadcastDurationWords() both search this list, so a lifetime added here is
    // accepted from storage and gets its words with no other change.
    static const QList<QPair<int, QString>> durations{
        {1, QStringLiteral("1 hour")},  {24, QStringLiteral("1 day")}, {72, QStringLiteral("3 days")},
        {168, QStringLiteral("1 week")}, {0, QStringLiteral("Until you delete it")},
    };
    return durations;
}

QList<BroadcastAudience> feedAudiences() {
    QList<BroadcastAudience> audiences;
    for (const BroadcastAudience audience : broadcastAudiences) {
        if (audience != BroadcastAudience::selected && audience != BroadcastAudience::except) audiences.append(audience);
    }
    return audiences;
}

QString broadcastDurationWords(int hours) {
    for (const auto& [offered, words] : feedDurations()) {
        if (offered == hours) return words;
    }
    return QStringLiteral("%1 hours").arg(hours);
}

std::unique_ptr<FeedOptions> FeedOptions::load() { return load(Preferences::instance(), signedInId()); }

std::unique_ptr<FeedOptions> FeedOptions::load(Preferences& prefs, qint64 userId) {
    return fromJson(KeptJson::read(prefs, KeptJson::accountKey(userId, kKept)));
}

std::unique_ptr<FeedOptions> FeedOptions::fromJson(const std::optional<Json>& kept) {
    auto options = std::make_unique<FeedOptions>();
    if (!kept || !kept->is_object()) return options;
    if (const Json* stored = json::member(*kept, "audience")) {
        const auto audience = broadcast_audience::of(*stored);
        // A known audience that needs a list of people is refused too, since no such list is kept
        // here.
        if (audience && feedAudiences().contains(*audience)) options->audience_ = *audience;
    }
    if (const Json* hours = json::member(*kept, "hours"); hours && hours->is_number_integer()) {
        // Compared at 64 bits, so a huge stored number is not cut down to an offered one. A stored
        // 48 matches nothing and leaves 24; a stored 0 is offered and is taken.
        const qint64 value = hours->get<qint64>();
        for (const auto& offered : feedDurations()) {
            if (offered.first == value) options->hours_ = offered.first;
        }
    }
    const Json* here = json::member(*kept, "here");
    // Only a stored true turns this on; a missing value or one of another kind gives false.
    options->here_ = here && here->is_boolean() && here->get<bool>();
    return options;
}

void FeedOptions::save() const { save(Preferences::instance(), signedInId()); }

void FeedOptions::save(Preferences& prefs, qint64 userId) const {
    KeptJson::write(prefs, KeptJson::accountKey(userId, kKept), toJson());
}

// Values are taken as given; the check against what the feed offers is made in fromJson(), when
// they are loaded again.
void FeedOptions::set(std::optional<BroadcastAudience> audience, std::optional<int> hours, std::optional<bool> here) {
    if (audience) audience_ = *audience;
    if (hours) hours_ = *hours;
    if (here) here_ = *here;
    emit changed();
}

Json FeedOptions::toJson() const {
    // The names must stay the same as those fromJson() looks up, or the stored choice falls back
    // to its default.
    return Json{{"audience", broadcast_audience::wire(audience_).toStdString()}, {"hours", hours_}, {"here", here_}};
}

bool FeedOptions::sendsPlace() const { return here_ || audience_ == BroadcastAudience::public_; }

QString FeedOptions::summary() const {
    QStringList parts{broadcast_audience::label(audience_), broadcastDurationWords(hours_)};
    if (sendsPlace()) parts.append(QStringLiteral("where I am"));
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<NewBroadcast> feedDraft(const FeedOptions& options, QStringList files, QString text, QString title,
                                    std::optional<BroadcastPlace> place, LocateDevice locate) {
    // The service would keep the first ten and drop the rest without a word.
    if (files.size() > BroadcastUploads::kMaxFiles)
        throw std::runtime_error("A post takes at most 10 pictures and videos.");
    NewBroadcast draft;
    draft.audience = options.audience();
    // The option value 0 means no end, which the draft says through its permanent flag, with 24 as
    // its hours. An option of 72 gives 72 hours and no flag.
    draft.hours = options.hours() == 0 ? FeedOptions::kDefaultHours : options.hours();
    draft.permanent = options.hours() == 0;
    draft.files = std::move(files);
    draft.text = std::move(text);
    draft.title = std::move(title);
    // A place the caller gives is used even when the options send none, and then the device is not
    // asked.
    if (!place && options.sendsPlace()) {
        auto locating = locate();
        const LocationFix fix = co_await locating;
        place = BroadcastPlace{fix.latitude, fix.longitude, std::nullopt, 10};
    }
    draft.place = place;
    co_return draft;
}

QCoro::Task<> postToFeed(const FeedOptions& options, QStringList files, QString text, QString title,
                         std::optional<BroadcastPlace> place) {
    // The task runs up to its first wait as soon as it is called, so the options are read before
    // this function is suspended. A failure in drafting is passed on by the wait below, before
    // post() is reached.
    auto drafting = feedDraft(options, std::move(files), std::move(text), std::move(title), std::move(place),
                              [] { return DeviceLocation::current(); });
    NewBroadcast draft = co_await drafting;
    auto posting = Broadcasts::instance().post(std::move(draft));
    co_await posting;
}

}  // namespace velto
