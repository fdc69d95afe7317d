#pragma once
// The notes page's rows, for as many notes as a member keeps. The list is as tall as all its
// rows, but row widgets stand only for the rows in sight of the scroll area it is in (and a
// screen's height above and below): the others are made as they scroll into sight and dropped as
// they leave it. A row is known by a key that tells everything it shows, so a list given again
// keeps the widgets of the keys it still holds. A row's height at a width is measured on a row
// made for it when it first comes into sight; until then it counts as tall as the first row of
// its look measured at that width, so a thousand rows cost a few made ones, not a thousand.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;

namespace velto {

class NotesList : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString key;  // unique within the list
        QString look;  // rows of one look are alike in height until measured
        std::function<QWidget*(QWidget* parent)> make;
    };

    explicit NotesList(QWidget* parent = nullptr);

    void setRows(std::vector<Row> rows);
    // The gap between neighbouring rows.
    void setSpacing(int gap);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The row's measured height, else its look's.
    int rowHeight(qsizetype at, int width) const;
    // The row's own height, measured on a row made for it if none is known.
    int measuredHeight(qsizetype at, int width) const;
    // Where each row starts at the width, for the rows as they are.
    const std::vector<int>& rowTops(int width) const;
    // Forgets where the rows stand and how tall the list is, when rows, spacing or a height change.
    void forgetPlaces();
    void followScrollArea();
    // Makes, places and drops the row widgets for what is in sight now.
    void arrange();
    // Keeps what is seen in place when rows above it came out taller (or shorter) by `grewAbove`.
    void holdView(int grewAbove);
    void dropMeasured();

    std::vector<Row> rows_;
    // Each row's place in rows_, by key.
    QHash<QString, qsizetype> indexOf_;
    int spacing_ = 0;
    QHash<QString, QWidget*> shown_;
    // Rows made to be measured, dropped a while after the last was measured.
    mutable QHash<QString, QWidget*> measured_;
    mutable QTimer dropMeasured_;
    // Measured heights by key, then by width.
    mutable QHash<QString, QHash<int, int>> heights_;
    // The height rows of each look count as until measured, by look, then by width.
    mutable QHash<QString, QHash<int, int>> lookHeights_;
    // Set while the scroll area follows rows above the viewport that changed height.
    bool holdingView_ = false;
    // The whole list's height by width, and the rows' tops at topsWidth_ (empty when not yet worked
    // out), for the rows as they are. Both go together, in forgetPlaces().
    mutable QHash<int, int> totals_;
    mutable std::vector<int> tops_;
    mutable int topsWidth_ = 0;
    QPointer<QScrollArea> scrollArea_;
};

}  // namespace velto
