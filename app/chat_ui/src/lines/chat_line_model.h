#pragma once
// The rows of one open conversation as an item model: the engine's conversation, filtered by
// the page's search and thread, arranged into day rows, runs and albums. Each change of the
// chat is compared with the rows shown and announced row by row, so an arriving line is one
// inserted row and the view keeps its place.
#include "chat_ui/src/lines/line_arrangement.h"
#include "toolkit/src/snapshot_model.h"

#include <QObject>
#include <memory>
#include <optional>

namespace velto {

class VeltoChat;

// One row as the model holds it: the entry, and what else its drawing depends on.
struct LineRowItem {
    RowEntry entry;
    int albumSize = 0;

    bool operator==(const LineRowItem& other) const;
};

class ChatLineModel : public QObject {
    Q_OBJECT
public:
    ChatLineModel(VeltoChat& chat, QString key, LineListState& state, QObject* parent = nullptr);

    QAbstractItemModel* model() { return &rows_; }
    int rowCount() const { return rows_.rowCount(); }
    const RowEntry& row(int index) const { return rows_.at(index).entry; }
    // The conversation the rows were built from; none while the engine has no such chat.
    const Conversation* conversation() const { return shown_ ? &*shown_ : nullptr; }
    const ChatAlbums& albums() const { return arranged_.albums; }
    const QString& key() const { return key_; }
    // Any line of the conversation, shown or not.
    const ChatLine* lineById(const QString& lineId) const;
    // The line a reply quotes, when it is still on this device.
    const ChatLine* original(const ChatReply& reply) const;
    // The row of a shown line (albums: its head), or -1.
    int rowOfLine(const QString& lineId) const;
    // The earliest future expiry among the lines, for the list's next redraw.
    std::optional<Timestamp> nextExpiry() const { return nextExpiry_; }
    QStringList terms() const { return terms_; }

    // Reads the conversation again and announces what changed; the list calls it on every
    // change of the chat or of the page state.
    void refresh();

signals:
    void arranged();

private:
    void indexLines() const;

    VeltoChat& chat_;
    QString key_;
    LineListState& state_;
    std::optional<Conversation> shown_;
    ArrangedRows arranged_;
    QStringList terms_;
    std::optional<Timestamp> nextExpiry_;
    SnapshotModel<LineRowItem> rows_;
    // Where each line sits in the conversation, by id and by server id. Built on first use and
    // kept across changes: a position is checked when it is read, and a stale one (lines came
    // in between) builds the index again.
    const ChatLine* lineAt(qsizetype position, const std::function<bool(const ChatLine&)>& isIt) const;
    void reindex() const;
    mutable QHash<QString, qsizetype> byId_;
    mutable QHash<qint64, qsizetype> byServerId_;
    mutable qsizetype indexedLines_ = 0;
    // Line id → its row, built on first use after each change (jumping and pictures ask).
    mutable QHash<QString, int> rowIndex_;
    mutable bool rowsIndexed_ = false;
};

// The text a screen reader reads for a row.
QString rowAccessibleText(const RowEntry& row, const Conversation* conversation, const QString& author);

}  // namespace velto
