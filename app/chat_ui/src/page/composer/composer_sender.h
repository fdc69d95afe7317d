#pragma once
// Every way of sending from a conversation page ends here. send() looks at what the composer
// holds and decides, in a fixed order: saving an edit, sending the waiting files as one album,
// starting or stopping a selfie video, a text with a selfie taken at that moment, or a plain
// text. The box is emptied and the waiting files taken before the engine is awaited, so a
// second Send right after the first finds nothing to send; a send the service refuses puts
// the text back when the box is still empty. It also gives the page its own ways to send for
// the send-more tray ("Send later", pokes and selfie asks).
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>
#include <vector>

class QWidget;

namespace velto {

class ChatPageState;
class SelfieCamera;

class ComposerSender : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds selfieVideoLimit{60};

    // Lives as long as the page state; `box` takes the focus when a send asks for words first.
    ComposerSender(ChatPageState& state, ChatHandle handle, QWidget* box);
    ~ComposerSender() override;

    QCoro::Task<> send(std::optional<std::chrono::milliseconds> delay = std::nullopt, bool hidden = false);
    QCoro::Task<> sendAttached(bool hidden);
    QCoro::Task<> selfieVideoSend();
    QCoro::Task<> saveEdit(ChatLine line);
    void stopEdit();
    // The page's own ways to send, in the tray's order.
    std::vector<ChatSendOption> waysToSend();

private:
    void say(const QString& text);
    // The thread a text goes into: the Disappearing thread for a self-destructing reply, else
    // the thread the page shows.
    std::optional<ChatThread> threadFor() const;
    // Empties the box and forgets the reply, noting both for the send.
    QString takeText(bool trimmed);
    void putBack(const QString& text);
    QCoro::Task<> sendWithSelfie(QString text, QByteArray picture);
    QCoro::Task<> stopSelfieVideo();
    QCoro::Task<> startSelfieVideo();
    QCoro::Task<> sendLater(QWidget* context);
    QCoro::Task<> poke();
    QCoro::Task<> askSelfie(bool instant);
    bool friendChat() const;
    bool selfieVideoOffered() const;

    ChatPageState& state_;
    ChatHandle handle_;
    QPointer<QWidget> box_;
    std::shared_ptr<SelfieCamera> videoCamera_;
    bool stopWhenStarted_ = false;
    Timer videoTimer_;
};

// Hooks the sender into the page: the page's Send and "Guarantee read: this message" go
// through it, and the tray shows its ways to send.
ComposerSender* installComposerSender(ChatPageState& state, ChatHandle handle, QWidget* box);

}  // namespace velto
