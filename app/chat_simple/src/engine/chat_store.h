#pragma once
// The chat store file, velto_chat.json: a small head of engine fields followed by every
// conversation. The chat engine hands it the head and its conversations; where each
// conversation's text sits in the file is kept per conversation object (conversations never
// change in place), so a write encodes only the ones that changed and copies the others from the
// file it replaces; a restored conversation keeps the place it was read from. Only the places are
// held in memory, never the texts. Encoding, writing and reading run on the store's background
// workers (the conversations are encoded and parsed side by side), so even a store of a million
// lines never stalls the UI loop.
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

    struct Read {
        Json head = Json::object();  // every key but "conversations"
        std::vector<std::pair<Conversation, Stored>> conversations;
        std::optional<Stamp> stamp;
    };

    struct Written {
        std::vector<Stored> places;
        std::optional<Stamp> stamp;
    };

    explicit ChatStore(QString path);
    const QString& path() const { return path_; }

    // Writes the head (an object, written in its key order) and the conversations, in order,
    // through "<path>.tmp" and a rename. Throws when even the direct write failed.
    QCoro::Task<> write(Json head, std::vector<Conversation> conversations);
    // The file's head and conversations; none when there is no file. Throws for a file that is
    // not a JSON object or has a "conversations" member that is not a list.
    QCoro::Task<std::optional<Read>> read();
    // Remembers where a restored conversation's text sits so the next write reuses it.
    void seed(const Conversation& conversation, Stored stored);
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

    // Runs `work(i)` for every i below `count` on the store's workers and the calling thread, and
    // gives the results once each item has run to its end once. Each thread takes one item at a
    // time. On a busy machine a worker at the idle policy can be kept off its core for a long
    // while in the middle of an item, so once no item is left to take, the threads that are free
    // run again the items still under way, and the first result of each is kept. `work` must
    // hold whatever it reads: a late run on a held-off worker can end after this has returned,
    // and its result is then dropped. The first exception thrown is thrown again here.
    template <typename Result>
    static std::vector<Result> sideBySide(size_t count, std::function<Result(size_t)> work) {
        auto results = std::make_shared<std::vector<Result>>(count);
        runSideBySide(count, [results, work = std::move(work)](size_t i) -> std::function<void()> {
            auto made = std::make_shared<Result>(work(i));
            return [results, made, i] { (*results)[i] = std::move(*made); };
        });
        return std::move(*results);
    }
    static std::optional<Read> readFile(const QString& path);

private:
    // `work` gives what keeps an item's result; it is called for the first result of each item.
    static void runSideBySide(size_t count, std::function<std::function<void()>(size_t)> work);

    struct Kept {
        std::weak_ptr<const void> identity;
        Stored stored;
    };
    std::optional<Stored> keptPlace(const Conversation& conversation) const;

    QString path_;
    std::unordered_map<const void*, Kept> places_;
    std::optional<Stamp> stamp_;
    // Expires with the store: a write whose worker ends after the store is gone stops there.
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace velto
