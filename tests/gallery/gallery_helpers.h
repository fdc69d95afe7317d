#pragma once
// Small helpers the gallery's page files share: waiting for a page to settle, opening a dialog
// without awaiting it, sample pictures and scratch folders.
#include "toolkit_core/src/tasks.h"
#include <QColor>
#include <QString>
#include <QTemporaryDir>
#include <QTime>
#include <utility>

class QByteArray;
class QWidget;

namespace velto {
class Timestamp;
struct VeltoChatPage;
}  // namespace velto

namespace velto::gallery {

// Runs the event loop for the time given, for pages whose parts arrive a little later.
void spinFor(int milliseconds);
// Hands the queued events out the given number of times; with a limit, each round may take up
// to that many milliseconds.
void spinRounds(int rounds);
void spinRounds(int rounds, int millisecondsEach);

// Starts a dialog, sheet or menu and leaves it open: the gallery draws it, it never answers.
template <typename T>
void opening(QCoro::Task<T> task) {
    startTask("gallery", [](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
}
inline void opening(QCoro::Task<> task) { startTask("gallery", std::move(task)); }

// A folder that lasts as long as the gallery, one for each owner, so that two files' samples of
// the same name never meet.
QTemporaryDir& scratchFolder(const QString& owner);

// An empty page for a sheet or dialog to open over.
QWidget* blankPage(QWidget* host);
// A plain page standing for the chat with Bea behind a call or a transfer.
QWidget* chatWithBeaBehind(QWidget* host);

// The picture as the bytes of an image file in that format ("PNG", "JPG").
QByteArray imageFileBytes(const QImage& image, const char* format = "PNG");
// A member's picture as PNG: a head and shoulders in `front` on `back`.
QByteArray memberPicturePng(const QColor& back, const QColor& front);

// The chat with a friend named Mira, whose name comes from here since the friends list is not
// in the gallery.
VeltoChatPage chatWithMira(qint64 userId);

// A time the given minutes before the given time of yesterday.
Timestamp minutesBeforeYesterdayAt(QTime time, int minutes);

// Clicks the visible button of that accessible name, if there is one.
void pressButtonNamed(QWidget* page, const QString& name);
// Opens every fold card of the page.
void openFoldCards(QWidget* page);
// From now on the pages' players are stand-ins that never touch a sound device, each playing
// 83 s of 1280 × 720 video.
void useFakeMediaPlayers();
// Gives the members of the sample notes their names (12 Ana Silva, 13 Ben Okafor, any other
// Chloé), unless a page has named them already.
void nameNoteMembers();
// Waits until the map tiles have arrived and no more are on their way.
void waitForMapTiles();

}  // namespace velto::gallery
