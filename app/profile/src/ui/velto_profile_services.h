#pragma once
// What the own profile page reads and acts through: the app's services, or a test's own.

namespace velto {

class AppearOffline;
class LoginPractice;
class MutualLocations;
class VeltoAccount;
class VeltoPins;
class VeltoProfile;

struct VeltoProfileServices {
    VeltoProfile& profile;
    VeltoAccount& account;
    VeltoPins& pins;
    AppearOffline& appearOffline;
    MutualLocations& locations;
    LoginPractice& practice;

    // The app's services around the given profile.
    static VeltoProfileServices app(VeltoProfile& profile);
};

}  // namespace velto
