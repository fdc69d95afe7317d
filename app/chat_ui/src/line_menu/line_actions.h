#pragma once
// What the conversation page does with a line: it works out which entries of the message menu
// apply, adds its own and the extensions' actions, opens the menu and carries out the choice
// (reply, private reply, react, copy, select text, pin, Info, report, edit, delete, retry and
// the delayed-line actions). The page lends it its handle and the few steps that stay the
// page's own (editing in the composer, picking lines); every failure is said on the banner.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "chat_ui/src/line_menu/message_menu.h"
#include "toolkit_core/src/hooks.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class Conversation;
class VeltoChat;

// The page's own steps that the line actions start.
class LineActionsPage {
public:
    virtual QCoro::Task<> startEdit(ChatLine line) = 0;
    // Starts picking lines with these picked.
    virtual void startPicking(QSet<QString> lineIds) = 0;

protected:
    ~LineActionsPage() = default;
};

class LineActions : public QObject {
    Q_OBJECT
public:
    // Hook slot: the report sheet of a member's line (name, user id, server id, words); no
    // "Report" is offered while it is empty.
    struct Hooks {
        std::function<QCoro::Task<>(QWidget* context, QString name, qint64 userId, qint64 messageId,
                                                  QString content)>
            reportMember;
        VELTO_HOOK_FIELDS(reportMember)
    };
    static inline Hooks hooks;

    // `steps` are those of `page`, which the actions belong to.
    LineActions(QWidget* page, LineActionsPage& steps, ChatHandle handle);

    // Opens the message menu for the line and runs the choice; nothing for a notice line.
    QCoro::Task<> openMenu(QString lineId, bool quick = false);
    // Runs one answer of the menu for the line.
    QCoro::Task<> run(ChatLine line, MessageMenuAnswer answer);

    // What the page tells the menu for this line (its own and the extensions' actions included).
    std::optional<MessageMenuInputs> menuInputs(const ChatLine& line, bool quick) const;
    // The page's own message actions for a line, ahead of the extensions'.
    std::vector<ChatMessageAction> pageActions(const ChatLine& line) const;

    QCoro::Task<> deleteLine(ChatLine line);
    QCoro::Task<> react(ChatLine line, std::optional<QString> quick = std::nullopt);
    // The reaction picker for the line of that id.
    QCoro::Task<> pickReactions(QString lineId);
    // One action on the line of that id, as a row's own button asks (the delay note's Edit,
    // Send now and Cancel); nothing when the line is gone.
    QCoro::Task<> runOnLine(QString lineId, ChatLineAction action);
    QCoro::Task<> cancelDelayed(ChatLine line);
    QCoro::Task<> sendDelayedNow(ChatLine line);
    QCoro::Task<> mergeDelayed(ChatLine line);
    // True when nothing stands in the way of an action that shows the member online.
    QCoro::Task<bool> mayShowOnline(QString doing);

private:
    VeltoChat& chat() const;
    const Conversation* conversation() const;
    std::optional<ChatLine> lineOf(const QString& lineId) const;
    QCoro::Task<> runAction(ChatLine line, ChatLineAction action);
    QCoro::Task<> report(ChatLine line);
    void say(const QString& text) const;
    void sayProblem(std::exception_ptr error) const;

    QPointer<QWidget> page_;
    LineActionsPage& steps_;
    ChatHandle handle_;
};

// The service's own sentence of a failure, else the kit's.
QString lineProblem(std::exception_ptr error);

}  // namespace velto
