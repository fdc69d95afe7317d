// The message menu of a line (full and quick), the Info sheet, the chat picker and the merge
// sheet of delayed lines.
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/line_menu/delayed_lines.h"
#include "chat_ui/src/line_menu/info_sheet.h"
#include "chat_ui/src/line_menu/message_menu.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_sheet.h"


using namespace velto;

namespace {

// A fixed base in milliseconds. openInfo adds its offsets to it, so the sheet's times do not
// depend on when the gallery runs.
constexpr qint64 sampleMillis = 1893456000000;

// The reactions come from user 7, who is the viewer in fullInputs, and from 4242, who sent the
// line. The menu thus meets one reaction of the viewer's own and one of somebody else's.
ChatLine menuLine() {
    ChatLine line;
    line.id = "gallery-menu";
    line.text = "Are we still on for the lake on Saturday? I can bring the big tent, the stove and the good coffee.";
    line.fromUserId = 4242;
    line.serverId = 88;
    line.reactions = {ChatReaction{7, "👍", 1}, ChatReaction{4242, "🔥", 1}};
    return line;
}

MessageMenuInputs fullInputs() {
    MessageMenuInputs inputs;
    inputs.info = true;
    inputs.pin = true;
    inputs.react = true;
    inputs.reply = true;
    inputs.report = true;
    inputs.me = 7;
    ChatMessageAction select{"checklist", "Select messages"};
    ChatMessageAction copyTo{"copy_all", "Copy to…", false, QStringLiteral("Threads"), QStringLiteral("Another chat, group or thread")};
    ChatMessageAction moveTo{"drive_file_move", "Move to…", false, QStringLiteral("Threads"), QStringLiteral("Another chat, group or thread")};
    // Copy and move name the same group, "Threads", with the same subtitle, while select names
    // none and stands by itself.
    inputs.extensionActions = {select, copyTo, moveTo};
    return inputs;
}

void openMessageMenu(QWidget* shown, bool quick) {
    MessageMenuInputs inputs = fullInputs();
    inputs.quick = quick;
    // The lambda takes its values as parameters because those are copied into the coroutine.
    // Captures would live in the temporary lambda, which is gone once this statement ends, while
    // the menu is still open.
    startTask("gallery menu", [](QWidget* context, MessageMenuInputs in) -> QCoro::Task<> {
        co_await showMessageMenu(context, menuLine(), std::move(in));
    }(shown, inputs));
    // The task stays suspended while the menu is open, so the call above returns early. These
    // rounds let the menu appear before the page is drawn.
    gallery::spinRounds(5);
}

void openInfo(QWidget* shown) {
    startTask("gallery info", [](QWidget* context) -> QCoro::Task<> {
        co_await veltoSheet(context, [](QWidget* parent) -> QWidget* {
            auto* sheet = new LineInfoSheet(QStringLiteral("Pinned by you"), parent);
            // The four times differ so that no two rows look alike: delivered after one minute,
            // edited after two, read after ten.
            MessageInfo info;
            info.sentAt = Timestamp::fromMillis(sampleMillis);
            info.deliveredAt = Timestamp::fromMillis(sampleMillis + 60'000);
            info.readAt = Timestamp::fromMillis(sampleMillis + 600'000);
            info.editedAt = Timestamp::fromMillis(sampleMillis + 120'000);
            sheet->showInfo(info);
            return sheet;
        });
    }(shown));
    gallery::spinRounds(5);
}

// Two entries share the key "u4242" and differ only in their thread, so the key alone does not
// identify a choice. The circle's members, 4242 and 4343, are the two friends listed above it.
QWidget* picker(QWidget* host) {
    ChatPickerPage::Parts parts;
    parts.action = "Copy";
    parts.title = "Copy to";
    ChatThread trip{"t-1", "Saturday trip"};
    parts.chats = {{"self", "Yourself (To Your Other Devices)"}, {"here", "Yourself (On This Device)"},
                   {"u4242", "Mira", 4242},                      {"u4242", "Mira \u203A Saturday trip", 4242, {}, trip},
                   {"g5", "Lake crew"},                          {"u4343", "Jon Ekdahl", 4343},
                   {"circle:3", "Climbers", 0, {4242, 4343}}};
    parts.newThread = NewThreadEntry{"New thread in this chat…", {}};
    return new ChatPickerPage(parts, host);
}

void openMerge(QWidget* shown) {
    std::vector<ChatLine> set;
    // The clock is read once, so the gaps are exact: the lines are due in 10, 40 and 70 minutes.
    const Timestamp now = Clock::nowUtc();
    const QStringList texts{"Happy birthday! 🎉", "Hope the day is as sunny as you are.", "See you tonight at eight, I'll bring the cake."};
    for (int i = 0; i < texts.size(); ++i) {
        ChatLine line;
        line.id = QStringLiteral("delayed-%1").arg(i);
        line.text = texts[i];
        line.fromMe = true;
        line.status = ChatStatus::scheduled;
        // Numbered from 1, which leaves 0 unused as a scheduled id.
        line.editExtras().scheduledId = i + 1;
        line.editExtras().sendAt = now.plusSeconds(600 + i * 1800);
        set.push_back(line);
    }
    startTask("gallery merge", [](QWidget* context, std::vector<ChatLine> lines) -> QCoro::Task<> {
        // The vector is the coroutine's own copy, so it stays alive while the sheet waits for an
        // answer. Taking front() needs at least one line, and there are three.
        co_await askMerge(context, lines, lines.front().id);
    }(shown, set));
    gallery::spinRounds(5);
}

}  // namespace

// The menus and sheets open over a blank page in the last step, once that page exists. The picker
// is a page itself and needs no such step.
[[maybe_unused]] const bool chatMenuPages = gallery::addPages("chat_menu", {
    {"message-menu", gallery::blankPage, gallery::windowHeight, [](QWidget* page) { openMessageMenu(page, false); }},
    {"message-menu-quick", gallery::blankPage, gallery::windowHeight, [](QWidget* page) { openMessageMenu(page, true); }},
    {"info-sheet", gallery::blankPage, gallery::windowHeight, openInfo},
    {"chat-picker", picker, gallery::windowHeight},
    {"merge-sheet", gallery::blankPage, gallery::windowHeight, openMerge},
});
