#pragma once
// "Next" in the studio: the checks, the making dialog that follows the render, the ready sheet
// that shows what was made, and then choosing the audience and posting. A successful post
// stamps the draft as posted.
#include "create/src/create_drafts.h"
#include "create/src/create_project.h"
#include "create/src/create_render.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class CreateFrames;
class CreateStudioPage;
class LinearProgress;
class Route;

// The whole road from the studio to a posted post.
QCoro::Task<> publishCreateStudio(CreateStudioPage* studio);

// The making under its dialog; none when it failed (with the banner) or was stopped (quietly).
QCoro::Task<std::optional<CreateOutput>> makeCreatePost(QWidget* context, CreateProject project, QString folder,
                                                        CreateDrafts& drafts, CreateFrames& frames);

// Opens the making dialog at the root of the page stack, following the render's progress, with
// Stop; closing is the caller's (back and taps outside do not close it).
Route* openCreateMaking(const QWidget* context, std::shared_ptr<CreateRender> render);

// The ready sheet: true for "Send to…", false for "Keep editing", none when dismissed.
QCoro::Task<std::optional<bool>> askCreateReady(QWidget* context, CreateOutput output);

// The making dialog's content: the progress words, the bar and the note.
class CreateMakingContent : public QWidget {
    Q_OBJECT
public:
    CreateMakingContent(ValueNotifier<std::optional<CreateProgress>>& progress, QWidget* parent = nullptr);
    QString words() const;
    LinearProgress* bar() const { return bar_; }

private:
    void present(const std::optional<CreateProgress>& progress);

    QLabel* words_;
    LinearProgress* bar_;
};

// What was made, with a row of its thumbnails that open the viewer, and the two ways on.
class CreateReadySheet : public QWidget {
    Q_OBJECT
public:
    explicit CreateReadySheet(CreateOutput output, QWidget* parent = nullptr);
    const CreateOutput& output() const { return output_; }

private:
    void look(int index);

    CreateOutput output_;
};

}  // namespace velto
