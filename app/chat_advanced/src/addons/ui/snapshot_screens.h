#pragma once
// The chat menu's "Share this conversation…" and "Export chat", the opener of a snapshot file
// sent into a chat, and the read-only page that shows one.
#include "chat_advanced/src/addons/conversation_snapshot.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "ui/src/page_frame.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class VeltoChat;

std::vector<ChatMenuItem> exportMenuItems();

// The export's text of the lines the engine holds now.
QString exportText(VeltoChat& chat, const Conversation& conversation);
// "Chat with <name>.txt", the name kept to characters every file system takes.
QString exportFileName(const QString& chatName);

QCoro::Task<> shareSnapshot(QWidget* context, ChatHandle handle);
QCoro::Task<> exportChat(QWidget* context, ChatHandle handle);

// Shows a snapshot file from a chat; false when the name is not a snapshot's or the file does
// not read as one.
QCoro::Task<bool> openSnapshotFile(QWidget* context, QString name, QString path, ChatLine line);

class ConversationSnapshotPage : public PageFrame {
    Q_OBJECT
public:
    ConversationSnapshotPage(ConversationSnapshot snapshot, std::optional<QString> senderName, QWidget* parent = nullptr);

private:
    QWidget* bubble(const SnapshotLine& line, const QString& owner, QWidget* parent);
    ConversationSnapshot snapshot_;
};

}  // namespace velto
