/*
 * Bundles the app's shared service instances for the member page and reads the signed-in member's
 * id and device token from the account among them.
 */
#include "profile/src/ui/member_page_services.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "battery/src/battery_shares.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_batteries.h"
#include "members/src/member_profiles.h"
#include "platform/src/preferences.h"

namespace velto {

// The values are matched to the struct's members by position, so their order here must follow the
// order of declaration there.
MemberPageServices MemberPageServices::app() {
    return MemberPageServices{VeltoAccount::instance(), FriendRequests::instance(), BlockedMembers::instance(),
                              AppearOffline::instance(),  MemberProfiles::instance(), ChosenPictures::instance(),
                              MemberPresences::instance(), PhoneWaker::instance(),  Preferences::instance(),
                              MemberPictureSources::app(), MemberBatteries::instance(), BatteryShares::instance()};
}

// Gives 0 when nobody is signed in; the check comes first because the account is dereferenced
// after it.
qint64 MemberPageServices::ownId() const { return account.signedIn() ? account.account()->userId : 0; }

QString MemberPageServices::token() const { return account.deviceToken(); }

}  // namespace velto
