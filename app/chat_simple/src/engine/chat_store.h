#pragma once
// The chat store file, velto_chat.json: a small head of engine fields followed by every
// conversation. The chat engine hands it the head and its conversations; where each
// conversation's text sits in the file is kept per conversation object (conversations never
// change in place), so a write encodes only the ones that changed and copies the others from the
// file it replaces; a restored conversation keeps the place it was read from. Only the places are
// held in memory, never the texts. Encoding, writing and reading run on the store's background
// workers (the conversations are encoded and parsed side by side), and so does the bookkeeping
// of thousands of conversations (their places, the read's map of them), so even a store of a
// million lines never stalls the UI loop.
#include "chat_simple/src/engine/conversation_map.h"
#include "chat_simple/src/models/conversation.h"
#include "platform/src/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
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

    // Where a conversation's text sits in the file, and a hash of its bytes: a write copies it
    // from there only while the file still holds those bytes, and encodes it again otherwise.
    struct Stored {
        qint64 at = 0;
        qint64 size = 0;
        size_t hash = 0;
    };

    // The file's size and modification time, as this store last read or wrote it.
    struct Stamp {
        qint64 size = 0;
        qint64 modified = 0;
        bool operator==(const Stamp&) const = default;
    };

    // Where each conversation object's text sits in the file, by the object's identity.
    struct Kept {
        std::weak_ptr<const void> identity;
        Stored stored;
    };
    using Places = std::unordered_map<const void*, Kept>;

    struct Read {
        Json head = Json::object();  // every key but "conversations"
        // In the file's order; a key the file holds twice keeps its first place and its last text.
        ConversationMap conversations;
        // Where those of them that the next write may copy sit (a long one is left out, so that
        // its next write cuts it); they count once given to keepPlaces().
        Places places;
        std::optional<Stamp> stamp;
    };

    struct Written {
        std::vector<Stored> places;
        std::optional<Stamp> stamp;
    };

    // A stretch [from, to) of a JSON text that a read passes over.
    struct Gap {
        qsizetype from = 0;
        qsizetype to = 0;
        bool operator==(const Gap&) const = default;
    };

    explicit ChatStore(QString path);
    const QString& path() const { return path_; }

    // Writes the head (an object, written in its key order) and the conversations, in order,
    // through "<path>.tmp" and a rename. Throws when even the direct write failed.
    QCoro::Task<> write(Json head, std::vector<Conversation> conversations);
    // The file's head and conversations; none when there is no file. Throws for a file that is
    // not a JSON object or has a "conversations" member that is not a list.
    QCoro::Task<std::optional<Read>> read();
    // Remembers where restored conversations' texts sit so the next write reuses them.
    void keepPlaces(Places places);
    // Forgets every kept place.
    void forget() {
        places_.clear();
        stamp_.reset();
    }
    // Deletes the file; false when it was there and could not be removed.
    bool remove();

    // The stored text of one conversation, cut to its last lines when it is long.
    static QByteArray encode(const Conversation& conversation);
    static size_t hashOf(QByteArrayView text);
    // Run on the workers. A write takes each conversation from `texts`, or from its place in the
    // file being replaced, or encodes it (`texts` gains those it encoded), and gives the places
    // of all of them in the new file. The kept places are checked against their hashes unless
    // the file still has the stamp `trusted`.
    static Written writeFile(const QString& path, const Json& head, const std::vector<Conversation>& conversations,
                             std::vector<QByteArray>& texts, const std::vector<std::optional<Stored>>& kept,
                             std::optional<Stamp> trusted = std::nullopt);
    static std::optional<Stamp> stampOf(const QString& path);

    static std::optional<Read> readFile(const QString& path);
    // The far ends of the strings of the JSON value `text` that are much longer than `longest`
    // bytes: the text without them reads through chatjson::parseTextInOnePass with that longest
    // string as the whole text does, where it reads the whole text at all. When `text` is a
    // conversation, its lines' texts keep only what their bound can reach, so those read the same
    // once held to it.
    static std::vector<Gap> gapsOf(QByteArrayView text, size_t longest);

private:
    QString path_;
    // Away with the workers while a write runs, which gives back the places in the new file.
    Places places_;
    std::optional<Stamp> stamp_;
    // Expires with the store: a write whose worker ends after the store is gone stops there.
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace velto
