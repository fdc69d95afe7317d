#pragma once
// The photo editor itself: a full-screen dark editor over one photo, with a main screen and
// sub-editors for painting, crop and rotate, tune and a text layer's turn and size; texts come
// from its owner. Every change is a step of its history; the result is rendered at output
// size only when the member finishes.
#include "photo_editor/src/photo_document.h"
#include "photo_editor/src/photo_editor_configs.h"
#include "photo_editor/src/photo_history.h"
#include "photo_editor/src/ui/photo_editor_controls.h"
#include "photo_editor/src/ui/photo_pointer.h"
#include "toolkit_core/src/coalesced_run.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;

namespace velto {

class EditorButton;
class PaintControls;
class PhotoCanvas;
class TuneControls;

// What the editor tells and asks the page that hosts it.
class PhotoEditorHost {
public:
    // The edited photo, each time the member finishes.
    virtual void completed(QByteArray bytes) = 0;
    // A screen closed; `main` when it was the main screen (the editor is done).
    virtual void closed(bool main) = 0;
    // The bytes were no picture, or one too large to open.
    virtual void unreadable() = 0;
    // A new text layer (none given) or a changed one; none leaves everything as it is.
    virtual QCoro::Task<std::optional<TextLayer>> askText(std::optional<TextLayer> existing) = 0;

protected:
    ~PhotoEditorHost() = default;
};

class PhotoEditorView : public QWidget {
    Q_OBJECT
public:
    enum class Screen { loading, main, paint, cropRotate, tune, layerTransform };

    // `host` outlives the editor.
    PhotoEditorView(QByteArray bytes, PhotoEditorConfigs configs, PhotoEditorHost& host, QWidget* parent = nullptr);
    ~PhotoEditorView() override;

    Screen screen() const { return screen_; }
    const PhotoEditorConfigs& configs() const { return configs_; }
    const PhotoDocument& document() const;
    const PhotoHistory& history() const { return history_; }
    // The steps of the sub-editor's own history while one is open.
    const PhotoHistory* subHistory() const { return session_ ? &*session_ : nullptr; }
    QSize pictureSize() const { return base_.size(); }
    PhotoCanvas* canvas() const { return canvas_; }
    PaintControls* paintControls() const { return paintControls_; }
    TuneControls* tuneControls() const { return tuneControls_; }

    // The main screen's bottom bar in place of the editor's own; null puts its own back.
    void setMainBar(QWidget* bar);
    void open(EditorTool tool);
    // A new photo under the layers (the same photo with face looks on it).
    QCoro::Task<> replaceBackground(QByteArray bytes);
    // The edited photo as JPEG bytes, rendered at output size off the UI loop.
    QCoro::Task<QByteArray> renderOutput();

    void undo();
    void redo();
    void cancel();  // the bar's Cancel: leaves a sub-editor, or closes the editor
    void done();    // the bar's Done

signals:
    void screenChanged();
    void historyChanged();
    void opened();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> load(QByteArray bytes);
    void takeBase(QImage picture);
    QWidget* topBar();
    QWidget* ownMainBar();
    void buildBottom();
    void connectCrop();
    void buildBusy();
    void addShortcuts();
    void setScreen(Screen screen);
    void change(PhotoDocument next);
    void refresh();
    void redrawCanvas();
    QCoro::Task<> tunePass();
    QCoro::Task<> closeAsking();
    QCoro::Task<> finish();
    QCoro::Task<> addText();
    QCoro::Task<> layerMenu(int id);
    QCoro::Task<> editText(int id);
    void startSession();
    void endSession(bool keep);
    PhotoDocument startDocument() const;
    const PhotoDocument& shownDocument() const { return dragged_ ? *dragged_ : document(); }
    void showBusy(const QString& text);
    void hideBusy();

    PhotoEditorConfigs configs_;
    PhotoEditorHost& host_;
    Screen screen_ = Screen::loading;
    QImage base_;          // the photo as opened (or with its face looks), full size
    QImage screenBase_;    // a copy for the screen, at screenScale_
    QImage screenTuned_;   // screenBase_ with the tune of tunedFor_
    TuneValues tunedFor_{};
    double screenScale_ = 1;
    PhotoHistory history_;
    std::optional<PhotoHistory> session_;
    CoalescedRun tuning_;

    std::optional<PhotoDocument> dragged_;  // the document while a drag or a dial changes it
    // Reads and changes the editor's document and canvas as the pointer goes.
    friend class PhotoPointer;
    PhotoPointer pointer_;

    QLabel* title_ = nullptr;
    EditorButton* cancel_ = nullptr;
    EditorButton* undo_ = nullptr;
    EditorButton* redo_ = nullptr;
    EditorButton* done_ = nullptr;
    PhotoCanvas* canvas_ = nullptr;
    QStackedWidget* bottom_ = nullptr;
    QWidget* ownMain_ = nullptr;
    QWidget* mainBar_ = nullptr;
    PaintControls* paintControls_ = nullptr;
    CropControls* cropControls_ = nullptr;
    TuneControls* tuneControls_ = nullptr;
    QWidget* transformBar_ = nullptr;
    QWidget* busy_ = nullptr;
    QLabel* busyText_ = nullptr;
};

}  // namespace velto
