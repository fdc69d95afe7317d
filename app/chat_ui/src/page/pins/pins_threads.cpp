/*
 * Builds the pinned strip and the thread row from the conversation's present state, and runs the
 * sheets that a press on them opens. Each band has a key function that reads the same data as its
 * builder, so a change to what a band shows has to be made in both. The sheets are coroutines
 * holding the page by QPointer: they look the conversation up when they start, wait for a choice,
 * and test the page again before acting. A choice comes back as a string, which is either a thread
 * or line id or, in the threads sheet, a command.
 */
#include "chat_ui/src/page/pins/pins_threads.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/yourself_page.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "members/src/ui/friend_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString disappearing = QStringLiteral("disappearing");

QWidget* iconLabel(const QString& icon, int size, const QColor& colour, QWidget* parent) {
    auto* label = new VeltoIcon(icon, size, colour, parent);
    label->setFixedSize(size, size);
    return label;
}

// Blank words, such as those made of spaces alone, are replaced by the caller's fallback; other
// words are returned untrimmed.
QString lineWords(const ChatLine& line, const QString& empty) {
    const QString words = VeltoChat::wordsFor(line);
    return words.trimmed().isEmpty() ? empty : words;
}

bool ownChat(const ChatPageState& state) { return state.page.isSelf(); }

}  // namespace

std::vector<ChatLine> pinnedLines(const Conversation& conversation) {
    std::vector<ChatLine> pinned;
    for (const ChatLine& line : conversation.lines())
        if (line.pinned) pinned.push_back(line);
    // The loop gathers in conversation order, so the reversal puts the newest first, and callers
    // rely on front() being the latest pinned line.
    std::reverse(pinned.begin(), pinned.end());
    return pinned;
}

QWidget* pinnedStrip(ChatPageView& page, const Conversation& conversation, QWidget* parent) {
    const std::vector<ChatLine> pinned = pinnedLines(conversation);
    if (pinned.empty()) return nullptr;
    ChatPageView* shown = &page;
    // The press captures only the page, not the lines. showPins looks them up afresh, so a strip
    // built earlier still leads to what is pinned at the time of the press.
    auto* band = new TapBand(guardedCallback(shown, [shown] {
        startOwnedTask(shown, QStringLiteral("pins"), [shown] { return showPins(shown); });
    }), parent);
    band->setObjectName(QStringLiteral("pinnedStrip"));
    const Theme& theme = Theme::of(parent);
    const QColor back = theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface);
    band->setStyleSheet(QStringLiteral("#pinnedStrip { background: %1; }").arg(back.name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l, theme.metrics.spacing.s);
    row->setSpacing(theme.metrics.spacing.s);
    row->addWidget(iconLabel(QStringLiteral("push_pin"), 18, theme.scheme.primary, band));
    const QString words = lineWords(pinned.front(), QStringLiteral("Pinned message"));
    auto* text = new QLabel(band);
    theme.text.bodySmall.withColour(theme.scheme.onSurface).applyTo(text);
    // A label would break at a newline, so newlines become spaces to keep the strip one line high.
    // The text is cut at 600 pixels in the label's own font, which is why the style is applied
    // first.
    text->setText(text->fontMetrics().elidedText(QString(words).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, 600));
    text->setMinimumWidth(1);
    // With the Ignored policy the text's own width is no demand on the layout: the label takes the
    // space left over and can shrink with a narrow page.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    // The spoken name starts from the uncut words, so a screen reader gets the whole message; with
    // three pins it ends in ", 3 pinned".
    QString spoken = words;
    if (pinned.size() > 1) {
        auto* count = new QLabel(QString::number(pinned.size()) + QStringLiteral(" pinned"), band);
        theme.text.labelSmall.withColour(theme.mutedText()).applyTo(count);
        row->addWidget(count);
        spoken += QStringLiteral(", ") + count->text();
    }
    band->setAccessibleName(QStringLiteral("Pinned: ") + spoken);
    return band;
}

QString pinnedStripKey(const Conversation& conversation) {
    const std::vector<ChatLine> pinned = pinnedLines(conversation);
    if (pinned.empty()) return {};
    // The key holds the count and the newest line's words, which are the parts of the strip that
    // depend on the conversation. Two different lines with equal words and an equal count share a
    // key, which is harmless because the strip would look the same and its press looks the lines
    // up again.
    return QStringLiteral("pins %1 ").arg(pinned.size()) + lineWords(pinned.front(), QStringLiteral("Pinned message"));
}

QCoro::Task<> showPins(QPointer<ChatPageView> page) {
    if (!page) co_return;
    ChatPageState& state = page->state();
    const Conversation* conversation = state.chat.conversation(state.key);
    if (!conversation) co_return;
    // These are copies, so they stay usable across the wait for the sheet, when the conversation
    // itself may change.
    const std::vector<ChatLine> pinned = pinnedLines(*conversation);
    if (pinned.empty()) {
        page->say(QStringLiteral("Nothing is pinned. Long-press a message to pin it."));
        co_return;
    }
    if (pinned.size() == 1) {
        page->jumpTo(pinned.front());
        co_return;
    }
    ShowMenuSheet sheet;
    sheet.title = QStringLiteral("Pinned");
    for (const ChatLine& line : pinned) {
        const QString when = velto_when::chatDay(line.at) + QLatin1Char(' ') + velto_when::chatClock(line.at);
        sheet.items.push_back({.icon = QStringLiteral("push_pin"), .title = lineWords(line, QStringLiteral("Message")),
                               .subtitle = page->authorOf(line) + QStringLiteral(" · ") + when, .value = line.id});
    }
    const std::optional<QString> chosen = co_await showVeltoMenuSheet<QString>(page, std::move(sheet));
    if (!chosen || !page) co_return;
    // The sheet gives back a line id, which is matched against the copies taken before it opened.
    for (const ChatLine& line : pinned)
        if (line.id == *chosen) page->jumpTo(line);
}

namespace {

// The thread the row names (On This Device: its fixed one), if it is known.
std::optional<ChatThread> shownThread(const ChatPageState& state, const Conversation* conversation) {
    // This comes before the conversation is looked at, so the device's row has a name even when
    // the conversation is null.
    if (state.page.isHere()) {
        ChatThread device;
        device.id = QStringLiteral("this-device");
        device.name = QStringLiteral("On This Device");
        return device;
    }
    // An id that is set but unknown to the conversation also gives no thread, and the row then
    // falls back to the title "Thread".
    if (conversation && state.threadId) return conversation->threadById(*state.threadId);
    return std::nullopt;
}

QColor threadColour(const ChatPageState& state, const std::optional<ChatThread>& thread, const QWidget* context) {
    // The member's own chat keeps the member's colour whichever thread is open; elsewhere the
    // thread's colour is used, or the theme's secondary colour when no thread is known.
    return ownChat(state) ? FriendColours::mine(context) : thread ? thread->colour() : Theme::of(context).scheme.secondary;
}

}  // namespace

QString threadRowKey(ChatPageView& page, const Conversation* conversation, const QWidget* context) {
    const ChatPageState& state = page.state();
    const std::optional<ChatThread> thread = shownThread(state, conversation);
    // The id is part of the key because it decides the icon, and the yourself flag because it
    // decides the button. The colour is resolved here as well, so a theme change that alters it
    // alters the key. Anything new that the row shows and that can change belongs in this list.
    return QStringList{QStringLiteral("thread"), thread ? thread->id : QString(), thread ? thread->name : QString(),
                       threadColour(state, thread, context).name(QColor::HexArgb), QString::number(int(state.page.yourself))}
        .join(QLatin1Char('\n'));
}

QWidget* threadRow(ChatPageView& page, const Conversation* conversation, QWidget* parent) {
    const ChatPageState& state = page.state();
    const bool device = state.page.isHere();
    const std::optional<ChatThread> thread = shownThread(state, conversation);
    const Theme& theme = Theme::of(parent);
    const QColor colour = threadColour(state, thread, parent);
    auto* band = new QWidget(parent);
    band->setObjectName(QStringLiteral("threadRow"));
    band->setAttribute(Qt::WA_StyledBackground);
    QColor behind = colour;
    // The band is a 14 percent tint of the colour used for its text and border. HexArgb is needed
    // below because the plain name() leaves out the alpha, which would paint the band solid.
    behind.setAlphaF(0.14f);
    band->setStyleSheet(QStringLiteral("#threadRow { background: %1; border-bottom: 1px solid %2; }")
                            .arg(behind.name(QColor::HexArgb), colour.name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.s);
    row->setSpacing(theme.metrics.spacing.s);
    const QString icon = device                                ? QStringLiteral("phonelink_lock")
                         : thread && thread->id == disappearing ? QStringLiteral("timer")
                                                                : QStringLiteral("tag");
    row->addWidget(iconLabel(icon, 32, colour, band));
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* name = new QLabel(thread ? thread->name : QStringLiteral("Thread"), band);
    name->setWordWrap(true);
    theme.text.headlineSmall.withWeight(700).withColour(colour).applyTo(name);
    words->addWidget(name);
    if (device) {
        auto* note = new QLabel(QStringLiteral("Stays on this computer — never sent anywhere"), band);
        note->setWordWrap(true);
        theme.text.labelMedium.withWeight(700).withColour(colour).applyTo(note);
        words->addWidget(note);
    }
    row->addLayout(words, 1);
    ChatPageView* shown = &page;
    // The member's own chat gets the system messages button, other chats get the threads button,
    // and On This Device gets neither unless the yourself flag is set.
    if (state.page.yourself) {
        auto* system = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("System Messages"), QStringLiteral("info"), band);
        // Connected to the page, so a press after it is gone does nothing.
        QObject::connect(system, &QPushButton::clicked, shown, [shown] {
            startTask(QStringLiteral("system thread"), YourselfPage::openThread(shown, QStringLiteral("system")));
        });
        row->addWidget(system);
    } else if (!device) {
        auto* others = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Other threads"), QStringLiteral("forum"), band);
        QObject::connect(others, &QPushButton::clicked, shown, [shown] {
            startOwnedTask(shown, QStringLiteral("threads"), [shown] { return showThreads(shown); });
        });
        row->addWidget(others);
    }
    return band;
}

QCoro::Task<> showThreads(QPointer<ChatPageView> page) {
    if (!page) co_return;
    ChatPageState& state = page->state();
    const Conversation* conversation = state.chat.conversation(state.key);
    if (!conversation) co_return;
    // A copy of the open thread's id, taken before the sheet is shown, decides which row carries
    // the check mark.
    const std::optional<QString> open = state.threadId;
    // The icon is made only when it is given a parent, so the same function serves as a row's
    // whole trailing widget and as a part of the rename box.
    const auto check = [](QWidget* parent) { return iconLabel(QStringLiteral("check"), 20, Theme::of(parent).scheme.primary, parent); };
    ShowMenuSheet sheet;
    sheet.title = QStringLiteral("Threads");
    // The main chat has no thread id, so its value is an empty string, which the last branch below
    // turns back into "no thread".
    VeltoMenuItem main{.icon = QStringLiteral("forum"), .colour = FixedRoles::actions.chat, .title = QStringLiteral("The main chat"), .value = QString()};
    if (!open) main.trailing = check;
    sheet.items.push_back(main);
    for (const ChatThread& thread : conversation->threads()) {
        const bool isDisappearing = thread.id == disappearing;
        VeltoMenuItem item{.icon = isDisappearing ? QStringLiteral("timer") : QStringLiteral("tag"),
                           .colour = isDisappearing ? FixedRoles::actions.plain : thread.colour(),
                           .title = thread.name,
                           .value = thread.id};
        item.subtitle = isDisappearing ? QStringLiteral("Gone after ") + QString::number(conversation->fields().disappearHours) +
                                             QStringLiteral(" hours (Chat settings)")
                                       : QString::number(conversation->linesIn(thread.id).size()) + QStringLiteral(" messages");
        // When no thread is open the optional is empty and equals no id, so only the main chat is
        // marked.
        const bool isOpen = open == thread.id;
        // The disappearing thread has no rename button, so its trailing place holds the check mark
        // or nothing.
        if (isDisappearing) {
            if (isOpen) item.trailing = check;
        } else {
            const QString renameValue = QStringLiteral("rename:") + thread.id;
            // This runs once the sheet is being built, after the loop has moved on, so it captures
            // copies and no reference to the thread.
            item.trailing = [isOpen, renameValue, check](QWidget* parent) -> QWidget* {
                auto* box = new QWidget(parent);
                auto* row = new QHBoxLayout(box);
                row->setContentsMargins(0, 0, 0, 0);
                if (isOpen) row->addWidget(check(box));
                // Renaming closes the sheet with a value of its own, "rename:" and the id, so the
                // wait below ends just as it does for a tapped row, and the prefix tells the two
                // apart.
                auto* rename = new BarAction(QStringLiteral("edit"), QStringLiteral("Rename"), [box, renameValue] {
                    Navigator::close(box, renameValue);
                }, box);
                row->addWidget(rename);
                return box;
            };
        }
        sheet.items.push_back(item);
    }
    sheet.items.push_back({.icon = QStringLiteral("add"), .colour = FixedRoles::actions.add, .title = QStringLiteral("New thread…"),
                           .value = QStringLiteral("new:")});
    const std::optional<QString> chosen = co_await showVeltoMenuSheet<QString>(page, std::move(sheet));
    if (!chosen || !page) co_return;
    const QString value = *chosen;
    ChatPageState& now = page->state();
    // Commands and thread ids share one string, so the commands are tested first. A thread id must
    // not be "new:" or begin with "rename:", or it would be taken for a command.
    if (value == QLatin1String("new:")) {
        AskTextOptions options{.okLabel = QStringLiteral("Make"), .kind = VeltoTextKind::name};
        const std::optional<QString> name = co_await askText(page, QStringLiteral("New thread"), std::move(options));
        // A cancelled question, a blank name and a page closed meanwhile all end here before a
        // thread is made.
        if (!name || name->trimmed().isEmpty() || !page) co_return;
        const ChatThread made = now.chat.threads().add(now.key, *name);
        page->openThread(made.id);
    } else if (value.startsWith(QLatin1String("rename:"))) {
        // The prefix "rename:" is seven characters long, so "rename:abc" leaves "abc"; the number
        // has to follow the prefix if that changes.
        const QString id = value.mid(7);
        // The conversation is looked up again because the earlier pointer was taken before the
        // wait. If the thread is gone, the question opens with an empty field.
        const Conversation* current = now.chat.conversation(now.key);
        const std::optional<ChatThread> thread = current ? current->threadById(id) : std::nullopt;
        AskTextOptions options{.initial = thread ? thread->name : QString(), .okLabel = QStringLiteral("Save"), .kind = VeltoTextKind::name};
        const std::optional<QString> name = co_await askText(page, QStringLiteral("Rename thread"), std::move(options));
        if (!name || !page) co_return;
        now.chat.threads().rename(now.key, id, *name);
    } else if (ownChat(now) && (value == QLatin1String("system") || value == QLatin1String("velto-locate"))) {
        // These two ids go through YourselfPage only in the member's own chat; in another chat the
        // same id is opened as an ordinary thread.
        co_await YourselfPage::openThread(page, value);
    } else {
        page->openThread(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    }
}

}  // namespace velto
