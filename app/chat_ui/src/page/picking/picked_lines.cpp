/*
 * Turns a set of picked ids into copies of the conversation's lines, joins such lines into
 * clipboard text, and deletes them after a question. The delete runs as a coroutine: each line is
 * sorted into a try on both sides or a removal here, and a try that comes back false falls into
 * the removal list as well. That list goes in one call at the end, and the two counts choose the
 * closing sentence.
 */
#include "chat_ui/src/page/picking/picked_lines.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"

#include <QPointer>

namespace velto {

std::vector<ChatLine> pickedLines(const Conversation& conversation, const QSet<QString>& picked) {
    std::vector<ChatLine> lines;
    if (picked.isEmpty()) return lines;
    for (const ChatLine& line : conversation.lines())
        if (picked.contains(line.id)) lines.push_back(line);
    return lines;
}

QString copiedText(const std::vector<ChatLine>& lines, bool group, const std::function<QString(const ChatLine&)>& authorOf) {
    bool mine = false, theirs = false;
    // The conditional picks which flag to set, so both end up true only when the lines come from
    // both sides.
    for (const ChatLine& line : lines) (line.fromMe ? mine : theirs) = true;
    const bool named = group || (mine && theirs);
    QStringList parts;
    for (const ChatLine& line : lines) parts << (named ? authorOf(line) + QStringLiteral(": ") + line.text : line.text);
    return parts.join(QLatin1Char('\n'));
}

QString copiedWords(int count) {
    return count == 1 ? QStringLiteral("Copied.") : QStringLiteral("Copied ") + QString::number(count) + QStringLiteral(" messages.");
}

QString deleteTitle(int count) {
    return QStringLiteral("Delete ") +
           (count == 1 ? QStringLiteral("this message") : QString::number(count) + QStringLiteral(" messages")) + QLatin1Char('?');
}

QString deleteWords(bool device) {
    return device ? QStringLiteral("They are deleted from this device, with anything kept with them. Nothing of them is anywhere else.")
                  : QStringLiteral("Yours they have not seen are taken off their device too; the rest go from this device only.");
}

QString deletedWords(bool device, int bothSides, int hereOnly) {
    if (device || bothSides == 0) return QStringLiteral("Deleted from this device.");
    // With 2 and 3 this reads "2 deleted for both, 3 from this device only."; with 2 and 0 the
    // shorter sentence below is used.
    if (hereOnly > 0)
        return QString::number(bothSides) + QStringLiteral(" deleted for both, ") + QString::number(hereOnly) +
               QStringLiteral(" from this device only.");
    return QStringLiteral("Deleted for both.");
}

QCoro::Task<bool> deletePicked(QWidget* context, PickedDelete parts, std::vector<ChatLine> lines) {
    if (lines.empty()) co_return false;
    // The page can close during either wait below, so it is followed through a QPointer and tested
    // before it is used again.
    QPointer<QWidget> page(context);
    VeltoConfirmParts question{.words = deleteWords(parts.device), .confirmLabel = QStringLiteral("Delete"), .destructive = true};
    const bool sure = co_await veltoConfirm(context, deleteTitle(int(lines.size())), std::move(question));
    if (!sure || !page) co_return false;
    int bothSides = 0;
    QStringList hereOnly;
    for (const ChatLine& line : lines) {
        // A line they may not have seen yet goes from their device too; a read one stays there.
        const bool tryBoth = line.fromMe && !parts.device && (line.serverId <= 0 || parts.group || !line.readAt);
        if (!tryBoth) {
            hereOnly << line.id;
            continue;
        }
        try {
            auto deleting = guarded(page, parts.chat->edits().deleteLine(parts.key, line.id));
            const bool deleted = co_await deleting;
            if (deleted) ++bothSides;
            else hereOnly << line.id;
        } catch (...) {
            // The lines gathered so far still go; the rest stay as they are.
            if (page) parts.say(friendlyError(std::current_exception()));
            break;
        }
    }
    // This runs even when the page has closed during the loop, so it goes through parts.chat,
    // which must outlive the page.
    if (!hereOnly.isEmpty()) parts.chat->removeHere(parts.key, hereOnly);
    if (!page) co_return true;
    parts.say(deletedWords(parts.device, bothSides, int(hereOnly.size())));
    co_return true;
}

}  // namespace velto
