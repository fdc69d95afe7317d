// The posts' pages: the post composer in its ways of opening and with its questions.
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_composer.h"
#include "gallery.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

template <typename T>
void opening(QCoro::Task<T> task) {
    startTask("gallery", [](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
}

QWidget* postsPage(QWidget* host) {
    auto* page = new PageFrame("Posts", host);
    page->bodyLayout()->addWidget(new QLabel("The feed", page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

const QTemporaryDir& sampleDir() {
    static QTemporaryDir dir;
    return dir;
}

// Two small pictures, and a video too big to go (sparse, so it takes no room).
QStringList sampleFiles() {
    const QDir dir(sampleDir().path());
    QStringList paths;
    const QList<QColor> shades{QColor::fromHsv(200, 160, 220), QColor::fromHsv(30, 180, 230)};
    for (int i = 0; i < shades.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("picture%1.png").arg(i));
        QImage picture(240, 240, QImage::Format_RGB32);
        picture.fill(shades[i]);
        picture.save(path);
        paths.append(path);
    }
    const QString big = dir.filePath("long.mp4");
    QFile file(big);
    if (file.open(QIODevice::WriteOnly)) file.resize(66'270'003);
    paths.append(big);
    return paths;
}

Broadcast ownPost() {
    Broadcast post;
    post.id = 41;
    post.userId = 1;
    post.title = "Saturday climb";
    post.text = "The north face, finally.";
    post.audience = BroadcastAudience::zavevid;
    post.items = {{"video", "video/mp4", 0, "http://127.0.0.1:9/a.mp4"}, {"video", "video/mp4", 0, "http://127.0.0.1:9/b.mp4"}};
    return post;
}

BroadcastComposer* shownComposer() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (BroadcastComposer* found : top->findChildren<BroadcastComposer*>())
            if (found->isVisible()) return found;
    return nullptr;
}

void openComposer(QWidget* page, BroadcastComposeSheet input) {
    opening(showBroadcastComposer(page, std::move(input), Broadcasts::instance()));
    gallery::spinUntil([] { return shownComposer() != nullptr; });
}

void pressIn(const QString& name) {
    gallery::spinUntil([&] {
        BroadcastComposer* composer = shownComposer();
        if (!composer) return false;
        for (QAbstractButton* button : composer->findChildren<QAbstractButton*>())
            if ((button->accessibleName() == name || button->text() == name) && button->isVisible()) {
                button->click();
                return true;
            }
        return false;
    });
}

void chooseIn(const QString& dropdown, const QString& entry) {
    BroadcastComposer* composer = shownComposer();
    if (!composer) return;
    for (QComboBox* box : composer->findChildren<QComboBox*>())
        if (box->accessibleName() == dropdown && box->isVisible()) {
            const int at = box->findText(entry);
            box->setCurrentIndex(at);
            emit box->activated(at);
            return;
        }
}

// Escape reaches the sheet's barrier, as a member's key press does.
void leaveComposer() {
    BroadcastComposer* composer = shownComposer();
    QWidget* barrier = composer;
    while (barrier && barrier->parentWidget() && !barrier->parentWidget()->inherits("velto::Navigator"))
        barrier = barrier->parentWidget();
    if (!barrier) return;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(barrier, &key);
}

const BroadcastPlace cafe{52.52, 13.40, QStringLiteral("Café Kranzler, Kurfürstendamm"), 10};

[[maybe_unused]] const bool broadcastPages = gallery::addPages("broadcast", {
    {"composer-new", postsPage, gallery::windowHeight, [](QWidget* page) { openComposer(page, {}); }},
    {"composer-files-note", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.media = sampleFiles(), .text = "From the walk"}); }},
    {"composer-palette", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.palette = ContactPalette::ocean()}); }},
    {"composer-edit-kept-media", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.editing = ownPost()}); }},
    {"composer-place", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.text = "Coffee?", .place = cafe}); }},
    {"composer-who-sees-it", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.text = "Open to all", .place = cafe});
         chooseIn("Who sees it", broadcast_audience::label(BroadcastAudience::everyone));
         pressIn("Post");
     }},
    {"composer-one-km-question", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.text = "Near here", .place = cafe});
         chooseIn("Who sees it", broadcast_audience::label(BroadcastAudience::zavevid1));
         pressIn("Within 1 km");
     }},
    {"composer-direct-send", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.text = "Dinner at eight?"});
         Navigator* navigator = Navigator::of(shownComposer());
         chooseIn("Who sees it", "Send as a message");
         // The people choice opens at once; the sheet is drawn as it is left.
         if (!navigator) return;
         gallery::spinUntil([&] { return navigator->current() && !navigator->current()->isModal(); });
         navigator->maybePop();
         gallery::spinUntil([] { return shownComposer() != nullptr; });
     }},
    {"composer-discard-post", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.text = "Half a thought"});
         leaveComposer();
     }},
    {"composer-discard-changes", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.editing = ownPost()});
         chooseIn("Lasts", "1 week");
         leaveComposer();
     }},
});

}  // namespace
