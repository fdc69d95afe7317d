#pragma once
// The services a member page reads, made for one signed-in account over its preferences: the
// member page's tests and the gallery's member pages open their pages on the same set.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/phone_waker.h"
#include "api_client/src/api_client.h"
#include "battery/src/battery_shares.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_batteries.h"
#include "members/src/member_pictures.h"
#include "members/src/member_profiles.h"
#include "profile/src/ui/member_page_services.h"
#include "toolkit_core/src/app_lifecycle.h"

#include <functional>
#include <memory>

namespace velto::testing_support {

struct MemberPageParts {
    // `ownId` names the signed-in member; the pictures are kept under `pictureFolder`; the
    // services that keep a client of their own take one from `newClient`.
    MemberPageParts(VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle,
                    const std::function<std::unique_ptr<ApiClient>()>& newClient, const QString& pictureFolder,
                    std::function<qint64()> ownId)
        : account(account), prefs(prefs), ownId(std::move(ownId)), batteries(account, newClient()) {
        blocks = std::make_unique<BlockedMembers>(prefs);
        blocks->watch(account);
        requests = std::make_unique<FriendRequests>(account, prefs, lifecycle);
        offline = std::make_unique<AppearOffline>(account, prefs);
        profiles = std::make_unique<MemberProfiles>(account, prefs, presences, batteries);
        pictures = std::make_unique<MemberPictures>(account, prefs, MemberPictureFiles(pictureFolder));
        chosen = std::make_unique<ChosenPictures>(account, prefs, *pictures);
        waker = std::make_unique<PhoneWaker>(account, newClient());
        batteryShares = std::make_unique<BatteryShares>(account, prefs, newClient());
    }

    MemberPageServices services() {
        MemberPictureSources sources;
        sources.pictures = pictures.get();
        sources.chosen = chosen.get();
        sources.presences = &presences;
        sources.batteries = &batteries;
        sources.ownId = ownId;
        sources.hiddenFromEveryone = [] { return false; };
        return MemberPageServices{account, *requests, *blocks, *offline, *profiles, *chosen, presences, *waker, prefs, sources,
                                  batteries, *batteryShares};
    }

    VeltoAccount& account;
    Preferences& prefs;
    std::function<qint64()> ownId;
    MemberPresences presences;
    MemberBatteries batteries;
    // Made in this order and gone in the reverse one.
    std::unique_ptr<BlockedMembers> blocks;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<MemberProfiles> profiles;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<ChosenPictures> chosen;
    std::unique_ptr<PhoneWaker> waker;
    std::unique_ptr<BatteryShares> batteryShares;
};

}  // namespace velto::testing_support
