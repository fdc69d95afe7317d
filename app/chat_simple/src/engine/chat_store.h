#pragma once
// The chat store file, velto_chat.json: a small head of engine fields followed by every
// conversation. The chat engine hands it the head and its conversations; the text of each
// conversation is kept per conversation object (conversations never change in place), so a
// write encodes only the ones that changed; a restored conversation keeps the text it was read
// from. Encoding, writing and reading run on background workers (the conversations are encoded
// and parsed side by side), so even a store of a million lines never stalls the UI loop.
#include "chat_simple/src/models/conversation.h"
#include "platform/src/json.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velto {

class ChatStore {
public:
    // Longer conversations (other than the local-only ones) are stored with their last lines only.
    static constexpr qsizetype keptLines = 500;

    struct Read {
        Json head = Json::object();  // every key but "conversations"
        std::vector<std::pair<Conversation, QByteArray>> conversations;
    };

    explicit ChatStore(QString path);
    const QString& path() const { return path_; }

    // Writes the head (an object, written in its key order) and the conversations, in order,
    // through "<path>.tmp" and a rename. Throws when even the direct write failed.
    QCoro::Task<> write(Json head, std::vector<Conversation> conversations);
    // The file's head and conversations; none when there is no file. Throws for a file that is
    // not a JSON object or has a "conversations" member that is not a list.
    QCoro::Task<std::optional<Read>> read();
    // Remembers the text of a restored conversation so the next write reuses it.
    void seed(const Conversation& conversation, QByteArray text);
    // Forgets every kept text.
    void forget() { texts_.clear(); }
    // Deletes the file; false when it was there and could not be removed.
    bool remove();

    // The stored text of one conversation, cut to its last lines when it is long.
    static QByteArray encode(const Conversation& conversation);
    // Runs on the worker.
    static void writeFile(const QString& path, const Json& head, const std::vector<QByteArray>& conversations);
    static std::optional<Read> readFile(const QString& path);

private:
    struct Kept {
        std::weak_ptr<const void> identity;
        QByteArray text;
    };
    const QByteArray* keptText(const Conversation& conversation) const;

    QString path_;
    std::unordered_map<const void*, Kept> texts_;
    // Expires with the store: a write whose worker ends after the store is gone stops there.
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace velto
