#pragma once
// The conversation page's world of the selfie tests: the chat page fixture with scripted
// cameras, the selfie pages in the page's hooks and the request cards among its line cards.
#include "camera/fake/fake_cameras.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "selfie/src/live_selfie_camera.h"
#include "selfie/src/ui/selfie_countdown_page.h"
#include "selfie/src/ui/selfie_view_page.h"

namespace velto::testing {

using testing_support::FakeCameras;

inline Json postedMessages(TestService& service) {
    Json all = service.store("messages");
    return all.is_array() ? all : Json::array();
}

// The file name a file's post carries in its description (as it is with plain keys).
inline QString fileNameOf(const Json& message) {
    const QString body = json::text(message, "body");
    const QString media = QStringLiteral("\x01" "BWMEDIA1 ");
    if (!body.startsWith(media)) return {};
    return json::text(Json::parse(body.mid(media.size()).toStdString()), "name");
}

class SelfieChatPageTest : public ChatPageTest {
protected:
    void SetUp() override {
        cameras.devices = {{"front", "Front camera", CameraLens::front}};
        cameras.still = FakeCameras::jpegWithOrientation(QSize(64, 48), 6);
        VeltoChatHooks::hooks.selfieCamera = makeSelfieCamera;
        VeltoChatHooks::hooks.selfieVideoCamera = makeSelfieVideoCamera;
        VeltoChatHooks::hooks.takeSelfieCountdown = SelfieCountdownPage::take;
        VeltoChatHooks::hooks.showSelfie = [](QWidget* context, QByteArray picture, QByteArray second) -> QCoro::Task<> {
            std::optional<QByteArray> yours;
            if (!second.isEmpty()) yours = std::move(second);
            auto showing = SelfieViewPage::show(context, std::move(picture), std::move(yours));
            co_await showing;
        };
        VeltoChatExtensions::hooks.lineCards.push_back(
            [](QWidget* parent, const ChatHandle& handle, const ChatLine& line) { return requestCardWidget(parent, handle, line); });
    }
    void put(const QString& key, const ChatLine& line) {
        chat->updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::vector<ChatLine>{line});
            return conversation.copyWith(changes);
        });
        settle();
    }
    QStringList postedNames() {
        QStringList names;
        for (const Json& message : postedMessages(service)) names << fileNameOf(message);
        return names;
    }

    FakeCameras cameras;
};

}  // namespace velto::testing
