#pragma once
// The create studio: the editing page of one post being made. It shows the frame at the play
// head, the strip of clips, the chips of the post's layers, the selected clip's tools and the
// post's tools, and carries out the edits behind them. Every edit ends in one change step that
// tidies the project, keeps the play head in the post, redraws and saves the draft, so the draft
// on disk always matches the page.
#include "create/src/create_drafts.h"
#include "create/src/create_project.h"
#include "create/src/create_studio_edits.h"
#include "create/src/ui/create_sheet_parts.h"
#include "create/src/ui/create_studio_preview.h"
#include "ui/src/page_frame.h"

#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CreateCloud;
class CreateFrames;
class CreateStudioCanvas;
class CreateScrollingRow;
class CreateStudioPlayRow;
class CreateStudioStrip;
class VeltoAppBar;

class CreateStudioPage : public PageFrame {
    Q_OBJECT
public:
    // `folder` is the draft's media folder; `startAction` ("pick", "camera" or "text") runs once
    // after the first frame is shown.
    // With `cloud` the page is the account drafts' host while it is open: it answers their
    // conflicts about its draft and shows what they tell.
    CreateStudioPage(CreateProject project, QString folder, std::optional<QString> startAction = std::nullopt,
                     CreateDrafts& drafts = CreateDrafts::instance(), CreateCloud* cloud = nullptr);
    ~CreateStudioPage() override;

    const CreateProject& project() const { return project_; }
    const QString& folder() const { return folder_; }
    double playHead() const { return place_.playHead; }
    // Moves the play head (kept within the post) and shows the frame there.
    void setPlayHead(double seconds);
    const std::optional<QString>& selectedClipId() const { return place_.selectedClipId; }
    bool adding() const { return adding_; }
    // A conflict answered with the other device's copy put a new studio in this page's place;
    // this one saves and tidies nothing more.
    bool replaced() const { return replaced_; }
    CreateStudioCanvas* canvas() const { return canvas_; }
    CreateStudioStrip* strip() const { return strip_; }
    VeltoAppBar* appBar() const { return bar_; }

    CreateDrafts& drafts() const { return drafts_; }
    // Where the studio and its makings read the clips' pictures.
    CreateFrames& frames() const { return *frames_; }
    void useFrames(CreateFrames& frames) { frames_ = &frames; }
    // The banner, while the page is shown.
    void tell(const QString& text) { say(text); }
    // Stamps the post as posted now and saves the draft.
    void markPublished();
    // The quick look: the post runs on the canvas from the play head with its song and the
    // picture and sound of its video clips. Every action of the member stops it.
    CreateStudioPreview& preview() const { return *preview_; }
    CreateStudioPlayRow* playRow() const { return playRow_; }

    // The Add menu's choices carried out: "pick", "camera" or "text"; anything else does nothing.
    QCoro::Task<> addBy(QString action);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    QCoro::Task<> keep(bool say);
    void redraw();
    void buildBar();
    void say(const QString& text);
    QCoro::Task<> conflict(QString id);
    void tellCloud(const QString& words, bool full);

    QCoro::Task<> add();
    QCoro::Task<> addFiles(QStringList paths);
    QCoro::Task<> addTextScreen();
    QCoro::Task<> addOverlay(bool sticker);
    QCoro::Task<> editOverlay(QString overlayId);
    void split();
    void duplicate(const QString& clipId);
    void remove(const QString& clipId);
    QCoro::Task<> fullEdit(QString clipId);
    void setCover(const QString& clipId);
    QCoro::Task<> cover();
    QCoro::Task<> shape();
    QCoro::Task<> rename();
    void runTool(int tool);
    void run(const QString& area, std::function<QCoro::Task<>()> work);
    CreateClip* clipById(const QString& clipId);

    CreateProject project_;
    QString folder_;
    std::optional<QString> startAction_;
    CreateDrafts& drafts_;
    CreateFrames* frames_;
    CreateStudioPlace place_;
    bool adding_ = false;
    bool started_ = false;
    VeltoAppBar* bar_ = nullptr;
    CreateStudioCanvas* canvas_;
    CreateStudioStrip* strip_;
    CreateScrollingRow* chips_;
    // Tells open sheets of each change, so they show it or close when their object went.
    CreateProjectChanges* projectChanges_ = new CreateProjectChanges(this);
    CreateScrollingRow* clipTools_;
    CreateScrollingRow* postTools_;
    CreateStudioPlayRow* playRow_ = nullptr;
    QPointer<CreateCloud> cloud_;
    class Host;
    std::unique_ptr<Host> host_;
    bool replaced_ = false;
    std::unique_ptr<CreateStudioPreview> preview_;
};

// Pushes the studio on the project (kept alive while covered) and completes when it is closed;
// the start action runs once it shows.
QCoro::Task<> openCreateStudio(const QWidget* context, CreateProject project, QString folder,
                               CreateDrafts& drafts = CreateDrafts::instance(),
                               std::optional<QString> startAction = std::nullopt, CreateCloud* cloud = nullptr);

}  // namespace velto
