// The group pages: a new group being filled in, and the info page of a group as its owner sees
// it, loaded from an in-process test service by a chat engine signed in as the owner.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/group_info_page.h"
#include "chat_ui/src/groups/new_group_page.h"
#include "gallery.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "routes/message_store.h"
#include "test_service.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace velto;

namespace {

// Runs a real chat engine against a test service in the same process and shows group pages fed by
// it. SampleGroup makes both on first use, creates two groups through the engine and then edits
// the first one's members in the service's own data. The builders set the friends hook, fetch the
// shared engine and, for an info page, wait until the page has read its group. Keys here leave
// text unchanged, so what one side writes the other can read without any key exchange.
class PlainKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64> = std::nullopt) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

const QMap<qint64, QString>& sampleNames() {
    // A QMap iterates in key order, so the friends list made from it runs from 601 to 604 however
    // the entries are written here.
    static const QMap<qint64, QString> names{{601, "Ana Lima"}, {602, "Jonas"}, {603, "Priya"}, {604, "Wen"}};
    return names;
}

// Member 600 owns the group "Climbing crew": Ana is an admin, Jonas a member, Priya invited.
class SampleGroup {
public:
    static SampleGroup& get() {
        // Created on the first call and never deleted, so the engine reference that pages hold
        // stays valid until the process ends.
        static auto* group = new SampleGroup;
        return *group;
    }
    VeltoChat& engine() { return *engine_; }
    qint64 id = 0;
    qint64 markupId = 0;  // a group whose name and one member's are in markup

private:
    SampleGroup() : prefs_(QDir(dir_.path()).filePath("preferences.json")), notices_(prefs_), notifications_(prefs_, notices_) {
        // The service has to be started before its base address is asked for below.
        service_.start();
        // User, device and token have to match the account given to the engine, or the service
        // would not know the engine's requests as member 600's.
        service_.devices().add(ServiceDevice{QStringLiteral("token-600"), 600, QStringLiteral("60")});
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{600, 60, QStringLiteral("token-600"), QString()}); };
        setup.storePath = QDir(dir_.path()).filePath("velto_chat.json");
        setup.notifications = &notifications_;
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10));
        setup.keys = &keys_;
        engine_ = std::make_unique<VeltoChat>(std::move(setup));
        const QString key = waitForTask(engine_->memberGroups().create("Climbing crew", {Json(601), Json(602), Json(603)}, "moderated",
                                                             QStringLiteral("Welcome! Ropes on Thursdays.")));
        // The key is one character followed by the group's id, so dropping the first character
        // leaves the number.
        id = key.mid(1).toLongLong();
        // The loop takes members by reference, so it changes the service's record and not a copy.
        // 601 becomes an admin and a member, 602 a member, and 603 keeps the status that creating
        // the group gave.
        for (Json& member : (*messagestore::group(service_, id))["members"]) {
            if (member["userId"] == 601) member["role"] = "admin";
            if (member["userId"] != 603) member["status"] = "member";
        }
        const QString markup = waitForTask(engine_->memberGroups().create(gallery::hostile("Crew"), {Json(601), Json(605)}, "moderated",
                                                                  gallery::hostile("Welcome")));
        markupId = markup.mid(1).toLongLong();
        const auto previous = VeltoChat::hooks.labelOf;
        VeltoChat::hooks.labelOf = [previous](qint64 userId) {
            // 605 is not in the sample names, so its markup name is given here. Ids in neither
            // place go to the hook that was set before.
            if (userId == 605) return gallery::hostile("Mal");
            if (sampleNames().contains(userId)) return sampleNames().value(userId);
            return previous ? previous(userId) : QStringLiteral("Velto member");
        };
    }

    // Members are initialised in this order, whatever the constructor's list says. The preferences
    // need the folder's path, both notification objects need the preferences, and the engine gets
    // pointers to two members above it, so it comes last.
    QTemporaryDir dir_;
    TestService service_;
    Preferences prefs_;
    VeltoNotifications notices_;
    ChatNotifications notifications_;
    PlainKeys keys_;
    std::unique_ptr<VeltoChat> engine_;
};

void sampleFriends() {
    ChatsListSources::hooks.friends = [] {
        QList<ListedFriend> friends;
        // The number shown is the id times seven: 601 gives 4207.
        for (auto it = sampleNames().begin(); it != sampleNames().end(); ++it)
            friends.append(ListedFriend{it.key(), it.value(), QStringLiteral("PIN %1").arg(it.key() * 7), true});
        return friends;
    };
}

QWidget* newGroup(QWidget* host) {
    // The hook is set before the page is made, so that the friends ticked below are there to be
    // ticked.
    sampleFriends();
    auto* page = new NewGroupPage(SampleGroup::get().engine(), nullptr, host);
    page->nameField()->setText("Saturday hike");
    page->tick(601);
    page->tick(603);
    // Adds someone by handle who is not among the listed friends, so the page shows both ways of
    // choosing members.
    page->addOther(QVariant(QStringLiteral("@mountain.mo")));
    page->setKind(QStringLiteral("announcements"));
    return page;
}

QWidget* groupInfoOf(QWidget* host, qint64 id) {
    sampleFriends();
    SampleGroup& group = SampleGroup::get();
    auto* page = new GroupInfoPage(group.engine(), id, host);
    // Waits for the group to be read from the service, so the page is returned with its members
    // filled in.
    waitForTask(page->read());
    return page;
}
QWidget* groupInfo(QWidget* host) { return groupInfoOf(host, SampleGroup::get().id); }
QWidget* markupGroupInfo(QWidget* host) { return groupInfoOf(host, SampleGroup::get().markupId); }

}  // namespace

// Registering does not start the service; that happens when a builder first asks for SampleGroup.
[[maybe_unused]] const bool chatGroupsPagesAdded = velto::gallery::addPages("chat_groups", {
    {"new-group", newGroup, gallery::windowHeight},
    {"group-info", groupInfo, gallery::windowHeight},
    {"group-info-markup-name", markupGroupInfo, gallery::windowHeight},
});
