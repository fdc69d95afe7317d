/*
 * Collects hook slots into one flat list and compares it with the wiring tables and waiting lists,
 * giving each mismatch as a line of text. The list comes from allSlots, which passes each class's
 * hooks through addSlotsOf, and slotProblems then matches it against the table and waiting rows.
 * Slots are matched by address, while names serve only the messages. Whether a slot is filled is
 * read when slotProblems runs, so the wiring has to run before it. Nothing here fills or clears a
 * slot.
 */
#pragma once
// The slots of this build, walked for the start-up test: every field of every Hooks struct, and
// the slots of the classes that still keep them as loose static members (a class leaves that
// list when it gathers its slots into a Hooks struct). The check the test makes of them: each
// slot is filled at start-up or waits on the one waiting list, never both, and every wiring row
// fills a slot listed here.
#include "account/src/services/friend_requests.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/social_provider.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/friend_recovery_page.h"
#include "account/src/ui/sign_in_page.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "broadcast/src/map/live_location_sheet.h"
#include "broadcast/src/map/zavevid_map_tab.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "chat_advanced/src/addons/attach_choice.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "chat_advanced/src/addons/video_edit_actions.h"
#include "chat_advanced/src/calls/call_recording.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_advanced/src/voice_notes/voice_notes.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/groups/circle_fan_out.h"
#include "chat_ui/src/line_menu/line_actions.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "create/src/create_drafts.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_sound_sheet.h"
#include "device/src/contacts_cache.h"
#include "device/src/trusted_contacts.h"
#include "device/src/vcard_contacts_repository.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "e2e/src/device_keys.h"
#include "media/src/media_hooks.h"
#include "media/src/media_player.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/desktop_share_sheet.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "members/src/ui/member_picture.h"
#include "notes/src/services/notes.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/home/camera_share.h"
#include "one/src/home/settings_page.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/service_wiring.h"
#include "one/src/signed_in_layer.h"
#include "one/src/velto_one.h"
#include "one/src/waiting_slots.h"
#include "photo_editor/src/photo_editor_faces.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "platform/src/haptics.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/velto_profile_page.h"
#include "security/src/ui/approve_device_page.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_alerts.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "sms_request/src/velto_sms.h"
#include "toolkit_core/src/hooks.h"
#include "transcriber/src/minute_transcriber.h"
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/text/paste_into.h"
#include "ui/src/url_opener.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"
#include "video_editor_minimal/src/ui/video_edit_page.h"
#include "zavevid/src/ui/location_share_tile.h"
#include "zavevid/src/velto_zavevid.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <tuple>
#include <vector>

namespace velto::startUpSlots {

// One slot as the check sees it, with the field's type erased so that slots of different types fit
// in one vector.
struct SlotOfHooks {
    QString name;  // "Class::hooks.slot"
    // The slot's identity: table rows and waiting rows count as the same slot when they carry this
    // address, whatever name they use. It is only compared, never read through.
    const void* slot = nullptr;
    // Asked at check time, not when the slot is listed, so a slot filled after allSlots returned
    // still counts as filled.
    std::function<bool()> holds;
};

// Appends one entry for each field. The entries keep the address of the field and a reference to
// `hooks`, so the struct must outlive the list; the callers here pass static members. With owner
// LoginPractice, a field named openPracticePage is listed as
// "LoginPractice::hooks.openPracticePage".
template <typename Hooks>
void addSlotsOf(std::vector<SlotOfHooks>& listed, const QString& owner, Hooks& hooks) {
    // Stops the build when a field is missing from the struct's field list, since the walk below
    // would otherwise skip it without a word.
    static_assert(hookFields::complete<Hooks>(), "every field of a Hooks struct is in its VELTO_HOOK_FIELDS");
    // The fields have different types, so they come as a tuple and are unpacked into a fold, which
    // lists them in tuple order. The inner lambda copies the member pointer because `field` is
    // gone when the call ends, but refers to `hooks` so that it sees later changes.
    std::apply(
        [&](auto... field) {
            (listed.push_back({owner + QStringLiteral("::hooks.") + QString::fromLatin1(field.name),
                              &(hooks.*field.member),
                              [&hooks, member = field.member] { return wiring::holds(hooks.*member); }}),
             ...);
        },
        Hooks::fields());
}

// Uses the class name twice, as text for the messages and as code to reach its hooks, so the two
// cannot drift apart. It expects a local vector called `listed` where it is used.
#define VELTO_HOOKS_OF(Class) addSlotsOf(listed, QStringLiteral(#Class), Class::hooks)

// Every slot of the build.
inline std::vector<SlotOfHooks> allSlots() {
    // A class that gains a Hooks struct needs a line below. Without one, a table or waiting row
    // for its slots is reported as not listed, but a slot with no row at all goes unnoticed. The
    // order of the lines only sets the order of the last group of messages.
    std::vector<SlotOfHooks> listed;
    VELTO_HOOKS_OF(AfterSignUpPage);
    VELTO_HOOKS_OF(ApiClient);
    VELTO_HOOKS_OF(AppearOfflinePills);
    VELTO_HOOKS_OF(ApproveDevicePage);
    VELTO_HOOKS_OF(AttachPicker);
    VELTO_HOOKS_OF(BroadcastHooks);
    VELTO_HOOKS_OF(CallRecording);
    VELTO_HOOKS_OF(CallScreens);
    VELTO_HOOKS_OF(CameraShare);
    VELTO_HOOKS_OF(ChatAttachments);
    VELTO_HOOKS_OF(ChatLineHooks);
    VELTO_HOOKS_OF(ChatMediaStore);
    VELTO_HOOKS_OF(ChatNotifications);
    VELTO_HOOKS_OF(ChatPicker);
    VELTO_HOOKS_OF(ChatStyle);
    VELTO_HOOKS_OF(ChatsListSources);
    VELTO_HOOKS_OF(CircleFanOut);
    VELTO_HOOKS_OF(ContactEntryList);
    VELTO_HOOKS_OF(ContactsCache);
    VELTO_HOOKS_OF(CreateDrafts);
    VELTO_HOOKS_OF(CreateHooks);
    VELTO_HOOKS_OF(CreateSound);
    VELTO_HOOKS_OF(DesktopShareSheet);
    VELTO_HOOKS_OF(DeviceId);
    VELTO_HOOKS_OF(DeviceKeys);
    VELTO_HOOKS_OF(VeltoDeviceContacts);
    VELTO_HOOKS_OF(FriendRecoveryPage);
    VELTO_HOOKS_OF(FriendRequests);
    VELTO_HOOKS_OF(InlineVideo);
    VELTO_HOOKS_OF(LineActions);
    VELTO_HOOKS_OF(LineCopies);
    VELTO_HOOKS_OF(LocalTranscripts);
    VELTO_HOOKS_OF(LiveLocationSheet);
    VELTO_HOOKS_OF(LocationShareTile);
    VELTO_HOOKS_OF(LoginPractice);
    VELTO_HOOKS_OF(MediaHooks);
    VELTO_HOOKS_OF(MediaPlayer);
    VELTO_HOOKS_OF(MediaViewerPage);
    VELTO_HOOKS_OF(MemberPageHooks);
    VELTO_HOOKS_OF(MemberPicture);
    VELTO_HOOKS_OF(MemberProfilePage);
    VELTO_HOOKS_OF(MinuteTranscriber);
    VELTO_HOOKS_OF(MutualLocations);
    VELTO_HOOKS_OF(Notes);
    VELTO_HOOKS_OF(Haptics);
    VELTO_HOOKS_OF(SessionAlerts);
    VELTO_HOOKS_OF(OpenFileDialog);
    VELTO_HOOKS_OF(PageMediaSends);
    VELTO_HOOKS_OF(PhotoEditorFaces);
    VELTO_HOOKS_OF(PhotoLibrary);
    VELTO_HOOKS_OF(PinQrPage);
    VELTO_HOOKS_OF(RecoveryAsks);
    VELTO_HOOKS_OF(SaveFileDialog);
    VELTO_HOOKS_OF(SealedBodies);
    VELTO_HOOKS_OF(SelfieStatusBar);
    VELTO_HOOKS_OF(SettingsPage);
    VELTO_HOOKS_OF(ShareSheet);
    VELTO_HOOKS_OF(SignInPage);
    VELTO_HOOKS_OF(SignedInLayer);
    VELTO_HOOKS_OF(SocialProvider);
    VELTO_HOOKS_OF(SplitTranscripts);
    VELTO_HOOKS_OF(TextPaste);
    VELTO_HOOKS_OF(TrustedContacts);
    VELTO_HOOKS_OF(UrlOpener);
    VELTO_HOOKS_OF(VCardContactsRepository);
    VELTO_HOOKS_OF(VeltoAccount);
    VELTO_HOOKS_OF(VeltoAppBar);
    VELTO_HOOKS_OF(VeltoCalls);
    VELTO_HOOKS_OF(VeltoChat);
    VELTO_HOOKS_OF(VeltoChatExtensions);
    VELTO_HOOKS_OF(VeltoChatHooks);
    VELTO_HOOKS_OF(ZavevidMapTab);
    VELTO_HOOKS_OF(VeltoFriendColours);
    VELTO_HOOKS_OF(VeltoNoZavevidYet);
    VELTO_HOOKS_OF(VeltoNotifications);
    VELTO_HOOKS_OF(VeltoOne);
    VELTO_HOOKS_OF(VeltoProfilePage);
    VELTO_HOOKS_OF(VeltoSecretPings);
    VELTO_HOOKS_OF(VeltoSessions);
    VELTO_HOOKS_OF(VeltoShareIn);
    VELTO_HOOKS_OF(VeltoSms);
    VELTO_HOOKS_OF(VeltoTextDialog);
    VELTO_HOOKS_OF(VeltoZavevid);
    VELTO_HOOKS_OF(MediaEditPage);
    VELTO_HOOKS_OF(VideoEditActions);
    VELTO_HOOKS_OF(VideoEditPage);
    VELTO_HOOKS_OF(VoiceNotes);
    VELTO_HOOKS_OF(ZavevidHome);
    return listed;
}

#undef VELTO_HOOKS_OF

// Whether `reason` names one of the tables' parts of the suite, as a whole phrase in any case.
inline QString partNamedIn(const QString& reason, const std::vector<SubsystemWiring>& tables) {
    // The tables are tried in order and the first match wins, so a reason that names two parts
    // gives just the earlier one.
    for (const SubsystemWiring& table : tables) {
        // The name is escaped so that punctuation in it is matched literally, and the word
        // boundaries keep it from matching inside a longer word. A subsystem called "chat" is
        // found in "waits for Chat" but not in "no chats yet".
        const QRegularExpression phrase(QStringLiteral("\\b") + QRegularExpression::escape(table.subsystem) +
                                            QStringLiteral("\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
        if (phrase.match(reason).hasMatch()) return table.subsystem;
    }
    // An empty string means that no part is named, and slotProblems tests for just that.
    return {};
}

// What is wrong with the listed after start-up ran the wiring `tables`: a slot neither filled
// nor waiting; a waiting slot that is filled, is also in a table or waits twice, or whose
// reason names a part of the suite; a row that leaves its slot empty or fills a slot that is
// not in `listed`; a slot that two rows set (with both tables' names).
inline QStringList slotProblems(const std::vector<SlotOfHooks>& listed, const std::vector<SubsystemWiring>& tables,
                                const std::vector<WaitingSlot>& waiting, const std::vector<WaitingSlot>& later = {}) {
    QStringList problems;
    // Addresses of the listed slots, for checking rows from both the tables and the waiting lists.
    QSet<const void*> known;
    for (const SlotOfHooks& slot : listed) known.insert(slot.slot);
    // `wiredBy` keeps the first table with a row for a slot, whether that row sets or appends.
    // `setBy` keeps only rows that set it, because several rows may append to one slot.
    QHash<const void*, QString> wiredBy, setBy;
    for (const SubsystemWiring& table : tables) {
        for (const HookSlot& row : table.hookSlots) {
            const QString where = row.name + QStringLiteral(" of the ") + table.subsystem + QStringLiteral(" wiring");
            // An empty row is reported but still goes through the checks below, so it also counts
            // as wired.
            if (!row.filled()) problems << where + QStringLiteral(" is left empty");
            // Without an address there is nothing to match, so such a row is only checked for
            // being filled.
            if (!row.slot) continue;
            if (!known.contains(row.slot)) problems << where + QStringLiteral(" fills a slot that is not listed");
            // Two setting rows clash because the later one would replace the earlier one's value.
            // If the chat and calls tables both set slot X, the message is "X is set by the chat
            // wiring and again by the calls wiring". The first table stays on record, so a third
            // row is reported against it as well. The same happens for two rows within one table.
            if (!row.appends) {
                if (setBy.contains(row.slot))
                    problems << row.name + QStringLiteral(" is set by the ") + setBy.value(row.slot) +
                                    QStringLiteral(" wiring and again by the ") + table.subsystem +
                                    QStringLiteral(" wiring");
                else
                    setBy.insert(row.slot, table.subsystem);
            }
            // Recorded even when the row left the slot empty. The slot then gets its "left empty"
            // message once and is not reported again by the last loop as neither filled nor
            // waiting.
            if (!wiredBy.contains(row.slot)) wiredBy.insert(row.slot, table.subsystem);
        }
    }
    // Shared by both calls of `check` below, so a slot that appears once on each list is caught
    // like one that appears twice on the same list.
    QHash<const void*, QString> waits;
    const auto check = [&](const WaitingSlot& row, const QString& list) {
        if (!known.contains(row.slot)) problems << row.name + QStringLiteral(" waits but is not listed");
        if (waits.contains(row.slot))
            problems << row.name + QStringLiteral(" is on the ") + waits.value(row.slot) +
                            QStringLiteral(" and again on the ") + list;
        else
            waits.insert(row.slot, list);
        // A reason that names a wired part suggests that the slot belongs in that part's table, so
        // the message names the part found.
        if (const QString part = partNamedIn(row.reason, tables); !part.isEmpty())
            problems << row.name + QStringLiteral(" gives a part of the suite as its reason (") + part +
                            QStringLiteral("): say why it is empty, or move it to that table");
        // A wiring row is the more exact finding, so it is tested first and a slot gets at most
        // one of these two messages. A runTime row may already be filled without complaint, but
        // that exemption does not cover a slot that also has a row in a table.
        if (wiredBy.contains(row.slot))
            problems << row.name + QStringLiteral(" is filled by the ") + wiredBy.value(row.slot) +
                            QStringLiteral(" wiring and also on the ") + list;
        else if (row.why != WaitingSlot::Why::runTime && row.holds())
            problems << row.name + QStringLiteral(" is on the ") + list +
                            QStringLiteral(" but is filled: move it to its wiring table");
    };
    // The waiting list goes first, so a slot on both is reported as "on the waiting list and again
    // on the filled-later list".
    for (const WaitingSlot& row : waiting) check(row, QStringLiteral("waiting list"));
    for (const WaitingSlot& row : later) check(row, QStringLiteral("filled-later list"));
    // Runs last because it needs both maps complete. A slot passes if it has a table row, holds
    // something now or is on either list; with none of the three it is reported. A slot filled
    // outside the tables therefore passes without a row.
    for (const SlotOfHooks& slot : listed) {
        if (!wiredBy.contains(slot.slot) && !slot.holds() && !waits.contains(slot.slot))
            problems << slot.name + QStringLiteral(" is neither filled at start-up nor waiting");
    }
    // Empty when everything agrees. Otherwise the messages come in the order of the checks: table
    // rows, waiting rows, then listed slots.
    return problems;
}

}  // namespace velto::startUpSlots
