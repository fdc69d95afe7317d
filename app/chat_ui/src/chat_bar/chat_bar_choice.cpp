/*
 * Keeps two sets of labels and a table of rows in memory and answers every question from them,
 * with the preferences as their stored form. Only departures from the defaults are needed: a label
 * in neither set follows the rule for its kind, and one without a stored row gets a default row. A
 * change goes to memory first, then to the listeners through changed(), and last to the one
 * preference list it concerns. Changes made to those lists from elsewhere come back through the
 * Preferences signal and cause a full reread.
 */
#include "chat_ui/src/chat_bar/chat_bar_choice.h"

#include "chat_ui/src/extensions/chat_items.h"
#include "platform/src/preferences.h"

#include <algorithm>
#include <utility>

namespace velto {

namespace {

// A list that was never stored and an empty one give the same empty set.
QSet<QString> setOf(const std::optional<QStringList>& labels) {
    if (!labels) return {};
    return QSet<QString>(labels->begin(), labels->end());
}

// A QSet has no fixed order, so sorting makes equal choices give equal stored lists.
QStringList sorted(const QSet<QString>& labels) {
    QStringList list(labels.begin(), labels.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Where an action sits when the member never chose.
int defaultRow(const QString& label) {
    static const QHash<QString, int> rows{
        {QStringLiteral("Camera"), 1},
        {QStringLiteral("Live location"), 2},
        {QStringLiteral("Poke"), 0},
        {QStringLiteral("Ask for a selfie (3-2-1)"), 0},
        {QStringLiteral("Swap selfies now"), 0},
    };
    // Rows run from 0 to 2, so -1 can mean that the label has no fixed row.
    return rows.value(label, -1);
}

// Labels that were renamed, each with the label that replaced it, in the order they are carried over.
const std::vector<std::pair<QString, QString>>& renamedLabels() {
    // The order decides when two old labels lead to the same new one. With "2:Their live location"
    // and "1:Location" stored, the first is carried over, so "Live location" gets row 2 and the 1
    // is dropped.
    static const std::vector<std::pair<QString, QString>> renamed{
        {QStringLiteral("Their live location"), QStringLiteral("Live location")},
        {QStringLiteral("Location"), QStringLiteral("Live location")},
        {QStringLiteral("Selfie countdown request"), QStringLiteral("Ask for a selfie (3-2-1)")},
        {QStringLiteral("Instant selfie request"), QStringLiteral("Swap selfies now")},
        {QStringLiteral("Self Destruct"), QStringLiteral("Disappearing message")},
    };
    return renamed;
}

// Reads entries such as "2:Camera". One without a label ("1:"), without the colon in second place,
// or with a row outside 0 to 2 is skipped, and the rest still count. For a repeated label the last
// entry wins.
QHash<QString, int> rowsOf(const std::optional<QStringList>& entries) {
    QHash<QString, int> rows;
    if (!entries) return rows;
    for (const QString& entry : *entries) {
        if (entry.size() < 3 || entry[1] != QLatin1Char(':')) continue;
        const QChar digit = entry[0];
        if (digit < QLatin1Char('0') || digit > QLatin1Char('2')) continue;
        rows.insert(entry.mid(2), digit.digitValue());
    }
    return rows;
}

}  // namespace

ChatBarChoice::ChatBarChoice(Preferences& prefs, QObject* parent) : Listenable(parent), prefs_(prefs) {
    read();
    connect(&prefs_, &Preferences::changed, this, [this](const QString& key) {
        // The object's own write also raises this signal; without the writing_ check it would
        // reread and announce the same change twice.
        if (writing_ || (key != shownKey && key != hiddenKey && key != rowsKey)) return;
        read();
        emit changed();
    });
}

ChatBarChoice& ChatBarChoice::instance() {
    static ChatBarChoice choice(Preferences::instance());
    return choice;
}

bool ChatBarChoice::shows(const ChatMenuItem& item) const { return showsLabel(item.label); }

bool ChatBarChoice::showsLabel(const QString& label) const {
    if (label == liveLocation) return shown_.contains(label);
    return !hidden_.contains(label);
}

// A stored row comes first, then the fixed default, and only then the kind of action. "Poke"
// therefore stays out of the bolt even as a bar action, while an unlisted tray item goes to the
// second row.
int ChatBarChoice::rowOf(const QString& label, bool barAction) const {
    if (const auto stored = rows_.constFind(label); stored != rows_.constEnd()) return *stored;
    const int fixed = defaultRow(label);
    if (fixed >= 0) return fixed;
    return barAction ? top : second;
}

// The hidden set holds what was taken off, hence the inverted flag.
void ChatBarChoice::setShown(const ChatMenuItem& item, bool on) {
    if (item.label == liveLocation) changeSet(shown_, shownKey, item.label, on);
    else changeSet(hidden_, hiddenKey, item.label, !on);
}

void ChatBarChoice::setTrayShown(const QString& trayLabel, bool on) { changeSet(shown_, shownKey, trayLabel, on); }

void ChatBarChoice::setRow(const QString& label, int row) {
    // Compares with stored rows only, so choosing the row a label already has by default still
    // stores it.
    if (const auto stored = rows_.constFind(label); stored != rows_.constEnd() && *stored == row) return;
    rows_.insert(label, row);
    // Listeners run before the write, so they must read this object and not the preferences.
    emit changed();
    write(rowsKey, rowEntries(rows_));
}

QStringList ChatBarChoice::rowEntries(const QHash<QString, int>& rows) {
    QStringList entries;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        entries << QString::number(it.value()) + QLatin1Char(':') + it.key();
    // Sorts by row first and by label within a row, because the row digit leads each entry.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void ChatBarChoice::read() {
    shown_ = setOf(prefs_.getTextList(shownKey));
    hidden_ = setOf(prefs_.getTextList(hiddenKey));
    rows_ = rowsOf(prefs_.getTextList(rowsKey));
    // Nothing is written back here: the carried-over form is stored with the next change.
    for (const auto& [old, current] : renamedLabels()) {
        if (const auto row = rows_.constFind(old); row != rows_.constEnd()) {
            // The value is copied before remove(), which makes the iterator invalid.
            const int value = *row;
            rows_.remove(old);
            // A row already stored under the current label wins over the old one.
            if (!rows_.contains(current)) rows_.insert(current, value);
        }
        hidden_.remove(old);
        // The friend's live location was a different action: it does not put the own one on the bar.
        if (shown_.remove(old) && old != QLatin1String("Their live location")) shown_.insert(current);
    }
}

void ChatBarChoice::changeSet(QSet<QString>& set, const QString& key, const QString& label, bool add) {
    const qsizetype before = set.size();
    if (add) set.insert(label);
    else set.remove(label);
    // A set changes size exactly when the label was really added or removed, so repeating a choice
    // neither signals nor writes.
    if (set.size() == before) return;
    emit changed();
    write(key, sorted(set));
}

void ChatBarChoice::write(const QString& key, const QStringList& value) {
    // A failed write keeps the choice in memory; the stored list stays as it was.
    writing_ = true;
    // The flag covers only signals raised during this call.
    prefs_.setTextList(key, value);
    writing_ = false;
}

}  // namespace velto
