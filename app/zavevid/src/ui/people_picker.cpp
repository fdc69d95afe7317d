/*
 * Keeps the selection as a set of row keys and turns the rows, the search text and the initial
 * ticks into the order the list shows. index() must follow a change to the rows, because matches()
 * reads its texts by row position and circles find their members through its id map. Toggles,
 * additions and edits to the search text end in updated(), after which a list can ask shown()
 * again.
 */
#include "zavevid/src/ui/people_picker.h"

#include "toolkit/src/text_controller.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

std::optional<QString> PickRow::line() const {
    if (subtitle) return subtitle;
    if (!isCircle()) return std::nullopt;
    return QStringLiteral("Circle · picks each of its ") + QString::number(members.size()) +
           (members.size() == 1 ? QStringLiteral(" person") : QStringLiteral(" people"));
}

PickRow PickRow::person(qint64 userId, std::optional<QString> name, std::optional<QString> pin,
                        std::optional<QString> subtitle, QVariant value) {
    PickRow row;
    row.key = personKey(userId);
    row.name = name ? *name : VeltoZavevid::instance().labelOf(userId);
    row.userId = userId;
    // The pin stands in as second text when no subtitle is given, so it is copied here before the
    // next line moves it away.
    row.subtitle = subtitle ? subtitle : pin;
    row.pin = std::move(pin);
    row.value = std::move(value);
    return row;
}

PeoplePicker::PeoplePicker(QList<PickRow> rows, QSet<QString> initial, bool single, QObject* parent)
    : QObject(parent), rows_(std::move(rows)), initial_(initial), ticked_(std::move(initial)), single_(single),
      search_(new TextController({}, this)) {
    index();
    connect(search_, &TextController::changed, this, &PeoplePicker::updated);
}

void PeoplePicker::index() {
    haystacks_.clear();
    haystacks_.reserve(size_t(rows_.size()));
    personKeys_.clear();
    for (const PickRow& row : rows_) {
        haystacks_.push_back(row.name.toLower() + QLatin1Char('\n') + row.pin.value_or(QString()).toLower());
        // If two rows are for the same person, the first one's key stands for them in circles.
        if (row.isPerson() && !personKeys_.contains(row.userId)) personKeys_.insert(row.userId, row.key);
    }
}

// The words are one string: the name or the pin must hold it whole. The line break between
// them keeps a match from running across the two.
bool PeoplePicker::matches(int row, const QString& words) const {
    return words.isEmpty() || haystacks_[size_t(row)].contains(words);
}

std::vector<int> PeoplePicker::shown() const {
    const QString words = search_->text().trimmed().toLower();
    std::vector<int> top, circles, first, rest;
    for (int i = 0; i < rows_.size(); ++i) {
        if (!matches(i, words)) continue;
        const PickRow& row = rows_[i];
        if (row.top) top.push_back(i);
        else if (row.isCircle()) {
            if (!single_) circles.push_back(i);
        } else if (initial_.contains(row.key)) first.push_back(i);
        else rest.push_back(i);
    }
    // With row 0 pinned, 1 and 3 people and 2 a circle, the result is 0, -1, 2, -1, 1, 3: a
    // separator goes in only where something follows.
    std::vector<int> shown = top;
    if (!top.empty() && (!circles.empty() || !first.empty() || !rest.empty())) shown.push_back(kSeparator);
    shown.insert(shown.end(), circles.begin(), circles.end());
    if (!circles.empty() && (!first.empty() || !rest.empty())) shown.push_back(kSeparator);
    shown.insert(shown.end(), first.begin(), first.end());
    shown.insert(shown.end(), rest.begin(), rest.end());
    return shown;
}

QStringList PeoplePicker::memberKeys(const PickRow& circle) const {
    QStringList keys;
    for (qint64 member : circle.members) {
        const auto found = personKeys_.constFind(member);
        if (found != personKeys_.constEnd() && !keys.contains(*found)) keys.append(*found);
    }
    return keys;
}

std::optional<bool> PeoplePicker::ticked(const PickRow& row) const {
    if (!row.isCircle()) return ticked_.contains(row.key);
    const QStringList keys = memberKeys(row);
    int on = 0;
    for (const QString& key : keys) on += ticked_.contains(key);
    // Zero is tested first so that a circle with no listed members reads as unticked, not as fully
    // ticked (0 of 0).
    if (on == 0) return false;
    if (on == keys.size()) return true;
    return std::nullopt;
}

void PeoplePicker::toggle(const PickRow& row) {
    if (row.isCircle()) {
        // Decided once, before the loop changes ticks. With 1 of 3 members ticked, the toggle
        // ticks all 3; the next one clears them.
        const bool allOn = ticked(row) == std::optional<bool>(true);
        for (const QString& key : memberKeys(row)) {
            if (allOn) ticked_.remove(key);
            else ticked_.insert(key);
        }
    } else if (!ticked_.remove(row.key)) {
        ticked_.insert(row.key);
    }
    emit updated();
}

void PeoplePicker::toggleOptions(const PickRow& row) {
    if (!openOptions_.remove(row.key)) openOptions_.insert(row.key);
    emit updated();
}

void PeoplePicker::add(PickRow row) {
    rows_.removeIf([&](const PickRow& held) { return held.key == row.key; });
    ticked_.insert(row.key);
    rows_.prepend(std::move(row));
    // setText can reach listeners through updated(), so the index has to match the new row order
    // first.
    index();
    search_->setText(QString());
    emit updated();
}

QList<PickRow> PeoplePicker::picked() const {
    QList<PickRow> picked;
    for (const PickRow& row : rows_) {
        if (ticked_.contains(row.key)) picked.append(row);
    }
    return picked;
}

bool PeoplePicker::changed() const {
    // Once the sizes are equal, one missing key proves a change: {a, b} against {a, c} differs at
    // b.
    if (ticked_.size() != initial_.size()) return true;
    for (const QString& key : initial_) {
        if (!ticked_.contains(key)) return true;
    }
    return false;
}

bool PeoplePicker::canFinish() const {
    // With initial {a} being edited, unticking a is a change, so finishing with nobody ticked is
    // allowed.
    return initial_.isEmpty() || takesInitial_ ? !ticked_.isEmpty() : changed();
}

}  // namespace velto
