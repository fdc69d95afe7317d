#pragma once
// The pieces the "Who can see my …" rows and pages share: the row that opens a page, a
// person's heading row that opens their member page, the closing note, and ids in order.
#include <QList>
#include <QSet>
#include <QString>

class QLabel;
class QWidget;

namespace velto {

class ListRow;

// A settings row: the icon, the page's title, what it says of who sees it, and a chevron.
ListRow* whoCanSeeRow(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent);

// A person's heading row on a who-can-see page; a tap opens their member page.
ListRow* sharedWithRow(QWidget* context, qint64 userId, const QString& name, QWidget* parent);

// The small note under a who-can-see page's people.
QLabel* whoCanSeeNote(const QString& text, QWidget* parent);

// Ids in ascending order, so the pages list people the same way every time.
QList<qint64> ascending(const QSet<qint64>& ids);

}  // namespace velto
