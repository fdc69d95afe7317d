#include "chat_ui/src/chats/yourself_words.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/received_bounds.h"

namespace velto {

QString yourselfWords(const ChatLine& line) {
    const QString words = received_bounds::previewOf(VeltoChat::wordsFor(line));
    if (line.id.startsWith(QLatin1String("sys"))) return words;
    if (line.fromMe) return QStringLiteral("You: ") + words;
    const QString from = line.fromName.trimmed().isEmpty() ? QStringLiteral("Another device") : line.fromName;
    return from + QStringLiteral(": ") + words;
}

}  // namespace velto
