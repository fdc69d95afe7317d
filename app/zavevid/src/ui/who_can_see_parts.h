#pragma once
// The pieces the "Who can see my …" rows and pages share: the row that opens a page, a
// person's card whose heading row opens their member page, the closing note, and ids in order.
#include "ui/src/controls/velto_card.h"

#include <QList>
#include <QSet>
#include <QString>

class QLabel;
class QWidget;

namespace velto {

class ListRow;

// A settings row: the icon, the page's title, what it says of who sees it, and a chevron.
ListRow* whoCanSeeRow(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent);

// Puts a new subtitle on a row made by whoCanSeeRow.
void setWhoCanSeeSubtitle(ListRow* row, const QString& subtitle);

// A person's card on a who-can-see page: their heading row, which opens their member page, above
// `body`. A name that arrives after the card stands is put in place by setName, so the card and
// what it holds keep their focus and state.
class SharedWithCard : public VeltoCard {
    Q_OBJECT
public:
    SharedWithCard(QWidget* context, qint64 userId, const QString& name, QWidget* body, QWidget* parent);
    void setName(const QString& name);

private:
    QWidget* context_;
    qint64 userId_;
    ListRow* heading_;
};

// The small note under a who-can-see page's people.
QLabel* whoCanSeeNote(const QString& text, QWidget* parent);

// Ids in ascending order, so the pages list people the same way every time.
QList<qint64> ascending(const QSet<qint64>& ids);

}  // namespace velto
