#pragma once
// The one-line status under a bubble: a line that waits or is delayed, a line that did not go,
// a video note going up, a recording being transcribed or captioned. ChatStatusWords gives
// every such state its wording, so the same state always reads the same way; ChatStatusLine
// draws it with a spinner or icon, optional actions and an optional bar, in an ink that stays
// readable on any bubble colour.
#include "chat_simple/src/models/chat_line.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

namespace ChatStatusWords {
// Minutes and two-digit seconds; from one hour, hours, minutes and seconds.
QString time(qint64 seconds);
QString sending(const QString& kind, std::optional<double> progress);
QString delayed(const QString& when);
QString waiting(const QString& detail, std::optional<QString> when);
QString notSent(const QString& reason);
QString transcribing(qint64 done, std::optional<qint64> total);
QString transcribed(qint64 done, qint64 total);
QString batteryPaused(qint64 done, std::optional<qint64> total);
QString stopped(qint64 done, std::optional<qint64> total);
QString captioning(qint64 done, qint64 total, bool busy);
}  // namespace ChatStatusWords

struct ChatStatusAction {
    QString label;
    std::function<void()> press;
};

class ChatStatusLine : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString text;
        QString icon{};
        bool busy = false;
        std::optional<double> progress{};
        bool bar = false;
        std::optional<QColor> background{};  // the bubble under the line; the surface when none
        std::optional<QColor> ink{};          // the wanted ink; the surface ink when none
        std::vector<ChatStatusAction> actions{};
        QMargins outer{};
    };
    explicit ChatStatusLine(Parts parts, QWidget* parent = nullptr);

    // The ink that is drawn: the wanted one when it reads well on the background, else the
    // better of a near-black and white.
    static QColor inkOn(const QColor& surface, QColor background, QColor ink);
    QColor drawnInk() const { return ink_; }
    QString text() const;

private:
    QWidget* mark();

    Parts parts_;
    QColor ink_;
};

// The status line of a delayed or held line of the member's, with its actions.
struct ChatDelayedActions {
    std::function<void()> edit{};
    std::function<void()> sendNow{};
    std::function<void()> cancel{};
};
QString delayedNoteWords(const ChatLine& line);
ChatStatusLine* chatDelayedNote(const ChatLine& line, QColor ink, QColor background, ChatDelayedActions actions,
                                QWidget* parent);

}  // namespace velto
