#pragma once
// The banners over the composer while a line is edited or answered, and the words of the reply
// banner, which depend on whom the reply reaches.
#include "chat_simple/src/models/chat_line.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

struct VeltoChatLook;

struct ReplyBannerWords {
    QString title;                 // the lead and the author
    std::optional<QString> note;   // who sees the reply, in a group only
    QString words;                 // the answered line's words
};

struct ReplyBannerFacts {
    QString author;       // "You" for the member's own line
    QString audience;     // the reply audience: "", "pair" or "private"
    bool inGroup = false;
    bool groupAdmin = false;
};

ReplyBannerWords replyBannerWords(const ChatLine& line, const ReplyBannerFacts& facts);

// "Editing your message" (or "your delayed message") and a close button that stops the edit.
class EditBanner : public QWidget {
    Q_OBJECT
public:
    EditBanner(const ChatLine& line, std::function<void()> onStop, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The line answered, who the reply reaches, and for a line that expires the chip that decides
// whether the reply self-destructs too.
class ReplyBanner : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        ChatLine line;
        ReplyBannerWords words;
        bool mine = false;
        QColor background;
        QColor edge;
        // Shown only when set: the self-destruct chip, selected while on.
        std::optional<bool> selfDestructs;
    };
    explicit ReplyBanner(Parts parts, QWidget* parent = nullptr);

signals:
    void selfDestructsChanged(bool on);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QColor edge_;
};

}  // namespace velto
