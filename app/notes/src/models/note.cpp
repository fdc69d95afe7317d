/*
 * Derives a note's title and preview from its text, and converts its other fields to and from the
 * index entry. Title and preview pass each line through the same reader, so they agree on which
 * line is the first readable one. Reading an entry is lenient about optional fields but refuses a
 * note without a usable id or edit time. Shared notes carry the owner in their local id, which
 * serverId takes off again.
 */
#include "notes/src/models/note.h"

#include "notes/src/models/note_patterns.h"

#include <QStringList>
#include <QStringTokenizer>
#include <limits>

namespace velto {

namespace {

constexpr qsizetype titleLength = 80;
constexpr qsizetype previewLength = 160;

// A line as a reader sees it: a fence gives its sheet's title, list and document lines their
// titles, an item line its words and a sheet row its cells; empty when nothing is readable.
QString readable(QStringView raw) {
    QString line = raw.trimmed().toString();
    if (line.startsWith(QLatin1String("```"))) {
        // "```sheet Budget" leaves " Budget", trimmed below to "Budget". Another fence, a closing
        // one included, gives nothing readable.
        line = line.mid(3, 5) == QLatin1String("sheet") ? line.mid(8) : QString();
    } else {
        line.remove(note_patterns::itemMarker());
        if (auto title = note_patterns::listTitle().match(line); title.hasMatch()) line = title.captured(1);
        if (auto doc = note_patterns::anyDocument().match(line); doc.hasMatch()) line = doc.captured(1);
        line.replace(u'\t', u' ');
    }
    return line.trimmed();
}

// The first `length` code units, one fewer when the cut would split a surrogate pair.
QString cut(const QString& text, qsizetype length) {
    if (text.size() <= length) return text;
    // Reading at `length` is within bounds because shorter texts have already returned.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate()) --length;
    return text.left(length);
}

}  // namespace

Json NoteMember::toJson() const { return Json{{"id", id}, {"role", role.toStdString()}}; }

QList<NoteMember> NoteMember::listFrom(const Json& value) {
    QList<NoteMember> members;
    if (!value.is_array()) return members;
    for (const Json& element : value) {
        const std::optional<qint64> id = json::integer(element, "id");
        // An entry without a usable id is dropped alone, and the rest of the list is kept.
        if (!id || *id <= 0) continue;
        // Any unknown or missing role falls back to "view", so a damaged entry never grants
        // editing.
        const bool edits = json::text(element, "role") == QLatin1String("edit");
        members.append({*id, edits ? QStringLiteral("edit") : QStringLiteral("view")});
    }
    return members;
}

QString Note::localId(qint64 owner, const QString& id) { return QString::number(owner) + u'_' + id; }

QString Note::serverId() const {
    if (owner == 0) return id;
    // The owner's number holds no "_", so the first one is the divider: "42_a_b" gives "a_b". Own
    // ids return above, since a "_" in them is part of the id.
    const qsizetype mark = id.indexOf(u'_');
    return mark < 0 ? id : id.mid(mark + 1);
}

// A text of nothing but white space counts as empty.
bool Note::isEmpty() const { return text.trimmed().isEmpty(); }

QString Note::title() const {
    for (QStringView line : qTokenize(text, u'\n'))
        if (QString shown = readable(line); !shown.isEmpty()) return cut(shown, titleLength);
    return {};
}

QString Note::preview() const {
    // Only as many lines are read as the cut keeps, so a long note costs no more than a short one.
    QStringList rest;
    // Starts at -1 because the first kept line has no space before it: lines of 10 and 5
    // characters count 10, then 16, the length of the joined text.
    qsizetype length = -1;
    bool first = true;
    for (QStringView line : qTokenize(text, u'\n')) {
        QString shown = readable(line);
        if (shown.isEmpty()) continue;
        // The first readable line is the title, so it is passed over; blank lines before it do not
        // count.
        if (first) {
            first = false;
            continue;
        }
        length += shown.size() + 1;
        rest.append(shown);
        // Stops only once the limit is exceeded, so the cut has a character beyond it to check for
        // a split pair.
        if (length > previewLength) break;
    }
    return cut(rest.join(u' '), previewLength);
}

Note Note::copyWith(const NoteChanges& changes) const {
    // The id and the owner have no counterpart in the changes, so a copy keeps its identity.
    Note copy = *this;
    if (changes.text) copy.text = *changes.text;
    if (changes.editedAt) copy.editedAt = *changes.editedAt;
    // The function being set means "replace"; its result may be none, which clears the time.
    if (changes.serverAt) copy.serverAt = changes.serverAt();
    if (changes.dirty) copy.dirty = *changes.dirty;
    if (changes.sealed) copy.sealed = *changes.sealed;
    if (changes.role) copy.role = *changes.role;
    if (changes.members) copy.members = *changes.members;
    return copy;
}

Json Note::toIndex() const {
    Json entry = {{"id", id.toStdString()}, {"editedAt", editedAt.millis()}};
    if (serverAt) entry["serverAt"] = serverAt->toStdString();
    // Written even when false, because a missing "dirty" is read back as true.
    entry["dirty"] = dirty;
    // Left out when false, which fromIndex reads back as false.
    if (sealed) entry["sealed"] = true;
    if (owner != 0) entry["owner"] = owner;
    if (!role.isEmpty()) entry["role"] = role.toStdString();
    if (!members.isEmpty()) {
        Json list = Json::array();
        for (const NoteMember& member : members) list.push_back(member.toJson());
        entry["members"] = std::move(list);
    }
    return entry;
}

std::optional<Note> Note::fromIndex(const Json& entry, const QString& text) {
    if (!entry.is_object()) return std::nullopt;
    const QString id = json::text(entry, "id");
    const std::optional<qint64> editedAt = json::integer(entry, "editedAt");
    // A time is kept in microseconds; milliseconds beyond that range are no usable edit time.
    constexpr qint64 farthest = std::numeric_limits<qint64>::max() / 1000;
    // The range is checked before the conversion to microseconds, which multiplies by 1000 and
    // could overflow.
    if (id.isEmpty() || !editedAt || *editedAt > farthest || *editedAt < -farthest) return std::nullopt;

    Note note;
    note.id = id;
    note.text = text;
    note.editedAt = Timestamp::fromMillis(*editedAt);
    if (QString serverAt = json::text(entry, "serverAt"); !serverAt.isEmpty()) note.serverAt = serverAt;
    const Json* dirty = json::member(entry, "dirty");
    // Only an explicit false makes the note unchanged. A missing or malformed value counts as
    // dirty, so an edit that may not have been sent is not taken for sent.
    note.dirty = !(dirty && dirty->is_boolean() && !dirty->get<bool>());
    const Json* sealed = json::member(entry, "sealed");
    // The opposite default: only an explicit true seals the note.
    note.sealed = sealed && sealed->is_boolean() && sealed->get<bool>();
    note.owner = json::integerOr(entry, "owner");
    note.role = json::text(entry, "role");
    if (const Json* members = json::member(entry, "members")) note.members = NoteMember::listFrom(*members);
    return note;
}

}  // namespace velto
