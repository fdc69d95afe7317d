// The notes: saving to the account always on, members named, pictured and coloured as the
// friends are, and the notes row of the Yourself page. runVeltoOne loads the store.
#include "chat_ui/src/chats/friend_colours.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/member_picture.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/notes_colours.h"
#include "notes/src/ui/notes_page.h"
#include "one/src/service_wiring.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

const QString noNotesYet = QStringLiteral("Notes, lists and spreadsheets, saved to your account.");

std::optional<Note> newestWritten(const Notes& notes) {
    for (const Note& note : notes.all())
        if (!note.text.trimmed().isEmpty()) return note;
    return std::nullopt;
}

}  // namespace

YourselfRow notesRow(Notes& notes) {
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
            set(VELTO_SLOT(Notes::hooks.memberName), std::function<std::optional<QString>(qint64)>([](qint64 memberId) {
                    return std::optional<QString>(VeltoZavevid::instance().labelOf(memberId));
                })),
            set(VELTO_SLOT(Notes::hooks.memberPicture), std::function<QWidget*(qint64, QWidget*)>([](qint64 memberId, QWidget* parent) {
                    return static_cast<QWidget*>(new MemberPicture({.userId = memberId, .radius = 16}, parent));
                })),
            set(VELTO_SLOT(Notes::hooks.memberColour), std::function<QColor(qint64)>([](qint64 memberId) {
                    return FriendColours::of(Navigator::root(), memberId).value_or(QColor());
                })),
            // Made when start-up fills it, so listing the tables makes no store.
            [] {
                auto ref = VELTO_SLOT(VeltoChatHooks::hooks.yourselfRows);
                return HookSlot{ref.name, ref.slot, false,
                                [] { VeltoChatHooks::hooks.yourselfRows = {notesRow(Notes::instance())}; },
                                [] { return !VeltoChatHooks::hooks.yourselfRows.empty(); }};
            }(),
        }};
}

}  // namespace velto
