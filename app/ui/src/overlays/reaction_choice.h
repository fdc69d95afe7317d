#pragma once
// What the reaction picker has chosen so far: emojis in the order they were chosen, each with a
// count (the same emoji can be given more than once), held to the picker's limits.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace velto {

// Emoji to count, in insertion order.
struct ReactionCounts {
    std::vector<std::pair<QString, int>> entries;
    bool operator==(const ReactionCounts&) const = default;
};

class ReactionChoice {
public:
    static constexpr int maxCount = 999999;
    // The most emojis that tapping or typing can choose.
    static constexpr int maxChosen = 20;

    explicit ReactionChoice(const ReactionCounts& start = {});

    const QStringList& chosen() const { return chosen_; }
    bool isChosen(const QString& emoji) const { return chosen_.contains(emoji); }
    int countOf(const QString& emoji) const;

    // Chooses the emoji with a count of 1; an emoji already chosen, or a 21st, changes nothing.
    void pick(const QString& emoji);
    void plus(const QString& emoji);
    // One fewer; at 1 the emoji is taken off.
    void minus(const QString& emoji);
    // Chooses every user-perceived character of the typed text (with emoji presentation) as
    // pick does; false when the text gives nothing to choose from, so the field keeps it.
    bool addTyped(const QString& typed);
    ReactionCounts result() const;

private:
    QStringList chosen_;
    std::vector<std::pair<QString, int>> times_;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::ReactionCounts)
