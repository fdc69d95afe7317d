/*
 * Works on the page's optional set of picked line ids: no set means picking is off, an empty set
 * means it is on with nothing chosen. The bar's buttons lead to the three operations, and these
 * write their result back through the page, not into any state here. Copying and deleting first
 * turn the ids into lines of the conversation, and picking ends once they succeed.
 */
#include "chat_ui/src/page/picking/line_picking.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/picking/picked_lines.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/velto_app_bar.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velto {

void LinePicking::pickAll() {
    ChatLineList* list = page_.lineList();
    if (!list || !page_.state().picked) return;
    QSet<QString> all;
    ChatLineModel& lines = list->lines();
    // Older rows must be arranged before the loop, or rowCount() would leave out the stretches not
    // yet laid out.
    lines.arrangeAllOlder();
    for (int row = 0; row < lines.rowCount(); ++row) {
        const RowEntry& entry = lines.row(row);
        if (entry.kind != RowEntry::Kind::line || !entry.line) continue;
        // One row can stand for a whole album, so its members are picked too: a row for a with
        // album a, b and c adds three ids, and the set absorbs the repeated a.
        for (const ChatLine& member : lines.albums().of(*entry.line))
            if (!member.notice) all.insert(member.id);
        if (!entry.line->notice) all.insert(entry.line->id);
    }
    page_.setPicked(std::move(all));
}

QCoro::Task<> LinePicking::copyPicked() {
    ChatPageState& state = page_.state();
    const Conversation* conversation = state.chat.conversation(state.key);
    if (!conversation || !state.picked) co_return;
    page_.syncListState();
    const std::vector<ChatLine> lines = pickedLines(*conversation, *state.picked);
    // With no matching line the clipboard stays as it was and picking stays on.
    if (lines.empty()) co_return;
    QGuiApplication::clipboard()->setText(
        copiedText(lines, state.page.isGroup(), [this](const ChatLine& line) { return page_.authorOf(line); }));
    // The lines are a separate vector, so the count below still holds after picking has ended.
    page_.setPicking(false);
    page_.say(copiedWords(int(lines.size())));
}

// Everything the deletion needs is moved into it, and neither state nor conversation is used after
// the wait. The free function needs its velto:: prefix because this method hides it. If it reports
// false, picking stays on with the same picks.
QCoro::Task<> LinePicking::deletePicked() {
    ChatPageState& state = page_.state();
    const Conversation* conversation = state.chat.conversation(state.key);
    if (!conversation || !state.picked) co_return;
    page_.syncListState();
    std::vector<ChatLine> lines = pickedLines(*conversation, *state.picked);
    PickedDelete parts{.chat = &state.chat, .key = state.key, .group = state.page.isGroup(), .device = state.page.isHere(),
                       .say = guardedCallback(&page_, [this](const QString& text) { page_.say(text); })};
    auto deleting = guarded(&page_, velto::deletePicked(&page_, std::move(parts), std::move(lines)));
    const bool done = co_await deleting;
    if (done) page_.setPicking(false);
}

// The count is taken once, so a bar shows the picks as they were when it was built. Back and the
// close button both end picking instead of leaving the page.
QWidget* LinePicking::makeBar() {
    ChatPageView* page = &page_;
    const ChatPageState& state = page_.state();
    const int count = state.picked ? int(state.picked->size()) : 0;
    AppBarParts parts{.title = QString::number(count) + QStringLiteral(" selected"),
                      .backOverride = guardedCallback(page, [page] { page->setPicking(false); })};
    parts.leading = new BarAction(QStringLiteral("close"), QStringLiteral("Done"), guardedCallback(page, [page] { page->setPicking(false); }));
    // Without a conversation there is nothing to act on, so the bar keeps its title and close
    // button alone.
    if (state.chat.conversation(state.key)) {
        parts.actions.push_back(new BarAction(QStringLiteral("select_all"), QStringLiteral("Select all"),
                                              guardedCallback(page, [this] { pickAll(); })));
        auto* copy = new BarAction(QStringLiteral("content_copy"), QStringLiteral("Copy the text"), guardedCallback(page, [this, page] {
            startOwnedTask(page, QStringLiteral("copy picked"), [this] { return copyPicked(); });
        }));
        auto* remove = new BarAction(QStringLiteral("delete_outline"), QStringLiteral("Delete"), guardedCallback(page, [this, page] {
            startOwnedTask(page, QStringLiteral("delete picked"), [this] { return deletePicked(); });
        }));
        // At "0 selected" copy and delete are disabled, while "Select all" stays usable.
        copy->setEnabled(count > 0);
        remove->setEnabled(count > 0);
        parts.actions.push_back(copy);
        parts.actions.push_back(remove);
    }
    return new VeltoAppBar(std::move(parts));
}

}  // namespace velto
