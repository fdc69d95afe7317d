#pragma once
// What the call engine and the file beam take from the signed-in account.
#include <QString>

namespace velto {

// The token this device's calls, beams and call log post with; empty while no one is signed in.
QString signedInDeviceToken();

}  // namespace velto
