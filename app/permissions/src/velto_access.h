#pragma once
// The kinds of access the app explains and asks for, and the explained-permission entry of the
// app's list. Find-device, the contacts add-on and the shell's registry use them.
#include <QString>

namespace velto {

enum class VeltoAccess { contacts, location, notifications };

// "VeltoAccess." and the value's name.
QString toText(VeltoAccess access);

struct VeltoPermission {
    VeltoAccess access;
    QString reason;

    bool operator==(const VeltoPermission&) const = default;
};

}  // namespace velto
