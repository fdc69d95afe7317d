// The posts' slots: member pictures take their post ring and badge from the posts service and
// redraw when it changes.
#include "broadcast/src/services/broadcasts.h"
#include "members/src/ui/member_picture.h"
#include "one/src/service_wiring.h"

namespace velto {

namespace {

// ringPictures fills the three slots at once; each row names one of them.
template <typename Slot>
HookSlot ringRow(wiring::SlotRef<Slot> ref) {
    Slot* slot = ref.slot;
    return HookSlot{std::move(ref.name), slot, false, [] { Broadcasts::ringPictures(); },
                    [slot] { return wiring::holds(*slot); }};
}

}  // namespace

SubsystemWiring broadcastWiring() {
    return {
        QStringLiteral("posts"),
        {
            ringRow(VELTO_SLOT(MemberPicture::hooks.ringWhen)),
            ringRow(VELTO_SLOT(MemberPicture::hooks.badgeWhen)),
            ringRow(VELTO_SLOT(MemberPicture::hooks.posts)),
        }};
}

}  // namespace velto
