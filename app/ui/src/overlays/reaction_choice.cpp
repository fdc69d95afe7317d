/*
 * Keeps two lists side by side: chosen_ holds the order and times_ the counts, matched by the
 * emoji's string. An emoji without an entry in times_ counts as 1, and result() joins the two in
 * chosen order.
 */
#include "ui/src/overlays/reaction_choice.h"
#include "ui/src/text/graphemes.h"
#include "words/src/velto_emoji.h"
#include <algorithm>

namespace velto {

// Start entries are taken as they come: 25 of them would all stay chosen, and pick() would then
// refuse more.
ReactionChoice::ReactionChoice(const ReactionCounts& start) : times_(start.entries) {
    for (const auto& [emoji, count] : start.entries) chosen_.append(emoji);
}

int ReactionChoice::countOf(const QString& emoji) const {
    auto it = std::find_if(times_.begin(), times_.end(), [&](const auto& e) { return e.first == emoji; });
    return it == times_.end() ? 1 : it->second;
}

void ReactionChoice::pick(const QString& emoji) {
    if (isChosen(emoji) || chosen_.size() >= maxChosen) return;
    chosen_.append(emoji);
    // An old count may remain, since plus() also writes one for an emoji that isn't chosen; it
    // goes, so the pick starts at 1.
    times_.erase(std::remove_if(times_.begin(), times_.end(), [&](const auto& e) { return e.first == emoji; }),
                 times_.end());
    times_.push_back({emoji, 1});
}

void ReactionChoice::plus(const QString& emoji) {
    const int next = std::clamp(countOf(emoji) + 1, 1, maxCount);
    auto it = std::find_if(times_.begin(), times_.end(), [&](const auto& e) { return e.first == emoji; });
    if (it == times_.end()) times_.push_back({emoji, next});
    else it->second = next;
}

void ReactionChoice::minus(const QString& emoji) {
    auto it = std::find_if(times_.begin(), times_.end(), [&](const auto& e) { return e.first == emoji; });
    if (countOf(emoji) >= 2) {
        // A count of 2 or more can only come from an entry, so the iterator is valid here.
        it->second -= 1;
        return;
    }
    chosen_.removeAll(emoji);
    if (it != times_.end()) times_.erase(it);
}

bool ReactionChoice::addTyped(const QString& typed) {
    const QString coloured = VeltoEmoji::colour(typed.trimmed());
    if (coloured.isEmpty()) return false;
    for (const QString& character : graphemes::split(coloured)) {
        if (character.trimmed().isEmpty() || isChosen(character)) continue;
        pick(character);
    }
    // True even when the characters were chosen already or the limit kept them out.
    return true;
}

ReactionCounts ReactionChoice::result() const {
    ReactionCounts out;
    for (const QString& emoji : chosen_) out.entries.push_back({emoji, countOf(emoji)});
    return out;
}

}  // namespace velto
