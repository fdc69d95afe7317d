#pragma once
// The line actions' world: the conversation page's test world (the local test service with
// member 7 signed in and a real chat engine on it), a host page on the root navigator, and
// line actions for one chat whose sentences are kept.
#include "../page/chat_page_fixture.h"

#include "chat_ui/src/line_menu/line_actions.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/tasks.h"

#include <QStringList>

namespace velto::testing {

class LineMenuTest : public ChatPageTest, public LineActionsPage {
protected:
    LineMenuTest() {
        VeltoChat::hooks.labelOf = [](qint64 userId) { return userId == 42 ? QStringLiteral("Mira") : QStringLiteral("Member %1").arg(userId); };
        root->open(PageRoute::of([this] { return host = new QWidget; }));
        settle(std::chrono::milliseconds(50));
        chat->conversationWith(42);
    }

    ChatHandle handleFor(const QString& key) {
        ChatHandle handle = ChatHandle::outsideChat(key, host);
        handle.chat = chat.get();
        handle.say = [this](const QString& text) { said << text; };
        handle.startReply = [this](const ChatLine& line, const QString& audience) { replies << line.id + "|" + audience; };
        return handle;
    }

    LineActions* actionsFor(const QString& key) { return new LineActions(host, *this, handleFor(key)); }

    // The page's steps, as the host page takes them.
    QCoro::Task<> startEdit(ChatLine line) override {
        edits << line.id;
        co_return;
    }
    void startPicking(QSet<QString> ids) override { picked = ids; }

    // A text sent to the chat, once the service has it.
    ChatLine sent(const QString& key, const QString& text) {
        const std::optional<ChatLine> line = waitForTask(chat->send(key, text));
        EXPECT_TRUE(line.has_value());
        const QString id = line ? line->id : QString();
        ScreenProbe probe(root.get());
        probe.waitFor([&] { return lineOf(key, id) && lineOf(key, id)->serverId > 0; });
        return lineOf(key, id) ? *lineOf(key, id) : ChatLine{};
    }

    ChatLine added(const QString& key, ChatLine line) {
        chat->addLine(key, line);
        const ChatLine* kept = lineOf(key, line.id);
        EXPECT_TRUE(kept) << "no chat " << key.toStdString();
        return kept ? *kept : line;
    }

    const ChatLine* lineOf(const QString& key, const QString& id) const {
        if (const Conversation* conversation = chat->conversation(key))
            for (const ChatLine& held : conversation->lines())
                if (held.id == id) return &held;
        return nullptr;
    }

    // Starts the action's work; the flag is set when it has ended, so that the test can answer
    // its dialogs meanwhile.
    std::shared_ptr<bool> begin(QCoro::Task<> task) {
        auto done = std::make_shared<bool>(false);
        startTask(QStringLiteral("line action"), finish(std::move(task), done));
        return done;
    }
    bool waitDone(const std::shared_ptr<bool>& done) {
        ScreenProbe probe(root.get());
        return probe.waitFor([done] { return *done; });
    }
    bool clickWhenShown(const QString& name) {
        ScreenProbe probe(root.get());
        return probe.waitFor([&] { return probe.find(name) != nullptr; }) && probe.click(name);
    }

private:
    static QCoro::Task<> finish(QCoro::Task<> task, std::shared_ptr<bool> done) {
        co_await std::move(task);
        *done = true;
    }

protected:

    QWidget* host = nullptr;
    QStringList said;
    QStringList replies;
    QStringList edits;
    QSet<QString> picked;
};

}  // namespace velto::testing
