#pragma once
// Jumping to one line of the open chat: the search (and, outside the own chats, the thread)
// closes, the line's row is drawn highlighted for a short time, and the list is brought to it
// and centred over the next frames. A line far up in a long chat has no row yet; each attempt
// arranges the older stretch that holds it and moves the list there, and the next frame
// checks whether the row now stands in the middle.
#include "chat_simple/src/models/chat_line.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

namespace velto {

class ChatLineList;

// The page a jump belongs to, as the jump reads and changes it.
class LineJumpPage {
public:
    virtual ChatLineList* lineList() const = 0;
    virtual bool pageShown() const = 0;
    // Closes the search, and the thread unless the chat is an own one; answers whether
    // anything closed.
    virtual bool leaveSearchOrThread() = 0;

protected:
    ~LineJumpPage() = default;
};

class LineJump : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds highlightFor{1800};
    static constexpr std::chrono::milliseconds frame{16};
    static constexpr std::chrono::milliseconds centring{300};
    static constexpr int lastAttempt = 12;

    LineJump(LineJumpPage& page, QObject* parent);

    void jumpTo(const ChatLine& line);
    // The id drawn highlighted, or empty.
    QString highlighted() const;
    // Attempts the last seek took (tests and the bench read it).
    int attempts() const { return attempts_; }

private:
    void setHighlighted(const QString& id);
    QString shownIn(const QString& lineId) const;
    void seek(const QString& id, int attempt, int jump);
    void centre(int row);

    LineJumpPage& page_;
    Timer highlightTimer_;
    Timer frame_;
    Timer glide_;
    int jumps_ = 0;
    int attempts_ = 0;
};

}  // namespace velto
