#pragma once
// The composer area under a conversation page's lines: a notice instead of the composer where
// the member cannot write in a group, the blocked bar while a friend is blocked, the
// appear-offline bar while the member appears offline to them, else the edit and reply banners
// above the status row and the box row, or above an extension's bar when one stands in place
// of the box. The box row stays while the rest follows the page state.
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/page/composer/composer_banners.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class KeyedRowList;

class ChatComposerBox;
class ChatComposerStatus;
class ChatPageState;

class ChatComposerArea : public QWidget {
    Q_OBJECT
public:
    ChatComposerArea(ChatPageState& state, ChatHandle handle, QWidget* parent = nullptr);

    ChatComposerBox* boxRow() const { return boxRow_; }
    // Builds the banners and chooses what stands below them again.
    void rebuild();

signals:
    void sendRequested();
    void trayRequested();
    // The edit banner's close, or Escape while a line is edited.
    void stopEditRequested();
    void fullScreenRequested();

private:
    // A banner by what it shows, and how to make it.
    struct Banner {
        QString key;
        std::function<QWidget*()> make;
    };
    QWidget* closedNotice(const QString& text, const QString& icon);
    QWidget* groupClosed();
    // The blocked or appear-offline bar that stands in place of the composer for a friend, or none.
    std::optional<Banner> friendBar();
    ReplyBanner::Parts replyParts(const ChatLine& line);
    void leave();
    void place(const std::vector<Banner>& banners);

    ChatPageState& state_;
    ChatHandle handle_;
    KeyedRowList* banners_;
    ChatComposerStatus* status_;
    ChatComposerBox* boxRow_;
    // The key of the notice or bar that stands in place of the composer, while one does.
    QString noticeKey_;
};

// The hint of the composer box for the kind of chat.
QString composerHint(const ChatPageState& state);

}  // namespace velto
