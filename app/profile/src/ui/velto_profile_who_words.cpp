/*
 * Turns the stored visibility modes into the words of the "Who can see" card. modeOf picks a
 * setting's mode out of the profile, and whoWords words it, using the picked friends for "only"
 * and "except" and labelOf for the rest. The two tables are built on first use and shared by
 * reference afterwards.
 */
#include "profile/src/ui/velto_profile_who_words.h"

#include "profile/src/velto_profile.h"

namespace velto {

const std::vector<WhoOption>& whoOptions() {
    static const std::vector<WhoOption> all{
        {"everyone", "Everyone", "Every Velto One member", "public"},
        {"zavevid", "Zavevid", "Your Velto One friends only", "group"},
        {"only", "Only these friends…", "Pick the friends who see it", "person_add"},
        {"except", "Zavevid except…", "Your friends, but not the ones you pick", "person_remove"},
        {"me", "Only me", "Nobody else sees it", "lock"},
        {"nobody", "Nobody", "Nobody sees it", "visibility_off"},
    };
    return all;
}

const std::array<WhoSetting, 3>& whoSettings() {
    // The order matters: modeOf takes the position in this array as its number. The first value of
    // each setting is also what labelOf falls back to.
    static const std::array<WhoSetting, 3> all{{
        {"Profile picture", "picture", "Who can see my profile picture", {}, {"everyone", "zavevid", "only", "except", "me"}},
        {"Online now", "deviceOnline", "Who can see my device is online", "Shown as the top half of the ring round your picture.",
         {"everyone", "zavevid", "only", "except"}},
        {"Last online", "lastOnline", "Who can see when I was last online",
         "Shown as the bottom half of the ring. People you appear offline to see nothing new.",
         {"everyone", "zavevid", "only", "except", "nobody"}},
    }};
    return all;
}

QString labelOf(const WhoSetting& setting, const QString& mode) {
    for (const WhoOption& option : whoOptions()) {
        if (option.value == mode && setting.values.contains(mode)) return option.label;
    }
    // The mode is unknown or not offered here: "nobody" for the picture setting, for example,
    // reads as "Everyone", its first value.
    for (const WhoOption& option : whoOptions()) {
        if (option.value == setting.values.first()) return option.label;
    }
    return {};
}

QString whoWords(const VeltoProfile& profile, const WhoSetting& setting, const QString& mode) {
    const auto list = profile.visibilityLists().constFind(setting.key);
    // A list not yet read differs from an empty one: "only" reads "Only these friends" before the
    // read and "No friends picked" when the list is empty.
    const bool known = list != profile.visibilityLists().cend();
    if (mode == QLatin1String("only")) {
        if (!known) return QStringLiteral("Only these friends");
        if (list->only.isEmpty()) return QStringLiteral("No friends picked");
        return list->only.size() == 1 ? QStringLiteral("1 friend") : QStringLiteral("%1 friends").arg(list->only.size());
    }
    if (mode == QLatin1String("except")) {
        if (!known) return QStringLiteral("Zavevid except some");
        // Leaving nobody out is the same as showing it to all friends, so no count is added.
        if (list->except.isEmpty()) return QStringLiteral("Zavevid");
        return QStringLiteral("Zavevid except %1").arg(list->except.size());
    }
    return labelOf(setting, mode);
}

QString modeOf(const std::optional<ServerProfile>& profile, int which) {
    // Number 0 is the picture; the two online settings share the narrower default.
    if (!profile) return which == 0 ? QStringLiteral("everyone") : QStringLiteral("zavevid");
    switch (which) {
    case 0: return profile->pictureVisibility;
    case 1: return profile->deviceOnlineVisibility;
    default: return profile->lastOnlineVisibility;
    }
}

}  // namespace velto
