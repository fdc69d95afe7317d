// The chat add-ons' per-chat settings and read-only pages: the auto delay and message sound
// cards (open), the member page's notifications card, the delay dialog and the sound sheet, and
// a shared conversation as its read-only page shows it. The samples are the app's chat engine,
// signed out, with one muted friend chat.
#include "chat_advanced/src/addons/chat_delay_sounds.h"
#include "chat_advanced/src/addons/snapshot_screens.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "gallery.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_fold_card.h"

#include <QVBoxLayout>

using namespace velto;

namespace {

constexpr qint64 friendId = 621;

void fillSamples() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    const auto previous = VeltoChat::hooks.labelOf;
    VeltoChat::hooks.labelOf = [previous](qint64 userId) {
        if (userId == friendId) return QStringLiteral("Ines");
        return previous ? previous(userId) : QStringLiteral("Velto member");
    };
    VeltoChat& engine = VeltoChat::instance();
    engine.conversationWith(friendId);
    engine.updateConversation(Conversation::keyFor(friendId), [](const Conversation& chat) {
        ConversationChanges changes;
        changes.autoDelayMinutes = 90;
        changes.muted = true;
        return chat.copyWith(changes).withRingtone(QStringLiteral("none"), QStringLiteral("Silenced"));
    });
}

QWidget* cardsPage(QWidget* host, bool member) {
    fillSamples();
    auto* page = new PageFrame(member ? QStringLiteral("Ines") : QStringLiteral("Chat settings"), host);
    const QString key = Conversation::keyFor(friendId);
    if (member) {
        page->bodyLayout()->addWidget(profileNotificationsCard(page->body(), friendId));
    } else {
        page->bodyLayout()->addWidget(autoDelayCard(page->body(), key));
        page->bodyLayout()->addWidget(messageSoundCard(page->body(), key));
    }
    page->bodyLayout()->addStretch();
    return page;
}

void openFolds(QWidget* page) {
    for (VeltoFoldCard* card : page->findChildren<VeltoFoldCard*>())
        if (!card->isOpen()) card->toggle();
}

QWidget* snapshotPage(QWidget* host) {
    ConversationSnapshot snapshot;
    snapshot.title = QStringLiteral("Ines");
    snapshot.owner = QStringLiteral("Ines");
    snapshot.takenAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    const auto line = [&](bool mine, int minute, QString text, QString kind = QStringLiteral("text"), int count = 1) {
        SnapshotLine made;
        made.mine = mine;
        made.text = std::move(text);
        made.kind = std::move(kind);
        made.count = count;
        made.at = snapshot.takenAt.addSecs(-3600 * 26 + minute * 60);
        if (mine) made.status = QStringLiteral("Seen");
        return made;
    };
    snapshot.lines = {line(false, 0, "Are we still on for Saturday?"), line(true, 2, "Yes! Bring the photos from the trip."),
                      line(true, 3, "", "image", 4), line(false, 1500, "See you at the station", "voice")};
    snapshot.lines[1].reactions = {{QStringLiteral("👍"), false}};
    snapshot.lines[2].edited = true;
    return new ConversationSnapshotPage(snapshot, std::nullopt, host);
}

}  // namespace

[[maybe_unused]] const bool chatAddOnSettingsPages = gallery::addPages("chat-addons", {
    {"chat-settings-delay-and-sound", [](QWidget* host) { return cardsPage(host, false); }, gallery::windowHeight, openFolds},
    {"member-notifications-card", [](QWidget* host) { return cardsPage(host, true); }, gallery::windowHeight, openFolds},
    {"auto-delay-dialog", [](QWidget* host) { return cardsPage(host, false); }, gallery::windowHeight,
     [](QWidget* page) {
         startTask("gallery", askAutoDelay(page, Conversation::keyFor(friendId), VeltoChat::instance(), Preferences::instance()));
     }},
    {"message-sound-sheet", [](QWidget* host) { return cardsPage(host, false); }, gallery::windowHeight,
     [](QWidget* page) { startTask("gallery", chooseMessageSound(page, Conversation::keyFor(friendId), VeltoChat::instance())); }},
    {"snapshot-page", snapshotPage, gallery::windowHeight},
});
