#pragma once
// One read-only thread of the Yourself chat (System Messages or the locate thread) as a log:
// day labels and one painted card per line, newest at the bottom; it searches the lines, copies one on
// a long press, exports the whole thread as a text file and fetches new system messages.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/chat_thread.h"
#include "toolkit_core/src/timestamp.h"

#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QListView;

namespace velto {

class TextController;
class YourselfLogModel;

// The thread's text as exported: a heading, the time of export, then every line.
QString yourselfThreadText(const QString& threadName, const std::vector<ChatLine>& lines, Timestamp now);
// The lower-cased words a search looks for; none while not searching.
QStringList yourselfSearchTerms(const QString& text);

class YourselfThreadPage : public QWidget {
    Q_OBJECT
public:
    explicit YourselfThreadPage(QString id, QWidget* parent = nullptr);

    const ChatThread& thread() const { return thread_; }
    void setSearching(bool on);
    TextController& search() { return *search_; }
    // The lines shown now, after the search.
    std::vector<ChatLine> shownLines() const;
    // The log's rows, oldest first: a day's label before its first line, then a card per line.
    QListView* log() const { return log_; }
    QString emptyText() const;
    // Writes the text file and hands it to the save dialog.
    QCoro::Task<> exportThread();
    void copyLine(const ChatLine& line);

private:
    void redraw();

    QString id_;
    ChatThread thread_;
    bool searching_ = false;
    TextController* search_;
    QWidget* searchRow_;
    YourselfLogModel* model_;
    QWidget* logArea_;
    QListView* log_;
    QLabel* empty_;
};

}  // namespace velto
