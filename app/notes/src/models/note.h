#pragma once
// One note as the notes store keeps it: the whole notes text, its edit and service times, and
// who it is shared with. The index form (toIndex/fromIndex) is the note without its text; the
// store keeps the texts apart. Screens read title and preview; NoteDoc reads the text.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace velto {

// A member the owner shares a note with, to view it or to edit it.
struct NoteMember {
    qint64 id = 0;
    QString role = QStringLiteral("view");  // "view" or "edit"

    Json toJson() const;
    // The valid members of a decoded list: objects with an integer "id" above 0; "role" is
    // "edit" only when it says exactly that. Anything that is not a list gives none.
    static QList<NoteMember> listFrom(const Json& value);

    bool operator==(const NoteMember&) const = default;
};

// The kinds of new notes, in the order the notes page offers them.
enum class NoteKind { list, sheet, scan, text };
inline constexpr std::array<NoteKind, 4> noteKinds = {NoteKind::list, NoteKind::sheet, NoteKind::scan,
                                                      NoteKind::text};

// The values copyWith may replace; an empty member keeps the old value. serverAt is a function
// that yields the new value, so that a copy can also clear it (one that returns none).
struct NoteChanges {
    std::optional<QString> text{};
    std::optional<Timestamp> editedAt{};
    std::function<std::optional<QString>()> serverAt{};
    std::optional<bool> dirty{};
    std::optional<bool> sealed{};
    std::optional<QString> role{};
    std::optional<QList<NoteMember>> members{};
};

struct Note {
    // Own notes: the id on the service. Another member's note: see localId.
    QString id{};
    QString text{};
    Timestamp editedAt{};
    // The service's "updatedAt" of the copy last sent or fetched; "stale" asks for a fetch.
    std::optional<QString> serverAt{};
    bool dirty = false;
    bool sealed = false;
    qint64 owner = 0;  // 0 for own notes, else the owner's account id
    QString role{};    // empty for own notes, else "view" or "edit"
    QList<NoteMember> members{};

    // The local id of another member's note: the owner's id, "_" and the note's id.
    static QString localId(qint64 owner, const QString& id);
    QString serverId() const;

    bool isEmpty() const;
    // The first readable line, at most 80 characters; empty when there is none.
    QString title() const;
    // The readable lines after the first, joined by spaces, at most 160 characters.
    QString preview() const;

    Note copyWith(const NoteChanges& changes) const;

    // The index entry: the record without its text, keys only where they say something.
    Json toIndex() const;
    // None unless the entry is an object with a non-empty text "id" and an integer "editedAt"
    // that a time can hold.
    static std::optional<Note> fromIndex(const Json& entry, const QString& text);

    bool operator==(const Note&) const = default;
};

}  // namespace velto
