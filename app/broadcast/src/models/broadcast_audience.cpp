#include "broadcast/src/models/broadcast_audience.h"

namespace velto::broadcast_audience {

namespace {

struct Words {
    const char* wire;
    const char* label;
    const char* description;
};

// In the order of the enumeration.
constexpr std::array<Words, broadcastAudiences.size()> words = {{
    {"everyone", "Zavevid and contacts", "Zavevid and Connect contacts; can be passed on"},
    {"zavevid", "Zavevid only", "Your Velto One friends, and never passed on to anyone else"},
    {"zavevid1", "Zavevid of friends (1 step)", "Zavevid, and their friends who allow it"},
    {"zavevid2", "Zavevid of friends (2 steps)", "Zavevid, and their friends who allow it, up to 2 steps"},
    {"zavevid3", "Zavevid of friends (3 steps)", "Zavevid, and their friends who allow it, up to 3 steps"},
    {"selected", "Only selected", "Only the friends you pick"},
    {"except", "Zavevid except", "Your friends, but not the ones you pick"},
    {"me", "Only me", "Private: nobody but you"},
    {"public", "Nearby (50 miles)", "Anyone within 50 miles. Needs a place."},
    {"anyone", "Anyone", "Anyone on Velto One, on your profile"},
}};

const Words& wordsOf(BroadcastAudience audience) { return words[std::size_t(audience)]; }

}  // namespace

QString wire(BroadcastAudience audience) { return QString::fromLatin1(wordsOf(audience).wire); }
QString label(BroadcastAudience audience) { return QString::fromLatin1(wordsOf(audience).label); }
QString description(BroadcastAudience audience) { return QString::fromLatin1(wordsOf(audience).description); }
QString toString(BroadcastAudience audience) { return QStringLiteral("BroadcastAudience.") + wire(audience); }

std::optional<BroadcastAudience> of(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    for (BroadcastAudience audience : broadcastAudiences)
        if (text == wordsOf(audience).wire) return audience;
    return std::nullopt;
}

}  // namespace velto::broadcast_audience
