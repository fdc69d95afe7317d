/*
 * Settles, feeds and operates the gallery's sample pages: the waits turn the Qt event loop, the
 * makers return widgets, pictures and times, and other helpers act on a page already built. Hooks,
 * fake players and scratch folders are process-wide, so what one page sets up stays for the pages
 * drawn after it. Only spinUntil tells its caller whether the awaited state was reached.
 */
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "map/src/tile_cache.h"
#include "media/src/fake_media_player.h"
#include "notes/src/services/notes.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timestamp.h"
#include "ui/src/controls/velto_fold_card.h"
#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace velto::gallery {

void spinFor(int milliseconds) {
    // The condition never holds, so the wait lasts its full time while events are still handled.
    testing_support::waitOnEvents([] { return false; }, std::chrono::milliseconds(milliseconds));
}

bool spinUntil(const std::function<bool()>& condition) {
    return testing_support::waitOnEvents(condition, std::chrono::seconds(5));
}

void spinRounds(int rounds) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

void spinRounds(int rounds, int millisecondsEach) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, millisecondsEach);
}

QTemporaryDir& scratchFolder(const QString& owner) {
    static std::map<QString, std::unique_ptr<QTemporaryDir>> folders;
    // A new owner gets an empty pointer from the map, filled just below; later calls return the
    // same folder, which is removed when the map is destroyed at exit.
    std::unique_ptr<QTemporaryDir>& folder = folders[owner];
    if (!folder) folder = std::make_unique<QTemporaryDir>();
    return *folder;
}

QWidget* blankPage(QWidget* host) { return new QWidget(host); }

QWidget* chatWithBeaBehind(QWidget* host) { return new QLabel("A chat with Bea Rossi", host); }

QByteArray imageFileBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray memberPicturePng(const QColor& back, const QColor& front) {
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(back);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(front);
    painter.drawEllipse(QRectF(28, 14, 40, 40));
    // Reaches down to y = 118 in a picture 96 pixels high, so the lower edge cuts the ellipse off
    // into shoulders.
    painter.drawEllipse(QRectF(14, 58, 68, 60));
    painter.end();
    return imageFileBytes(image);
}

VeltoChatPage chatWithMira(qint64 userId) {
    // A hook that is already set stays, so the name is Mira only where no earlier page chose
    // another.
    if (!VeltoChat::hooks.labelOf) VeltoChat::hooks.labelOf = [](qint64) { return QStringLiteral("Mira"); };
    VeltoChatPage page;
    page.userId = userId;
    return page;
}

Timestamp minutesBeforeYesterdayAt(QTime time, int minutes) {
    const QDateTime yesterday(Clock::nowLocal().date().addDays(-1), time, Qt::LocalTime);
    // For 10:00 and 15 minutes this adds -900 seconds and gives 09:45; going back past midnight
    // lands on the day before yesterday.
    return Timestamp::fromDateTime(yesterday).plusSeconds(-qint64(minutes) * 60);
}

void pressButtonNamed(QWidget* page, const QString& name) {
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->accessibleName() == name && button->isVisible()) {
            // Leave the loop at once: the click may delete buttons the list still points to.
            button->click();
            return;
        }
}

void openFoldCards(QWidget* page) {
    for (VeltoFoldCard* card : page->findChildren<VeltoFoldCard*>())
        if (!card->isOpen()) card->toggle();
}

void useFakeMediaPlayers() {
    static FakeMediaPlayers players{{.length = std::chrono::seconds(83), .videoSize = QSize(1280, 720)}};
}

void nameNoteMembers() {
    if (Notes::hooks.memberName) return;
    Notes::hooks.memberName = [](qint64 id) {
        return std::optional<QString>(id == 12 ? "Ana Silva" : id == 13 ? "Ben Okafor" : "Chloé");
    };
}

void waitForMapTiles() {
    // Before the first request nothing is in flight either, so this wait also asks for a tile in
    // the cache. The second wait ends at once if this one succeeded, and otherwise allows up to
    // five seconds more.
    spinUntil([] { return TileCache::instance().inFlight() == 0 && TileCache::instance().size() > 0; });
    spinUntil([] { return TileCache::instance().inFlight() == 0; });
}

}  // namespace velto::gallery
