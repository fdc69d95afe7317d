#pragma once
// What a member page reads and acts through: the app's services, or a test's own.
#include "members/src/ui/member_picture.h"

namespace velto {

class AppearOffline;
class BatteryShares;
class BlockedMembers;
class ChosenPictures;
class FriendRequests;
class MemberBatteries;
class MemberPresences;
class MemberProfiles;
class PhoneWaker;
class Preferences;
class VeltoAccount;

struct MemberPageServices {
    VeltoAccount& account;
    FriendRequests& requests;
    BlockedMembers& blocks;
    AppearOffline& appearOffline;
    MemberProfiles& profiles;
    ChosenPictures& chosen;
    MemberPresences& presences;
    PhoneWaker& waker;
    Preferences& prefs;  // the linked contacts
    MemberPictureSources pictures;
    MemberBatteries& batteries;  // theirs, and the asks for a fresh reading
    BatteryShares& batteryShares;  // the member's own, with them

    static MemberPageServices app();
    qint64 ownId() const;
    QString token() const;
};

}  // namespace velto
