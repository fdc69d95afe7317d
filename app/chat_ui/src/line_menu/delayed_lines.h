#pragma once
// The member's own delayed lines: which of them can go together as one message, the sheet in
// which the member picks them and where the merged message goes, and the sentence of what the
// engine managed to merge.
#include "chat_simple/src/models/chat_line.h"

#include <QAbstractButton>
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QHBoxLayout;

namespace velto {

class Conversation;
class SegmentedButtons;
class SelectTick;
class VeltoButton;

// An own scheduled text line, not held back, with its send time and schedule.
bool isMergeable(const ChatLine& line);
// Every mergeable line of the conversation (the line included) hidden as the line is, earliest
// send time first; empty when the line itself is not mergeable.
std::vector<ChatLine> mergeableSet(const Conversation* conversation, const ChatLine& line);

// What the merge sheet closes with: the picked lines in the set's order and the one kept.
struct MergeChoice {
    QStringList lineIds;
    QString keepId;
};

// One delayed line in the merge sheet: its words, when it goes, and a round tick; a tap, Space or
// Enter picks it or puts it back.
class MergeRow : public QAbstractButton {
    Q_OBJECT
public:
    MergeRow(const ChatLine& line, bool picked, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTick();

    QHBoxLayout* tickSlot_ = nullptr;
    SelectTick* tick_ = nullptr;
};

class MergeSheet : public QWidget {
    Q_OBJECT
public:
    MergeSheet(std::vector<ChatLine> set, const QString& startId, QWidget* parent = nullptr);

    const QSet<QString>& picked() const { return picked_; }
    void setPicked(const QString& lineId, bool on);
    // None while fewer than two are picked.
    std::optional<MergeChoice> choice() const;

signals:
    void confirmed();

private:
    std::vector<ChatLine> pickedLines() const;
    void refresh();

    std::vector<ChatLine> set_;
    QHash<QString, MergeRow*> rows_;
    QSet<QString> picked_;
    bool atLast_ = false;  // the merged message goes at the last picked line's time
    QWidget* when_ = nullptr;
    SegmentedButtons* whenChoice_ = nullptr;
    VeltoButton* merge_ = nullptr;
};

// The sheet over the context; the member's choice, or none when closed without merging.
QCoro::Task<std::optional<MergeChoice>> askMerge(const QWidget* context, std::vector<ChatLine> set, QString startId);

// What is said after the engine merged `merged` of the picked lines into the kept one.
QString mergedWords(int merged, int picked, const ChatLine& kept);

}  // namespace velto
