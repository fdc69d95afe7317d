// The chat add-ons' slots: VeltoChatAdvanced::install fills them all at once, in its own order and
// once per process; each row names one slot it fills, so the start-up test sees them.
#include "account/src/services/mutual_locations.h"
#include "chat_advanced/src/addons/velto_chat_advanced.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "one/src/service_wiring.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"

namespace velto {

namespace {

// Builds the row for one slot without putting a value in it: the row carries the slot's name and
// address, the shared install call, and a check that looks at this slot alone. Slot is deduced
// from the reference, so one template serves callbacks and lists alike. Pass true for appends when
// the slot is a list that install adds to, as with composerTools.
template <typename Slot>
HookSlot installed(wiring::SlotRef<Slot> ref, bool appends = false) {
    // The check below outlives this call while ref does not, so it captures a copy of the pointer.
    // It therefore reads the slot as it stands when the check runs, not as it was when the row was
    // built.
    Slot* slot = ref.slot;
    // The install lambda captures nothing, so running any row asks for the whole set of add-ons,
    // not just the slot named here.
    return HookSlot{std::move(ref.name), slot, appends, [] { VeltoChatAdvanced::install(); },
                    [slot] { return wiring::holds(*slot); }};
}

}  // namespace

// A new row here only reports on a slot; the value itself has to come from
// VeltoChatAdvanced::install. MemberProfilePage::hooks.cards is shared: circlesWiring hands it a
// whole vector through set, while this row is marked as appending, so mind their order.
SubsystemWiring chatAddOnsWiring() {
    return {QStringLiteral("chat add-ons"),
            {
                installed(VELTO_SLOT(VeltoChatHooks::hooks.chatShown)),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.attachTool)),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.recentMediaRows)),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.photosTool)),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.composerTools), true),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.messageActions), true),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.sendOptions), true),
                installed(VELTO_SLOT(VeltoChatHooks::hooks.sendShared)),
                installed(VELTO_SLOT(MutualLocations::hooks.endLiveShares)),
                installed(VELTO_SLOT(MutualLocations::hooks.startLiveShare)),
                installed(VELTO_SLOT(MutualLocations::hooks.askAppearOnline)),
                installed(VELTO_SLOT(MemberPageHooks::hooks.openLiveLocation)),
                installed(VELTO_SLOT(MemberPageHooks::hooks.hasLiveLocation)),
                installed(VELTO_SLOT(VeltoChatHooks::hooks.shareMyLocation)),
                installed(VELTO_SLOT(VeltoChatHooks::hooks.shareLocationBack)),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.settingsCards), true),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.chatMenuItems), true),
                installed(VELTO_SLOT(MemberProfilePage::hooks.cards), true),
                installed(VELTO_SLOT(MemberPageHooks::hooks.chatListenable)),
                installed(VELTO_SLOT(MemberPageHooks::hooks.shareProfileInChats)),
                installed(VELTO_SLOT(VeltoChat::hooks.autoDelayFor)),
                installed(VELTO_SLOT(VeltoChat::hooks.newsSound)),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.bubbleDecorations), true),
                installed(VELTO_SLOT(VeltoChatExtensions::hooks.fileOpeners), true),
                installed(VELTO_SLOT(VeltoChatHooks::hooks.recordingCard)),
            }};
}

}  // namespace velto
