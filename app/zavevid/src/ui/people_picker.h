#pragma once
// What the people picker holds: its rows, what is ticked, the search text and the open options
// lines. A circle row is never ticked itself: it ticks and unticks the person rows of its
// members, and reads as ticked, unticked or partly ticked from them. The search matches each
// row's lower-cased name and pin, kept ready so that typing filters thousands of rows at once.
#include "zavevid/src/ui/pick_row.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <vector>

namespace velto {

class TextController;

class PeoplePicker : public QObject {
    Q_OBJECT
public:
    // One entry of what is shown: a row (its index in rows()) or a separator (-1).
    static constexpr int kSeparator = -1;

    PeoplePicker(QList<PickRow> rows, QSet<QString> initial = {}, bool single = false, QObject* parent = nullptr);

    const QList<PickRow>& rows() const { return rows_; }
    const QSet<QString>& initial() const { return initial_; }
    bool single() const { return single_; }
    TextController& search() const { return *search_; }

    // The rows to show, in groups: pinned on top, circles (unless single), then the other rows
    // with the initially ticked first; separators between the groups.
    std::vector<int> shown() const;
    // None for a partly ticked circle.
    std::optional<bool> ticked(const PickRow& row) const;
    void toggle(const PickRow& row);
    bool optionsOpen(const PickRow& row) const { return openOptions_.contains(row.key); }
    void toggleOptions(const PickRow& row);
    // Puts the row first and ticks it; the search starts again.
    void add(PickRow row);
    QList<PickRow> picked() const;
    int count() const { return int(ticked_.size()); }
    bool changed() const;
    // Whether the page's button can close it with what is ticked: with initial ticks, only once
    // they changed, unless the picker takes them as they stand.
    bool canFinish() const;
    void setTakesInitial(bool takes) { takesInitial_ = takes; }

signals:
    void updated();

private:
    bool matches(int row, const QString& words) const;
    QStringList memberKeys(const PickRow& circle) const;
    void index();

    QList<PickRow> rows_;
    std::vector<QString> haystacks_;  // per row: the lower-cased name, a line break, the pin
    QHash<qint64, QString> personKeys_;
    QSet<QString> initial_;
    QSet<QString> ticked_;
    QSet<QString> openOptions_;
    bool single_ = false;
    bool takesInitial_ = false;
    TextController* search_ = nullptr;
};

}  // namespace velto
