// The create studio's slots: every local save and delete of a draft reaches the account copy
// of drafts, the sound sheet records voice-overs on the record page, and the Create place shows
// the Create tab. The studio picks pictures and videos with the attach picker, takes them with
// the camera, edits photos in the photo editor, and posts through the posts' Feed-or-people
// picker, Feed posting and sending as chat messages, asking first about people the member
// appears offline to.
#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "broadcast/src/services/feed_options.h"
#include "broadcast/src/services/post_messages.h"
#include "broadcast/src/ui/feed_options_card.h"
#include "broadcast/src/ui/media_thumb.h"
#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "create/src/create_media_sources.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_publish.h"
#include "create/src/ui/create_sound_sheet.h"
#include "create/src/ui/create_tab_page.h"
#include "one/src/home/camera_share.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "photo_editor/src/ui/photo_editor_page.h"
#include "sound_recorder/src/ui/record_audio_page.h"
#include "toolkit/src/route_registry.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

// The picker with the Feed options behind its "Options"; what the member set there goes with
// the post.
QCoro::Task<std::optional<CreateAudience>> feedOrPeople(QWidget* context, QString action, bool feed) {
    auto picking = pickFeedOrPeople(context, feed, {.action = std::move(action)});
    const std::optional<FeedOrPeoplePick> chosen = co_await picking;
    if (!chosen) co_return std::nullopt;
    co_return CreateAudience{chosen->feed != nullptr, chosen->userIds, std::shared_ptr<const FeedOptions>(chosen->feed)};
}

QCoro::Task<bool> appearOnlineTo(QWidget* context, qint64 userId, QString action) {
    auto asking = appearOnlineFirst(context, userId, std::move(action), VeltoZavevid::instance().labelOf(userId),
                                    AppearOffline::instance());
    co_return co_await asking;
}

QCoro::Task<> postToTheFeed(QStringList files, QString words, QString title, std::shared_ptr<const void> chosen) {
    std::shared_ptr<const FeedOptions> options = std::static_pointer_cast<const FeedOptions>(chosen);
    if (!options) options = FeedOptions::load();
    auto posting = postToFeed(*options, std::move(files), std::move(words), std::move(title));
    co_await posting;
}

QCoro::Task<CreatePostSent> sendAsMessages(QStringList files, QList<qint64> people, QString words, QString title) {
    PostMessagesResult result;
    try {
        auto sending = sendPostAsMessages(std::move(files), std::move(people), std::move(words), std::move(title));
        result = co_await sending;
    } catch (const PostMediaUnreadable& unreadable) {
        throw CreateMediaUnreadable(unreadable.what());
    }
    co_return CreatePostSent{int(result.sent.size()), result.words()};
}

// The posts' picker, Feed posting and sending, and the appear-offline question.
class AppPostingWays final : public CreatePostingWays {
public:
    QCoro::Task<std::optional<CreateAudience>> pickFeedOrPeople(QWidget* context, QString action, bool feed) override {
        return feedOrPeople(context, std::move(action), feed);
    }
    bool hidesFrom(qint64 userId) override { return AppearOffline::instance().hidesFrom(userId); }
    QCoro::Task<bool> appearOnline(QWidget* context, qint64 userId, QString action) override {
        return appearOnlineTo(context, userId, std::move(action));
    }
    QCoro::Task<> postToFeed(QStringList files, QString words, QString title, std::shared_ptr<const void> feedOptions) override {
        return postToTheFeed(std::move(files), std::move(words), std::move(title), std::move(feedOptions));
    }
    QCoro::Task<CreatePostSent> sendPostAsMessages(QStringList files, QList<qint64> people, QString words,
                                                   QString title) override {
        return sendAsMessages(std::move(files), std::move(people), std::move(words), std::move(title));
    }
};

CreatePostingWays* appPostingWays() {
    static AppPostingWays ways;
    return &ways;
}

}  // namespace

SubsystemWiring createWiring() {
    using wiring::set;
    return {
        QStringLiteral("create studio"),
        {
            set(VELTO_SLOT(CreateDrafts::hooks.changed),
                [](const QString& id) { CreateCloud::instance().changed(id); }),
            set(VELTO_SLOT(CreateDrafts::hooks.deleted),
                [](const QString& id) { CreateCloud::instance().deleted(id); }),
            set(VELTO_SLOT(CreateSound::hooks.recordAudio), CreateSound::Recorder(recordAudio)),
            set(VELTO_SLOT(CreateHooks::hooks.pickMedia), pickPicturesAndVideos),
            set(VELTO_SLOT(CreateHooks::hooks.camera), takeWithCamera),
            set(VELTO_SLOT(CreateHooks::hooks.editPhoto), editPhoto),
            set(VELTO_SLOT(CreateHooks::hooks.publish), publishCreateStudio),
            set(VELTO_SLOT(CreateHooks::hooks.posting), appPostingWays()),
            set(VELTO_SLOT(CreateHooks::hooks.thumbnail),
                [](const QString& path, bool isVideo, int size, QWidget* parent) -> QWidget* {
                    return new MediaThumb(createViewable(path, isVideo), size, false, parent);
                }),
            wiring::step(
                QStringLiteral("the Create tab"),
                [] {
                    // The home screen hands its app-bar actions over as {"actions": list of widgets}.
                    RouteRegistry::add(VeltoOne::pageName(QStringLiteral("create")), [](const RouteSettings& settings, QWidget* parent) {
                        const auto actions = settings.arguments.toMap().value(QStringLiteral("actions")).value<QList<QWidget*>>();
                        return VeltoCreatePage::place(parent, actions, nullptr);
                    });
                },
                [] { return RouteRegistry::has(VeltoOne::pageName(QStringLiteral("create"))); }),
        }};
}

}  // namespace velto
