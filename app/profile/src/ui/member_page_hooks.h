#pragma once
// The slots the member page reads, filled at start-up by the features that own them; an empty
// slot turns its part of the page off (no such action, the page's own way, or nothing).
#include "members/src/member_profiles.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// The friends list as the member page changes it: a friend's name for the member, the end of a
// friendship, and a fresh read.
class MemberPageFriends {
public:
    virtual QCoro::Task<> rename(qint64 userId, QString name) = 0;
    virtual QCoro::Task<> remove(qint64 userId) = 0;
    virtual QCoro::Task<> refresh(bool force) = 0;

protected:
    ~MemberPageFriends() = default;
};

struct MemberPageHooks {
    using MemberAction = std::function<QCoro::Task<>(QWidget* context, qint64 userId)>;
    using CardFor = std::function<QWidget*(QWidget* parent, qint64 userId, const QString& name)>;

    struct Hooks {
        // Warms the call route to a member whose page or quick actions open.
        std::function<void(qint64 userId)> memberShown;
        MemberAction callMember;
        MemberAction recordVideoNote;
        MemberAction recordVoiceNote;
        MemberAction openLiveLocation;
        std::function<bool(qint64 userId)> hasLiveLocation;
        // Notifies changed() when the chats change, so the actions row follows live locations.
        QPointer<QObject> chatListenable;
        // Stands in for the page's own appear-offline and block controls.
        std::function<QWidget*(QWidget* parent, qint64 userId, bool fromChat)> memberControls;
        // None: the page asks the service itself and reads no friends list. (No initialiser:
        // `hooks` is defined inside this struct; static storage starts empty.)
        MemberPageFriends* friends;
        // (picture bytes, caption) from the given index.
        std::function<QCoro::Task<>(QWidget* context, QList<QPair<QByteArray, QString>> pictures, int start)>
            showPictures;
        std::function<QCoro::Task<std::optional<LinkedContact>>(QWidget* context, QString name)>
            pickLinkedContact;
        std::function<QCoro::Task<>(QWidget* context, LinkedContact contact)> openLinkedContact;
        std::function<std::optional<QColor>(qint64 userId)> friendColourOf;
        // Notifies changed() when friend colours change.
        QPointer<QObject> friendColours;
        std::function<QCoro::Task<>(QWidget* context, qint64 userId, QString text)> shareProfileInChats;
        std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)> profilePhotoPicker;
        // The mutual friends' location card, from the location feature.
        CardFor locationCard;
        VELTO_HOOK_FIELDS(memberShown, callMember, recordVideoNote, recordVoiceNote, openLiveLocation,
                          hasLiveLocation, chatListenable, memberControls, friends,
                          showPictures, pickLinkedContact, openLinkedContact, friendColourOf, friendColours,
                          shareProfileInChats, profilePhotoPicker, locationCard)
    };
    static inline Hooks hooks;

    // Opens the member's conversation page; empty while no package has registered it.
    static MemberAction chatAction() {
        if (!RouteRegistry::has(appRoutes::chat)) return {};
        return [](QWidget* context, qint64 userId) {
            return appRoutes::open(context, appRoutes::chat, appRoutes::chatWith(userId));
        };
    }
};

}  // namespace velto
