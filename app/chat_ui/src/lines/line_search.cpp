#include "chat_ui/src/lines/line_search.h"

#include <algorithm>

namespace velto {

using namespace line_reach;

namespace {

// The searches kept, so a key taken back finds what its word found before.
constexpr size_t keptSearches = 12;
// What the search knows of a candidate.
constexpr quint8 unread = 0;
constexpr quint8 shownMark = 1;
constexpr quint8 hiddenMark = 2;

}  // namespace

void LineSearch::useCandidates(const Conversation& next, Timestamp now, const std::optional<QString>& threadId) {
    const ChatLines& lines = next.lines();
    const bool sameShowing = candidates_ && candidates_->threadId == threadId &&
                             candidates_->threads == next.fields().threads &&
                             (!candidates_->shown.nextExpiry || now < *candidates_->shown.nextExpiry);
    const qsizetype shared = sameShowing ? candidates_->storage.sharedPrefix(lines) : 0;
    if (sameShowing && shared == lines.size() && candidates_->storage.size() == lines.size()) return;
    auto made = std::make_shared<Candidates>();
    made->storage = lines;
    made->threadId = threadId;
    made->threads = next.fields().threads;
    size_t kept = 0;
    if (shared > 0) {
        // The lines both copies share stay candidates, and what the searches found in them stays
        // found; only the lines after them are read again. The next expiry and albums of the
        // lines that went may still count: the list is then drawn again once more than needed.
        const VisibleLines& old = candidates_->shown;
        kept = size_t(std::lower_bound(old.positions.begin(), old.positions.end(), shared) - old.positions.begin());
        made->shown.lines.assign(old.lines.begin(), old.lines.begin() + qsizetype(kept));
        made->shown.positions.assign(old.positions.begin(), old.positions.begin() + qsizetype(kept));
        made->shown.nextExpiry = old.nextExpiry;
        made->shown.addsToAlbums = old.addsToAlbums;
    }
    addShownLines(made->shown, next, shared, now, threadId);
    candidates_ = std::move(made);
    pass_.reset();
    // Lines shown around a match may be any of the new ones.
    std::erase_if(passes_, [&](const std::shared_ptr<SearchPass>& pass) { return pass->context || kept == 0; });
    for (const std::shared_ptr<SearchPass>& pass : passes_) {
        pass->found.resize(kept);
        pass->found.resize(candidates_->shown.lines.size(), unread);
    }
}

std::shared_ptr<LineSearch::SearchPass> LineSearch::passOf(const QStringList& terms, bool context) {
    const auto kept = std::find_if(passes_.begin(), passes_.end(), [&](const std::shared_ptr<SearchPass>& pass) {
        return pass->terms == terms && pass->context == context;
    });
    if (kept != passes_.end()) {
        // The latest searches are kept longest.
        std::rotate(kept, kept + 1, passes_.end());
        return passes_.back();
    }
    auto made = std::make_shared<SearchPass>();
    made->terms = terms;
    made->context = context;
    const VisibleLines& shown = candidates_->shown;
    if (context) {
        // Each match with up to two lines on either side: a line is read as the others are, by
        // the matches near it, which the search of the words alone reads and keeps.
        made->matchesOnly = passOf(terms, false);
        made->found.assign(shown.lines.size(), unread);
    } else {
        // A line the words of an earlier search ruled out, which every match of these words
        // matches too, is ruled out here as well.
        const auto wider = std::find_if(passes_.rbegin(), passes_.rend(), [&](const std::shared_ptr<SearchPass>& pass) {
            return !pass->context && searchNarrows(pass->terms, terms);
        });
        if (wider != passes_.rend()) {
            made->found.resize((*wider)->found.size());
            std::transform((*wider)->found.begin(), (*wider)->found.end(), made->found.begin(),
                           [](quint8 found) { return found == hiddenMark ? hiddenMark : unread; });
        } else {
            made->found.assign(shown.lines.size(), unread);
        }
    }
    if (passes_.size() >= keptSearches) passes_.erase(passes_.begin());
    passes_.push_back(made);
    return made;
}

void LineSearch::start(const QStringList& terms, SearchView view) {
    if (terms.isEmpty() || view == SearchView::highlight) {
        pass_.reset();
        return;
    }
    pass_ = passOf(terms, view == SearchView::context);
}

bool LineSearch::shows(qsizetype candidate, Budget& budget) {
    if (!pass_) {
        --budget.left;
        return true;
    }
    if (!pass_->context) return matches(*pass_, candidate, budget);
    quint8& found = pass_->found[size_t(candidate)];
    if (found == unread) {
        const qsizetype to = std::min(qsizetype(pass_->found.size()) - 1, candidate + 2);
        bool near = false;
        for (qsizetype i = std::max<qsizetype>(0, candidate - 2); i <= to && !near; ++i) near = matches(*pass_->matchesOnly, i, budget);
        found = near ? shownMark : hiddenMark;
    } else {
        --budget.left;
    }
    return found == shownMark;
}

bool LineSearch::matches(SearchPass& pass, qsizetype candidate, Budget& budget) {
    quint8& found = pass.found[size_t(candidate)];
    if (found == unread) {
        budget.left -= readCost;
        found = matchesTerms(*candidates_->shown.lines[size_t(candidate)], pass.terms) ? shownMark : hiddenMark;
    } else {
        --budget.left;
    }
    return found == shownMark;
}

qsizetype LineSearch::newestOf(const Unarranged& lines) const {
    if (!lines.newer.positions.empty()) return lines.newer.positions.back();
    if (lines.pending()) return candidates_->shown.positions[size_t(lines.pendingTo - 1)];
    return lines.older.positions.empty() ? -1 : lines.older.positions.back();
}

qsizetype LineSearch::oldestOf(const Unarranged& lines) const {
    if (!lines.older.positions.empty()) return lines.older.positions.front();
    if (lines.pending()) return candidates_->shown.positions[size_t(lines.pendingFrom)];
    return lines.newer.positions.empty() ? -1 : lines.newer.positions.front();
}

void LineSearch::readNewerEnd(Unarranged& lines, qsizetype wanted, Budget& budget, qsizetype downTo) {
    if (!lines.pending()) return;
    const VisibleLines& all = candidates_->shown;
    std::vector<const ChatLine*> found;
    std::vector<qsizetype> positions;
    qsizetype known = qsizetype(lines.newer.lines.size());
    const ChatLine* oldest = known > 0 ? lines.newer.lines.front() : nullptr;
    while (lines.pending() && lines.pendingTo > downTo && budget.left > 0 &&
           !(known >= wanted && oldest && endsStretch(*oldest))) {
        const qsizetype i = --lines.pendingTo;
        if (!shows(i, budget)) continue;
        oldest = all.lines[size_t(i)];
        found.push_back(oldest);
        positions.push_back(all.positions[size_t(i)]);
        ++known;
    }
    lines.newer.lines.insert(lines.newer.lines.begin(), found.rbegin(), found.rend());
    lines.newer.positions.insert(lines.newer.positions.begin(), positions.rbegin(), positions.rend());
    if (!lines.pending()) joinKnown(lines.older, lines.newer);
}

void LineSearch::readOlderEnd(Unarranged& lines, qsizetype wanted, Budget& budget) {
    if (!lines.pending()) return;
    const VisibleLines& all = candidates_->shown;
    VisibleLines& known = lines.older;
    while (lines.pending() && budget.left > 0 &&
           !(qsizetype(known.lines.size()) >= wanted && endsStretch(*known.lines.back()))) {
        const qsizetype i = lines.pendingFrom++;
        if (!shows(i, budget)) continue;
        known.lines.push_back(all.lines[size_t(i)]);
        known.positions.push_back(all.positions[size_t(i)]);
    }
    if (!lines.pending()) joinKnown(lines.older, lines.newer);
}

void LineSearch::readAll(Unarranged& lines) {
    if (!pass_ && lines.pending()) {
        // With no search every candidate is shown: they join the known lines as they stand.
        const VisibleLines& all = candidates_->shown;
        const auto from = qsizetype(lines.pendingFrom);
        const auto to = qsizetype(lines.pendingTo);
        lines.older.lines.insert(lines.older.lines.end(), all.lines.begin() + from, all.lines.begin() + to);
        lines.older.positions.insert(lines.older.positions.end(), all.positions.begin() + from, all.positions.begin() + to);
        lines.pendingFrom = lines.pendingTo;
        joinKnown(lines.older, lines.newer);
        return;
    }
    Budget unlimited = Budget::unlimited();
    readOlderEnd(lines, everyLine, unlimited);
}

bool LineSearch::farIntoUnread(const Unarranged& lines, qsizetype position) const {
    if (!lines.pending()) return false;
    const std::vector<qsizetype>& places = candidates_->shown.positions;
    const auto candidateAt = [&](qsizetype at) { return std::lower_bound(places.begin(), places.end(), at) - places.begin(); };
    return candidateAt(newestOf(lines)) - candidateAt(position) > farJump;
}

}  // namespace velto
