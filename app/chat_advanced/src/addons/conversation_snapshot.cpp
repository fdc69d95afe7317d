/*
 * Turns a chat into a portable JSON snapshot, reads such a snapshot back, and sends one into a
 * chat as an attachment. On the way out, history is loaded back to a cutoff, the lines are
 * filtered and flattened to plain fields, sorted, capped and folded, then encoded as bytes. On the
 * way in, decoding fills most gaps with defaults and refuses the whole file for a few faults. Both
 * directions must agree on the defaults, because fields that hold one are left out when writing.
 * The rest asks how many days to share and turns the answer into that cutoff.
 */
#include "chat_advanced/src/addons/conversation_snapshot.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "profile/src/velto_profile.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// The time is moved to UTC before the literal Z is added, so the mark is true: 14:05:00.250 at two
// hours ahead of UTC becomes 12:05:00.250Z. Milliseconds are kept, so lines close together keep
// their order after a round trip.
QString isoOf(const QDateTime& at) { return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'); }

// A missing, non-text or unreadable time gives the fallback instead of failing the line. A good
// one is turned to local time, undoing the UTC form that isoOf writes.
QDateTime readTime(const Json* value, const QDateTime& fallback) {
    if (!value || !value->is_string()) return fallback;
    const QDateTime parsed = QDateTime::fromString(json::toText(*value), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toLocalTime() : fallback;
}

// Any JSON value as text: a string as it stands, anything else as its JSON form.
QString anyText(const Json* value, const QString& fallback) {
    if (!value || value->is_null()) return fallback;
    if (value->is_string()) return json::toText(*value);
    return QString::fromUtf8(json::dump(*value));
}

bool isTrue(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

// A member that must be a text when it is there; false when it is there and is not.
bool optionalText(const Json& object, std::string_view key, std::optional<QString>& into) {
    const Json* value = json::member(object, key);
    // A null counts as absent, so it leaves the field empty and still succeeds.
    if (!value || value->is_null()) return true;
    if (!value->is_string()) return false;
    into = json::toText(*value);
    return true;
}

// The furthest stage wins: a read time outranks a delivery time, and the stored status counts only
// when neither is there.
QString statusOf(const ChatLine& line) {
    if (line.readAt) return QStringLiteral("Seen");
    if (line.deliveredAt) return QStringLiteral("Delivered");
    switch (line.status) {
    case ChatStatus::sending: return QStringLiteral("Sending");
    case ChatStatus::sent: return QStringLiteral("Sent");
    case ChatStatus::failed: return QStringLiteral("Not sent");
    case ChatStatus::scheduled: return QStringLiteral("Scheduled");
    }
    return QStringLiteral("Sent");
}

bool isVideoMessage(const ChatLine& line) {
    return line.attachment && line.attachment->name.startsWith(QLatin1String("video-message-"));
}

// The order matters. A video message is also an attachment, so it has to be tested before the
// general attachment case, which would report the attachment's own kind instead.
QString kindOf(const ChatLine& line) {
    if (line.audio) return QStringLiteral("voice");
    if (line.location) return QStringLiteral("location");
    if (isVideoMessage(line)) return QStringLiteral("video message");
    if (line.attachment) return line.attachment->kind;
    if (line.ping) return QStringLiteral("ping");
    return QStringLiteral("text");
}

// Joins all a line has to say, one part per row. The transcript is added only when it differs from
// the typed text, so a voice line whose text already is its transcript isn't written twice. Images
// and video messages add no file name, which leaves their text empty when they have no caption;
// foldsInto relies on that. A ping always gets a word here and so is never folded.
QString wordsOf(const ChatLine& line) {
    QStringList parts;
    const QString text = line.text.trimmed();
    if (!text.isEmpty()) parts << line.text;
    const QString& transcript = line.extras().transcript;
    if (!transcript.trimmed().isEmpty() && transcript.trimmed() != text) parts << transcript;
    if (line.attachment && !line.attachment->name.isEmpty() && line.attachment->kind != QLatin1String("image") &&
        !isVideoMessage(line))
        parts << line.attachment->name;
    if (line.ping) parts << QStringLiteral("Poke");
    return parts.join(QLatin1Char('\n'));
}

// Expects the lines in time order. The minute is counted from the first line of the run, since
// folding raises the count but leaves the entry's time alone: images at 0, 40 and 70 seconds give
// one entry with count 2 and a new entry for the third.
bool foldsInto(const SnapshotLine& last, const SnapshotLine& line) {
    return line.kind != QLatin1String("text") && line.text.isEmpty() && last.text.isEmpty() && line.kind == last.kind &&
           line.mine == last.mine && line.who == last.who && last.at.msecsTo(line.at) < 60'000;
}

}  // namespace

// Values equal to what fromJson assumes are left out: kind "text", count 1, not edited, no
// reactions. A change to a default here needs the same change there, or old files read
// differently.
Json SnapshotLine::toJson() const {
    Json out = Json::object();
    out["mine"] = mine;
    out["text"] = text.toStdString();
    out["at"] = isoOf(at).toStdString();
    if (who && !who->isEmpty()) out["who"] = who->toStdString();
    if (kind != QLatin1String("text")) out["kind"] = kind.toStdString();
    if (status) out["status"] = status->toStdString();
    if (edited) out["edited"] = true;
    if (count > 1) out["count"] = count;
    if (!reactions.isEmpty()) {
        Json list = Json::array();
        for (const SnapshotReaction& reaction : reactions) {
            Json entry = Json::object();
            entry["emoji"] = reaction.emoji.toStdString();
            entry["mine"] = reaction.mine;
            list.push_back(std::move(entry));
        }
        out["reactions"] = std::move(list);
    }
    return out;
}

std::optional<SnapshotLine> SnapshotLine::fromJson(const Json& value, const QDateTime& readAt) {
    SnapshotLine line;
    line.mine = isTrue(json::member(value, "mine"));
    line.text = anyText(json::member(value, "text"), QString());
    line.at = readTime(json::member(value, "at"), readAt);
    if (!optionalText(value, "who", line.who) || !optionalText(value, "status", line.status)) return std::nullopt;
    line.kind = anyText(json::member(value, "kind"), QStringLiteral("text"));
    line.edited = isTrue(json::member(value, "edited"));
    const Json* count = json::member(value, "count");
    const std::optional<qint64> whole = count ? json::wholeNumber(*count) : std::nullopt;
    // The count comes from a file, so it is held between 1 and 2,000,000 before it is narrowed to
    // int: 0 becomes 1, and a missing or fractional count is 1 as well.
    line.count = whole ? int(std::clamp<qint64>(*whole, 1, ConversationSnapshot::maxLines * 1000)) : 1;
    const Json* reactions = json::member(value, "reactions");
    if (reactions && reactions->is_array()) {
        for (const Json& entry : *reactions) {
            // A malformed reaction is passed over and the line survives, unlike a malformed "who"
            // or "status", which rejects it.
            if (!entry.is_object()) continue;
            const QString emoji = anyText(json::member(entry, "emoji"), QString());
            if (emoji.isEmpty()) continue;
            line.reactions.append({emoji, isTrue(json::member(entry, "mine"))});
        }
    }
    return line;
}

Json ConversationSnapshot::toJson() const {
    Json out = Json::object();
    out["v"] = 1;
    out["source"] = source.toStdString();
    out["title"] = title.toStdString();
    out["owner"] = owner.toStdString();
    out["takenAt"] = isoOf(takenAt).toStdString();
    Json list = Json::array();
    for (const SnapshotLine& line : lines) list.push_back(line.toJson());
    out["lines"] = std::move(list);
    return out;
}

QByteArray ConversationSnapshot::encode() const { return json::dump(toJson()); }

std::optional<ConversationSnapshot> ConversationSnapshot::decode(const QByteArray& text) {
    try {
        const std::optional<Json> parsed = json::parse(text);
        if (!parsed || !parsed->is_object()) return std::nullopt;
        const Json* lines = json::member(*parsed, "lines");
        // Checked before any line is built, so an oversized list costs no conversion work. Entries
        // that are not objects count towards the limit too, though the loop below skips them.
        if (!lines || !lines->is_array() || lines->size() > std::size_t(maxLines)) return std::nullopt;
        // One reading of the clock serves the snapshot and every line without a usable time, so
        // they all get the same moment.
        const QDateTime now = Clock::nowLocal();
        ConversationSnapshot snapshot;
        snapshot.source = anyText(json::member(*parsed, "source"), QStringLiteral("Chat"));
        snapshot.title = anyText(json::member(*parsed, "title"), QString());
        snapshot.owner = anyText(json::member(*parsed, "owner"), QString());
        snapshot.takenAt = readTime(json::member(*parsed, "takenAt"), now);
        for (const Json& entry : *lines) {
            if (!entry.is_object()) continue;
            std::optional<SnapshotLine> line = SnapshotLine::fromJson(entry, now);
            // One rejected line rejects the whole snapshot.
            if (!line) return std::nullopt;
            snapshot.lines.push_back(std::move(*line));
        }
        return snapshot;
    } catch (...) {
        return std::nullopt;
    }
}

QString snapshotSafeName(const QString& title, const QString& fallback) {
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
    QString name = title;
    name.replace(unsafe, QStringLiteral(" "));
    name = name.trimmed();
    return name.isEmpty() ? fallback : name;
}

QString ConversationSnapshot::fileName() const {
    return snapshotSafeName(title, QStringLiteral("Conversation")) + QStringLiteral(" - ") +
           snapshotSafeName(source, QStringLiteral("Chat")) + QStringLiteral(".veltochat");
}

bool ConversationSnapshot::isSnapshotName(const QString& name) { return name.toLower().endsWith(QLatin1String(".veltochat")); }

std::vector<SnapshotLine> ConversationSnapshot::newest(std::vector<SnapshotLine> lines) {
    // A stable sort keeps lines with equal times in the order they came. With 2,300 lines, the
    // erase below then drops the 300 oldest.
    std::stable_sort(lines.begin(), lines.end(), [](const SnapshotLine& a, const SnapshotLine& b) { return a.at < b.at; });
    if (lines.size() > std::size_t(maxLines)) lines.erase(lines.begin(), lines.end() - maxLines);
    return lines;
}

// Returns a reference to one shared function, so assigning through it changes the owner for every
// later snapshot. The default asks the profile at each call, and so follows a changed name.
std::function<QString()>& ConversationSnapshots::ownerName() {
    static std::function<QString()> name = [] { return VeltoProfile::instance().displayName(); };
    return name;
}

ConversationSnapshot snapshotOf(VeltoChat& chat, const Conversation& conversation, std::optional<QDateTime> since, qint64 from) {
    const bool group = conversation.groupId() > 0;
    const qint64 me = chat.me();
    std::vector<SnapshotLine> taken;
    for (const ChatLine& line : conversation.lines()) {
        if (line.id.startsWith(QLatin1String("sys"))) continue;
        // Someone else's hidden line stays out until it has been revealed here; the member's own
        // hidden lines are kept.
        if (line.hidden && !line.fromMe && !line.extras().revealedAt) continue;
        if (line.notice || line.extras().expiresAt) continue;
        // With a starting id set, a line whose server id is 0 is left out as well.
        if (from > 0 && line.serverId < from) continue;
        const QDateTime at = line.at.toLocal();
        // Needed even after readBack, which stops only once it holds a line older than the cutoff.
        if (since && at < *since) continue;
        SnapshotLine entry;
        entry.mine = line.fromMe;
        entry.text = wordsOf(line);
        entry.at = at;
        // An author is named only for other people's lines in a group. Since foldsInto compares
        // it, pictures from two members never merge.
        if (!line.fromMe && group) entry.who = chat.authorOf(conversation, line);
        entry.kind = kindOf(line);
        if (line.fromMe) entry.status = statusOf(line);
        entry.edited = line.serverId != 0 && chat.marks().isEdited(line.serverId);
        for (const ChatReaction& reaction : line.reactions) entry.reactions.append({reaction.emoji, reaction.userId == me});
        taken.push_back(std::move(entry));
    }
    ConversationSnapshot snapshot;
    // The cap is applied before folding, so it counts chat lines, and the folded result can only
    // be shorter. That keeps it within the limit decode enforces.
    for (SnapshotLine& line : ConversationSnapshot::newest(std::move(taken))) {
        if (!snapshot.lines.empty() && foldsInto(snapshot.lines.back(), line)) {
            ++snapshot.lines.back().count;
            continue;
        }
        snapshot.lines.push_back(std::move(line));
    }
    snapshot.title = chat.nameOf(conversation);
    // The function can be replaced with an empty one, and calling that would throw, so it is
    // tested first.
    const QString owner = ConversationSnapshots::ownerName() ? ConversationSnapshots::ownerName()() : QString();
    snapshot.owner = owner.isEmpty() ? QStringLiteral("Me") : owner;
    snapshot.takenAt = Clock::nowLocal();
    return snapshot;
}

QCoro::Task<> readBack(VeltoChat& chat, QString key, std::optional<QDateTime> since) {
    for (;;) {
        // Looked up anew each round, because the conversation may have changed while the load was
        // suspended.
        const Conversation* conversation = chat.conversation(key);
        // Takes the first line as the oldest. Without a cutoff this never ends the loop, which
        // then runs until a load reports nothing more.
        if (since && conversation && !conversation->lines().empty() && conversation->lines()[0].at.toLocal() < *since)
            co_return;
        auto loading = chat.history().loadEarlier(key, 200);
        if (!co_await loading) co_return;
    }
}

std::optional<QDateTime> sinceDays(qint64 days) {
    if (days < 1) return std::nullopt;
    // Counts back whole 24-hour spans from this moment, not from midnight. The product is 64-bit:
    // the largest, 36,500 days, is 3,153,600,000 seconds, too many for a 32-bit int.
    return Clock::nowLocal().addSecs(-std::min(days, ConversationSnapshots::mostDays) * 24 * 3600);
}

std::optional<qint64> shareDaysOf(double answer) {
    if (!std::isfinite(answer)) return std::nullopt;
    // Clamped before the cast, since converting a double outside the integer's range is undefined.
    // Fractions are cut off: 0.5 becomes 1 and 2.9 becomes 2.
    return qint64(std::clamp(answer, 1.0, double(ConversationSnapshots::mostDays)));
}

// The conversation and key are taken by value so that they outlive each suspension; the chat is a
// reference and must stay alive until the task ends.
QCoro::Task<bool> sendSnapshot(VeltoChat& chat, Conversation conversation, QString chatKey, qint64 days, qint64 fromServerId) {
    const std::optional<QDateTime> since = sinceDays(days);
    auto reading = readBack(chat, conversation.key(), since);
    co_await reading;
    // Fetched again after the wait so that the lines just loaded are included. The copy passed in
    // serves only when the chat no longer has that conversation.
    const Conversation* now = chat.conversation(conversation.key());
    const ConversationSnapshot snapshot = snapshotOf(chat, now ? *now : conversation, since, fromServerId);
    FileSendOptions options;
    options.alwaysLock = true;
    auto sending = chat.files().sendAttachment(chatKey, snapshot.encode(), snapshot.fileName(), options);
    const std::optional<ChatLine> sent = co_await sending;
    co_return sent.has_value();
}

QCoro::Task<std::optional<qint64>> askShareDays(const QWidget* context) {
    ShowMenuSheet menu;
    menu.title = QStringLiteral("How many days should they see?");
    const std::vector<std::pair<QString, qint64>> rows{
        {QStringLiteral("The last day"), 1},     {QStringLiteral("The last 7 days"), 7},
        {QStringLiteral("The last 30 days"), 30}, {QStringLiteral("The last 90 days"), 90},
        {QStringLiteral("All of it"), 0},         {QStringLiteral("Another number of days…"), -1},
    };
    for (const auto& [title, value] : rows)
        menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("history"), .title = title, .value = value});
    auto asking = showVeltoMenuSheet<qint64>(context, std::move(menu));
    const std::optional<qint64> chosen = co_await asking;
    // A dismissed menu and the fixed choices, 0 among them, go straight back; only the -1 row goes
    // on to ask for a number.
    if (!chosen || *chosen >= 0) co_return chosen;
    auto number = askNumber(context, 1, QStringLiteral("How many days?"), QStringLiteral("Days"));
    const std::optional<double> days = co_await number;
    if (!days) co_return std::nullopt;
    co_return shareDaysOf(*days);
}

}  // namespace velto
