#include "chat_ui/src/lines/chat_line_model.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/clock.h"
#include "words/src/velto_when.h"

namespace velto {

bool LineRowItem::operator==(const LineRowItem& other) const {
    if (entry.kind != other.entry.kind || entry.first != other.entry.first || entry.day != other.entry.day ||
        albumSize != other.albumSize) {
        return false;
    }
    if (entry.line == other.entry.line) return true;
    return entry.line && other.entry.line && *entry.line == *other.entry.line;
}

QString rowAccessibleText(const RowEntry& row, const Conversation* conversation, const QString& author) {
    switch (row.kind) {
    case RowEntry::Kind::day: return velto_when::chatDay(Timestamp::fromDateTime(row.day.startOfDay()));
    case RowEntry::Kind::earlier: return QStringLiteral("Load earlier messages");
    case RowEntry::Kind::line: break;
    }
    const ChatLine& line = *row.line;
    QString words = line.text.isEmpty() ? VeltoChat::wordsFor(line) : line.text;
    if (line.hidden && !line.fromMe && !line.revealedAt) words = QStringLiteral("Guarantee read. Tap to read.");
    const QString who = line.fromMe ? QStringLiteral("You") : (author.isEmpty() && conversation ? conversation->name() : author);
    return who + QStringLiteral(": ") + words + QStringLiteral(", ") + velto_when::chatWhen(line.at);
}

ChatLineModel::ChatLineModel(VeltoChat& chat, QString key, LineListState& state, QObject* parent)
    : QObject(parent),
      chat_(chat),
      key_(std::move(key)),
      state_(state),
      rows_({
          .key = [](const LineRowItem& item) { return item.entry.key(); },
          .text = [this](const LineRowItem& item) {
              const QString author = item.entry.line && shown_ ? chat_.authorOf(*shown_, *item.entry.line) : QString();
              return rowAccessibleText(item.entry, conversation(), author);
          },
      }) {}

void ChatLineModel::refresh() {
    const Conversation* current = chat_.conversation(key_);
    if (!current) {
        const std::optional<Conversation> old = std::move(shown_);
        shown_.reset();
        arranged_ = {};
        reindex();
        rowIndex_.clear();
        rowsIndexed_ = false;
        rows_.setSnapshot({});
        emit arranged();
        return;
    }
    // The new rows point into this copy, which shares the engine's line blocks.
    Conversation next = *current;
    terms_ = searchTerms(state_.searching, state_.searchText);
    VisibleLines visible = visibleLines(next, Clock::nowUtc(), terms_, state_.threadId, state_.searchView);
    nextExpiry_ = visible.nextExpiry;
    ArrangedRows rows = arrangeRows(next, visible.lines, state_.searching, state_.threadId);
    std::vector<LineRowItem> items;
    items.reserve(rows.rows.size());
    for (const RowEntry& entry : rows.rows) {
        const int albumSize = entry.line ? int(rows.albums.albums.value(entry.line->id).size()) : 0;
        items.push_back(LineRowItem{entry, albumSize});
    }
    // The view lays rows out while they are announced, so the new conversation is in place
    // first; the old rows stay valid while they are compared, as the old copy goes only after.
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    arranged_ = std::move(rows);
    rowIndex_.clear();
    rowsIndexed_ = false;
    rows_.setSnapshot(std::move(items));
    emit arranged();
}

void ChatLineModel::indexLines() const {
    if (!shown_) return;
    const ChatLines& lines = shown_->lines();
    if (lines.size() < indexedLines_) reindex();
    // Lines added at the end since the last look are indexed on; the rest stays.
    for (qsizetype i = indexedLines_; i < lines.size(); ++i) {
        const ChatLine& line = lines[i];
        byId_.insert(line.id, i);
        if (line.serverId >= 1 && !byServerId_.contains(line.serverId)) byServerId_.insert(line.serverId, i);
    }
    indexedLines_ = lines.size();
}

void ChatLineModel::reindex() const {
    indexedLines_ = 0;
    byId_.clear();
    byServerId_.clear();
}

const ChatLine* ChatLineModel::lineAt(qsizetype position, const std::function<bool(const ChatLine&)>& isIt) const {
    if (!shown_ || position < 0 || position >= shown_->lines().size()) return nullptr;
    const ChatLine& line = shown_->lines()[position];
    return isIt(line) ? &line : nullptr;
}

const ChatLine* ChatLineModel::lineById(const QString& lineId) const {
    indexLines();
    const auto isIt = [&](const ChatLine& line) { return line.id == lineId; };
    if (!byId_.contains(lineId)) return nullptr;
    if (const ChatLine* line = lineAt(byId_.value(lineId), isIt)) return line;
    // Lines came in between since the index was made.
    reindex();
    indexLines();
    return lineAt(byId_.value(lineId, -1), isIt);
}

const ChatLine* ChatLineModel::original(const ChatReply& reply) const {
    if (!reply.lineId.isEmpty()) {
        if (const ChatLine* line = lineById(reply.lineId)) return line;
    }
    if (reply.serverId < 1) return nullptr;
    indexLines();
    const auto isIt = [&](const ChatLine& line) { return line.serverId == reply.serverId; };
    if (!byServerId_.contains(reply.serverId)) return nullptr;
    if (const ChatLine* line = lineAt(byServerId_.value(reply.serverId), isIt)) return line;
    reindex();
    indexLines();
    return lineAt(byServerId_.value(reply.serverId, -1), isIt);
}

int ChatLineModel::rowOfLine(const QString& lineId) const {
    if (!rowsIndexed_) {
        rowsIndexed_ = true;
        for (int row = 0; row < rows_.rowCount(); ++row) {
            if (const ChatLine* line = rows_.at(row).entry.line) rowIndex_.insert(line->id, row);
        }
    }
    return rowIndex_.value(arranged_.albums.shownIn(lineId), -1);
}

}  // namespace velto
