#pragma once
// The search of an open chat, read lazily: the lines shown before any search are its
// candidates, and a key reads only as many of them as the rows about to be seen need, the rest
// waiting among the unarranged lines until the view nears them or the loop is idle. What each
// word found is kept, so a longer word reads only the lines the shorter one found, and a key
// taken back goes on with what its word found before. The line model reads through it.
#include "chat_ui/src/lines/line_stretches.h"

#include <memory>
#include <optional>
#include <vector>

namespace velto {

class LineSearch {
public:
    // Takes the lines of `next` shown before any search as the candidates, keeping what was
    // found in the lines it shares with the candidates before.
    void useCandidates(const Conversation& next, Timestamp now, const std::optional<QString>& threadId);
    // Starts (or goes on with) the search of `terms`; none when every candidate is shown.
    void start(const QStringList& terms, SearchView view);
    // Whether a search is on: until it read every line, the candidates are not all known.
    bool reading() const { return bool(pass_); }
    const VisibleLines& candidates() const { return candidates_->shown; }

    // Whether the candidate is shown under the search, reading it when it was not read yet.
    bool shows(qsizetype candidate, Budget& budget);
    // Reads pending lines from the newer (older) end until `wanted` known lines lie at that end,
    // the last of them without a file so a stretch may end there, or the budget runs out; from
    // the newer end no further down than the candidate `downTo`.
    void readNewerEnd(Unarranged& lines, qsizetype wanted, Budget& budget, qsizetype downTo = 0);
    void readOlderEnd(Unarranged& lines, qsizetype wanted, Budget& budget);
    // Reads every pending line.
    void readAll(Unarranged& lines);
    // The places in the conversation of the newest and oldest lines of `lines`, or -1.
    qsizetype newestOf(const Unarranged& lines) const;
    qsizetype oldestOf(const Unarranged& lines) const;
    // Whether a jump to the line would land far inside lines not taken in yet, where reading
    // only around it spares copying every line on the way.
    bool farIntoUnread(const Unarranged& lines, qsizetype position) const;

private:
    // The lines shown before any search, which the search reads: kept while the chat's lines,
    // its thread and what has expired stay the same. The pointers point into `storage`.
    struct Candidates {
        ChatLines storage;
        std::optional<QString> threadId;
        QList<ChatThread> threads;
        VisibleLines shown;
    };
    // What one search found, by candidate. One that shows the lines around each match reads the
    // matches through the search of its words alone, `matchesOnly`.
    struct SearchPass {
        QStringList terms;
        bool context = false;
        std::vector<quint8> found;
        std::shared_ptr<SearchPass> matchesOnly;
    };
    std::shared_ptr<SearchPass> passOf(const QStringList& terms, bool context);
    // Whether the candidate holds the words of `pass`, reading it when it was not read yet.
    bool matches(SearchPass& pass, qsizetype candidate, Budget& budget);

    std::shared_ptr<const Candidates> candidates_;
    // The searches read over these candidates, the latest last; the current one, or none when
    // every candidate is shown.
    std::vector<std::shared_ptr<SearchPass>> passes_;
    std::shared_ptr<SearchPass> pass_;
};

}  // namespace velto
