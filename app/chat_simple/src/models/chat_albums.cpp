/*
 * Sorts conversation lines into albums in three passes. The first indexes lines with an attachment
 * by their server id, the second hangs each line whose addTo names a fitting base line on that
 * base, and the third gathers neighbouring media lines into runs. The order matters, because the
 * run pass leaves out lines the second pass has placed. The builder keeps pointers into the given
 * lines while it works, but the albums it returns hold copies.
 */
#include "chat_simple/src/models/chat_albums.h"

#include "chat_simple/src/models/chat_lines.h"

#include <cstdlib>

namespace velto {

namespace {

constexpr qint64 runGapMicros = 60 * 1000000LL;

template <typename Lines>
class AlbumBuilder {
public:
    explicit AlbumBuilder(const Lines& lines) : lines_(lines) {}

    ChatAlbums build() {
        QHash<qint64, const ChatLine*> byServerId;
        for (const ChatLine& line : lines_) {
            // An id of 0 stays out, since addTo uses 0 for "not added". If two lines share an id,
            // the later one is kept.
            if (line.attachment && line.serverId != 0) byServerId.insert(line.serverId, &line);
        }
        for (const ChatLine& line : lines_) addToBase(line, byServerId);
        for (const ChatLine& line : lines_) walkRun(line);
        // A run that reaches the last line has nothing after it to close it.
        closeRun();
        return std::move(result_);
    }

private:
    void addToBase(const ChatLine& line, const QHash<qint64, const ChatLine*>& byServerId) {
        if (!line.attachment || line.extras().addTo == 0) return;
        const ChatLine* base = byServerId.value(line.extras().addTo);
        // A base that is itself added to another line is refused, so albums never chain and headOf
        // leads to the head in one step.
        if (!base || base == &line || base->extras().addTo != 0) return;
        if (base->fromMe != line.fromMe || base->fromUserId != line.fromUserId) return;
        auto album = result_.albums.find(base->id);
        // The album is made when the first line joins, with the base as its head.
        if (album == result_.albums.end()) album = result_.albums.insert(base->id, {*base});
        album->push_back(line);
        result_.headOf.insert(line.id, base->id);
    }

    void walkRun(const ChatLine& line) {
        // A line that cannot group ends the run as well, so a run never reaches across it.
        if (!groupsAsMedia(line) || line.extras().addTo != 0 || result_.headOf.contains(line.id) ||
            result_.albums.contains(line.id)) {
            closeRun();
            return;
        }
        if (!run_.empty()) {
            const ChatLine& last = *run_.back();
            // Text on the last line ends the run, so only an album's final line can carry a
            // caption. The gap is measured from the previous line, not the first: lines at 0, 50
            // and 100 seconds form one run.
            if (last.fromMe != line.fromMe || last.fromUserId != line.fromUserId || !last.text.trimmed().isEmpty() ||
                std::llabs(line.at.micros() - last.at.micros()) > runGapMicros) {
                closeRun();
            }
        }
        run_.push_back(&line);
    }

    void closeRun() {
        // A single line is no album and leaves no trace in the result.
        if (run_.size() >= 2) {
            const QString head = run_.front()->id;
            std::vector<ChatLine> album;
            album.reserve(run_.size());
            for (const ChatLine* line : run_) {
                album.push_back(*line);
                if (line != run_.front()) result_.headOf.insert(line->id, head);
            }
            result_.albums.insert(head, std::move(album));
        }
        run_.clear();
    }

    const Lines& lines_;
    ChatAlbums result_;
    std::vector<const ChatLine*> run_;
};

}  // namespace

bool isAlbumMedia(const ChatLine& line) {
    if (!line.attachment || line.audio || line.location) return false;
    const ChatAttachment& file = *line.attachment;
    if (file.kind != QLatin1String("image") && file.kind != QLatin1String("video")) return false;
    return !file.direct && !file.isVideoMessage() && !file.isCallRecording() && !file.isSelfie();
}

// Runs ask for this; a line placed through addTo needs just an attachment and the sender of its
// base.
bool groupsAsMedia(const ChatLine& line) {
    return isAlbumMedia(line) && !line.replyTo && !line.hidden && !line.notice && !line.ping &&
           line.status != ChatStatus::scheduled && !line.attachment->isReactionPicture();
}

ChatAlbums chatAlbums(const ChatLines& lines) { return AlbumBuilder<ChatLines>(lines).build(); }
ChatAlbums chatAlbums(const std::vector<ChatLine>& lines) { return AlbumBuilder<std::vector<ChatLine>>(lines).build(); }

}  // namespace velto
