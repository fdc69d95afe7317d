// The notes: saving to the account always on, members named, pictured and coloured as the
// friends are, the notes row of the Yourself page, sharing with a person picked among the chats
// and told by chat, and the card of a shared note in a chat line. runVeltoOne loads the store.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/note_share_card.h"
#include "notes/src/ui/notes_colours.h"
#include "notes/src/ui/notes_page.h"
#include "one/src/service_wiring.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

// Connects the notes store to the friends list, the chats and the Yourself page. Sharing uses two
// hooks: pickMember reduces the chat picker's answer to one member, and tellMember sends a member
// a chat message. A separate line card hook tests a chat line's text and draws a card where it
// finds a shared note. The Yourself row keeps a pointer to the store and asks it again whenever
// its closures run, so it follows later edits.
const QString noNotesYet = QStringLiteral("Notes, lists and spreadsheets, saved to your account.");

std::optional<Note> newestWritten(const Notes& notes) {
    // No dates are compared: the first note with visible text wins, so the result is the newest
    // only while all() lists newest first. With the texts "  " and "Milk", the blank one is
    // skipped and "Milk" is returned.
    for (const Note& note : notes.all())
        if (!note.text.trimmed().isEmpty()) return note;
    return std::nullopt;
}

// One person among the chats without groups, for sharing a note.
QCoro::Task<std::optional<PickedMember>> pickMember(QWidget* over) {
    PickableChatsOptions options;
    options.groups = false;
    auto picking = pickChats(over, QStringLiteral("Share with"), pickableChats(VeltoChat::instance(), options),
                             QStringLiteral("Share"), std::nullopt, true);
    const std::optional<std::vector<PickableChat>> picked = co_await picking;
    if (!picked) co_return std::nullopt;
    // Only one member is returned even if several chats come back: the first with a positive user
    // id. An empty list, or one without such an id, ends like a cancelled pick.
    for (const PickableChat& chat : *picked)
        if (chat.userId > 0) co_return PickedMember{chat.userId, chat.title};
    co_return std::nullopt;
}

}  // namespace

YourselfRow notesRow(Notes& notes) {
    // The closures below outlive this call, so they capture a pointer to the store, which must
    // live as long as the row.
    Notes* store = &notes;
    return YourselfRow{
        .icon = QStringLiteral("sticky_note_2"),
        .colour = notes_colours::row,
        .title = NotesPage::pageTitle,
        .subtitle = [store] {
            const std::optional<Note> newest = newestWritten(*store);
            return newest ? newest->title() : noNotesYet;
        },
        .lastChanged = [store]() -> std::optional<Timestamp> {
            // Uses the same search as the subtitle, so the time shown belongs to the note whose
            // title is shown, and blank notes affect neither.
            const std::optional<Note> newest = newestWritten(*store);
            if (!newest) return std::nullopt;
            return newest->editedAt;
        },
        .listenable = store,
        .open = [](QWidget* context) -> QCoro::Task<> {
            Navigator* navigator = Navigator::of(context);
            if (!navigator) co_return;
            co_await navigator->push(PageRoute::of([] { return new NotesPage(NotesPage::pageTitle); }));
        },
    };
}

SubsystemWiring notesWiring() {
    using wiring::set;
    return {
        QStringLiteral("notes and documents"),
        {
            set(VELTO_SLOT(Notes::hooks.alwaysToAccount), true),
            set(VELTO_SLOT(Notes::hooks.memberName),
                [](qint64 memberId) { return std::optional<QString>(VeltoZavevid::instance().labelOf(memberId)); }),
            set(VELTO_SLOT(Notes::hooks.memberPicture),
                [](qint64 memberId, QWidget* parent) {
                    // The cast makes the lambda return a plain QWidget pointer; without it the
                    // deduced type would be MemberPicture*.
                    return static_cast<QWidget*>(new MemberPicture({.userId = memberId, .radius = 16}, parent));
                }),
            set(VELTO_SLOT(Notes::hooks.memberColour),
                [](qint64 memberId) { return FriendColours::of(Navigator::root(), memberId).value_or(QColor()); }),
            set(VELTO_SLOT(Notes::hooks.pickMember), pickMember),
            set(VELTO_SLOT(Notes::hooks.tellMember),
                [](qint64 memberId, QString text) -> QCoro::Task<> {
                    auto sending = VeltoChat::instance().sendTo(memberId, std::move(text));
                    co_await sending;
                }),
            wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.lineCards),
                          [] {
                              VeltoChatExtensions::hooks.lineCards.push_back(
                                  [](QWidget* parent, const ChatHandle&, const ChatLine& line) -> QWidget* {
                                      // The text alone decides. Returning null for an ordinary
                                      // line means this maker has no card for it.
                                      const std::optional<NoteShareCard> card = NoteShareCard::forText(line.text);
                                      if (!card) return nullptr;
                                      return new NoteShareCardView(*card, Notes::instance(), NoteFiles::instance(), parent);
                                  });
                          }),
            // Made when start-up fills it, so listing the tables makes no store.
            [] {
                // This outer lambda runs at once, while the table is built, and only packs up the
                // slot. Its first inner closure assigns the whole list instead of appending, so
                // filling twice still leaves one row, but rows put there earlier are replaced. The
                // second reports the slot as filled once the list is not empty.
                auto ref = VELTO_SLOT(VeltoChatHooks::hooks.yourselfRows);
                return HookSlot{ref.name, ref.slot, false,
                                [] { VeltoChatHooks::hooks.yourselfRows = {notesRow(Notes::instance())}; },
                                [] { return !VeltoChatHooks::hooks.yourselfRows.empty(); }};
            }(),
        }};
}

}  // namespace velto
