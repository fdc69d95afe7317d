#pragma once
// Who sees a post, in the order the composer offers the choices. Each carries the word sent to
// and read from the service, and the label and one-line description the composer shows.
#include "platform/src/json.h"

#include <QString>
#include <array>
#include <optional>

namespace velto {

enum class BroadcastAudience { everyone, zavevid, zavevid1, zavevid2, zavevid3, selected, except, me, public_, anyone };

inline constexpr std::array<BroadcastAudience, 10> broadcastAudiences = {
    BroadcastAudience::everyone, BroadcastAudience::zavevid,  BroadcastAudience::zavevid1, BroadcastAudience::zavevid2,
    BroadcastAudience::zavevid3, BroadcastAudience::selected, BroadcastAudience::except,   BroadcastAudience::me,
    BroadcastAudience::public_,  BroadcastAudience::anyone,
};

namespace broadcast_audience {

// The service's word, which is also the value's name.
QString wire(BroadcastAudience audience);
QString label(BroadcastAudience audience);
QString description(BroadcastAudience audience);
// "BroadcastAudience." and the value's name.
QString toString(BroadcastAudience audience);
// The value whose word the JSON text is exactly; none for anything else.
std::optional<BroadcastAudience> of(const Json& value);

}  // namespace broadcast_audience
}  // namespace velto
