#pragma once
// The full-screen page on which the member looks through pictures and videos: one item per
// page, swiped or stepped with the arrows (and the arrow keys), pictures zoomable, videos in
// the inline player, and a control bar offering Share, Copy, Save, Edit and OK by kind of item.
//
//     co_await MediaViewerPage::open(this, items, {.start = tapped});
#include "media/src/media_viewer_rules.h"
#include "media/src/viewable_media.h"

#include "toolkit_core/src/hooks.h"
#include "ui/src/dark_media_page.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <set>
#include <vector>

class QToolButton;

namespace velto {

class MediaTopBar;
class PagerArrows;

struct MediaViewerOptions {
    bool controls = true;
    int start = 0;
};

class MediaViewerPage : public DarkMediaPage {
    Q_OBJECT
public:
    using Options = MediaViewerOptions;
    // How many times a picture may be zoomed at most.
    static constexpr double mostZoom = 8;
    // Offers to write a video's captions into a copy before it leaves the app: answers the
    // copy, "" to keep the video as it is, or none when the member cancelled. Empty: videos
    // leave as they are.
    using BurnCaptions = std::function<QCoro::Task<std::optional<QString>>(
        QWidget* context, QString path, QList<TimedWords> cues, QString doing)>;
    struct Hooks {
        BurnCaptions burnCaptions;
        VELTO_HOOK_FIELDS(burnCaptions)
    };
    static inline Hooks hooks;

    // Pushes the viewer over the current page; completes when it closes.
    static QCoro::Task<> open(const QWidget* context, std::vector<ViewableMedia> items, Options options = {});

    MediaViewerPage(std::vector<ViewableMedia> items, Options options, QWidget* parent = nullptr);

    int at() const { return at_; }
    bool isZoomed() const { return zoomed_; }
    bool isBusy() const { return busy_; }
    const std::vector<ViewableMedia>& items() const { return items_; }
    MediaTopBar* topBar() const { return bar_; }
    PagerArrows* pager() const { return pager_; }
    // The control bar, hidden when the item shown offers none.
    QWidget* controlBar() const { return controlBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* page(int index, QWidget* parent);
    void resolve(int index);
    void showItem();
    void buildControls();
    void updateBusy();
    void run(std::function<QCoro::Task<>()> action);
    QCoro::Task<> save(ViewableMedia item);
    QCoro::Task<> copy(ViewableMedia item);
    QCoro::Task<> share(ViewableMedia item);
    QCoro::Task<> shareVideo(ViewableMedia item);
    QCoro::Task<std::optional<QString>> videoFile(ViewableMedia item, QString doing);
    void edit(const ViewableMedia& item);
    void close();
    void placeControlBar();

    std::vector<ViewableMedia> items_;
    Options options_;
    int at_;
    bool zoomed_ = false;
    bool busy_ = false;
    std::set<int> resolving_;
    MediaTopBar* bar_;
    PagerArrows* pager_;
    QWidget* controlBar_;
    std::vector<QToolButton*> busyControls_;  // the ones disabled while an action runs
};

// The viewer holding one picture: its bytes when they are set, else the file at `path`.
class PictureViewerPage : public MediaViewerPage {
    Q_OBJECT
public:
    PictureViewerPage(QString name, QString path, std::optional<QByteArray> bytes, std::optional<QString> mime,
                      QWidget* parent = nullptr);
};

}  // namespace velto
