#pragma once
// The slots the member page reads, filled at start-up by the features that own them; an empty
// slot turns its part of the page off (no such action, the page's own way, or nothing).
#include "members/src/member_profiles.h"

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

struct MemberPageHooks {
    using MemberAction = std::function<QCoro::Task<>(QWidget* context, qint64 userId)>;
    using CardFor = std::function<QWidget*(QWidget* parent, qint64 userId, const QString& name)>;

    // Warms the call route to a member whose page or quick actions open.
    static inline std::function<void(qint64 userId)> memberShown;
    static inline MemberAction openMemberChat;
    static inline MemberAction callMember;
    static inline MemberAction recordVideoNote;
    static inline MemberAction recordVoiceNote;
    static inline MemberAction openLiveLocation;
    static inline std::function<bool(qint64 userId)> hasLiveLocation;
    // Notifies changed() when the chats change, so the actions row follows live locations.
    static inline QPointer<QObject> chatListenable;
    // Stands in for the page's own appear-offline and block controls.
    static inline std::function<QWidget*(QWidget* parent, qint64 userId, bool fromChat)> memberControls;
    static inline std::function<QCoro::Task<>(qint64 userId, QString name)> renameFriend;
    static inline std::function<QCoro::Task<>(qint64 userId)> removeFriend;
    static inline std::function<QCoro::Task<>(bool force)> refreshZavevid;
    // (picture bytes, caption) from the given index.
    static inline std::function<QCoro::Task<>(QWidget* context, QList<QPair<QByteArray, QString>> pictures, int start)>
        showPictures;
    static inline std::function<QCoro::Task<std::optional<LinkedContact>>(QWidget* context, QString name)>
        pickLinkedContact;
    static inline std::function<QCoro::Task<>(QWidget* context, LinkedContact contact)> openLinkedContact;
    static inline std::function<std::optional<QColor>(qint64 userId)> friendColourOf;
    // Notifies changed() when friend colours change.
    static inline QPointer<QObject> friendColours;
    static inline std::function<QCoro::Task<>(QWidget* context, qint64 userId, QString text)> shareProfileInChats;
    static inline std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)> profilePhotoPicker;
    // The mutual friends' battery and location cards, from the battery-sharing and location
    // features.
    static inline CardFor batteryCard;
    static inline CardFor locationCard;
};

}  // namespace velto
