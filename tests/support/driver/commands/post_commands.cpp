// Driver commands of the posts service: post (pictures and videos from local files), sync the
// lists (with the friends list read first), fetch one item of a post into the media folder,
// reply and react.
#include "account/src/services/velto_account.h"
#include "broadcast/src/services/broadcasts.h"
#include "device_contacts/src/models/contact_palette.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "zavevid/src/velto_zavevid.h"

#include <QFileInfo>
#include <stdexcept>

namespace velto {

namespace {

Json postJson(const Broadcast& post) { return post.toJson(); }

Json listJson(const QList<Broadcast>& posts) {
    Json list = Json::array();
    for (const Broadcast& post : posts) list.push_back(postJson(post));
    return list;
}

QCoro::Task<Broadcasts*> signedInPosts() {
    auto ensuring = VeltoAccount::instance().ensure();
    co_await ensuring;
    co_return &Broadcasts::instance();
}

// The post of that id among the lists the last sync gave.
Broadcast listed(const Broadcasts& posts, qint64 id) {
    for (const QList<Broadcast>* list : {&posts.feed(), &posts.mine(), &posts.saved(), &posts.passedOn()})
        for (const Broadcast& post : *list)
            if (post.id == id) return post;
    throw std::runtime_error("no such post in the lists");
}

// {"title"?, "text"?, "audience"? (its word, "zavevid" when missing), "hours"?, "permanent"?,
// "files"?: [paths], "palette"?: {"n", "c"} as a palette's JSON}: the post as the sync after it
// lists it. A palette goes as the app posts one: its picture and its line under the text.
QCoro::Task<Json> post(Json args) {
    auto getting = signedInPosts();
    Broadcasts* posts = co_await getting;
    NewBroadcast draft;
    draft.title = json::text(args, "title");
    draft.text = json::text(args, "text");
    draft.audience = broadcast_audience::of(args.value("audience", Json("zavevid"))).value_or(BroadcastAudience::zavevid);
    draft.hours = int(json::integerOr(args, "hours", 24));
    draft.permanent = json::flag(args, "permanent");
    if (const Json* files = json::member(args, "files"); files && files->is_array())
        for (const Json& file : *files) draft.files.append(json::toText(file));
    if (const Json* palette = json::member(args, "palette")) {
        draft.palette = ContactPalette::fromJson(*palette, QString());
        if (!draft.palette) throw std::runtime_error("the palette does not read");
    }
    auto posting = posts->post(draft);
    co_await posting;
    if (posts->mine().isEmpty()) throw std::runtime_error("the post is not listed");
    co_return Json{{"post", postJson(posts->mine().first())}};
}

QCoro::Task<Json> sync() {
    auto getting = signedInPosts();
    Broadcasts* posts = co_await getting;
    // The feed holds the posts of the friends list, which the app has read before its Feed shows.
    auto reading = VeltoZavevid::instance().refresh(true);
    co_await reading;
    auto syncing = posts->sync();
    co_await syncing;
    co_return Json{{"mine", listJson(posts->mine())},
                   {"feed", listJson(posts->feed())},
                   {"error", posts->error().value_or(QString()).toStdString()}};
}

// {"id", "index"}: the kept file's path and size.
QCoro::Task<Json> fetch(Json args) {
    auto getting = signedInPosts();
    Broadcasts* posts = co_await getting;
    const Broadcast post = listed(*posts, json::integerOr(args, "id"));
    const int index = int(json::integerOr(args, "index"));
    if (index < 0 || index >= post.items.size()) throw std::runtime_error("no such item");
    auto fetching = post.items[index].isVideo() ? posts->media().videoFile(post, index) : posts->media().pictureFile(post, index);
    const std::optional<QString> path = co_await fetching;
    if (!path) throw std::runtime_error("the item was not fetched");
    co_return Json{{"path", path->toStdString()}, {"bytes", QFileInfo(*path).size()}};
}

// {"id", "text", "public"?}
QCoro::Task<Json> reply(Json args) {
    auto getting = signedInPosts();
    Broadcasts* posts = co_await getting;
    auto replying = posts->reply(listed(*posts, json::integerOr(args, "id")), json::text(args, "text"),
                                 json::flag(args, "public"));
    const std::optional<BroadcastReply> made = co_await replying;
    co_return Json{{"id", made ? made->id : 0}, {"state", made ? made->state.toStdString() : ""}};
}

// {"id", "kinds": [words]}
QCoro::Task<Json> react(Json args) {
    auto getting = signedInPosts();
    Broadcasts* posts = co_await getting;
    QStringList kinds;
    if (const Json* given = json::member(args, "kinds"); given && given->is_array())
        for (const Json& kind : *given) kinds.append(json::toText(kind));
    auto reacting = posts->react(listed(*posts, json::integerOr(args, "id")), kinds, {});
    const Broadcast now = co_await reacting;
    co_return Json{{"post", postJson(now)}};
}

}  // namespace

void addPostCommands(ClientDriver& driver) {
    driver.addCommand("post", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("posted", post(*args));
    });
    driver.addCommand("posts_sync", [](ClientDriver& self, const QString&) { self.runTask("posts_synced", sync()); });
    driver.addCommand("post_fetch", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("post_fetched", fetch(*args));
    });
    driver.addCommand("post_reply", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("post_replied", reply(*args));
    });
    driver.addCommand("post_react", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("post_reacted", react(*args));
    });
}

}  // namespace velto
