#pragma once
// The words of the own profile's "Who can see" card: the options each setting offers, and what
// a chosen mode reads as with the lists of picked friends.
#include "account/src/services/server_profile.h"

#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace velto {

class VeltoProfile;

struct WhoOption {
    QString value;
    QString label;
    QString description;
    QString icon;
};

// One of the three "who can see" settings, with the options it offers.
struct WhoSetting {
    QString row;
    QString key;
    QString title;
    QString footer;
    QStringList values;
};

const std::vector<WhoOption>& whoOptions();
// Picture, device online, last online.
const std::array<WhoSetting, 3>& whoSettings();
// The option's label; a mode the setting does not offer reads as its first option.
QString labelOf(const WhoSetting& setting, const QString& mode);
QString whoWords(const VeltoProfile& profile, const WhoSetting& setting, const QString& mode);
// The setting's mode in the profile; without a profile, the service's defaults.
QString modeOf(const std::optional<ServerProfile>& profile, int which);

}  // namespace velto
