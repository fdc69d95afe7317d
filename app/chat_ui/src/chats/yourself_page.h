#pragma once
// What the member keeps for and about themself: a card per thread of the Yourself chat (to
// the other devices, the locate thread and Account Security when they hold lines), the chat
// kept only on this device and the account's System Messages. Each card shows the newest
// line, its time and the unseen count, and opens its thread.
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace velto {

class KeyedRowList;

class YourselfPage : public QWidget {
    Q_OBJECT
public:
    explicit YourselfPage(QWidget* parent = nullptr);

    // Opens one thread by id over `context`'s page; completes when it closes.
    static QCoro::Task<> openThread(QWidget* context, QString id);
    // The thread ids of the cards shown now, in order.
    QStringList shownThreads() const { return shown_; }

private:
    void redraw();

    KeyedRowList* cards_;
    QStringList shown_;
    // Bumped when friends' colours change: every card is made again then.
    int colourChanges_ = 0;
};

}  // namespace velto
