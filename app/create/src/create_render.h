#pragma once
// Making a create project into the media of a post. Here a post goes as pictures: every photo
// and text screen becomes one finished picture, "made_<n>.png" in the draft's folder with its
// overlays and caption painted in, and a video clip goes as its own file. What the pictures
// cannot carry is named in `leftOut` so the studio can tell the member.
#include "create/src/create_project.h"
#include "toolkit_core/src/listenable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CreateFrames;

struct CreateOutput {
    QStringList files{};  // full paths, in strip order
    bool isVideo = false;  // one made video; never here
    QStringList leftOut{};

    bool operator==(const CreateOutput&) const = default;
};

// How far a making is: the share done (0..1) and its words.
struct CreateProgress {
    double fraction = 0;
    QString words{};
    bool operator==(const CreateProgress&) const = default;
};

class CreateRender {
public:
    static constexpr int maxClips = 10;
    static const QString tooManyClips;
    static const QString stopped;

    // The project is read, never changed; `frames` reads the clips' pictures.
    CreateRender(CreateProject project, QString folder, CreateFrames& frames);
    CreateRender(CreateProject project, QString folder);

    // Fails with a CameraMediaException: too many clips, a stop, a write or an encoding that
    // failed. Pictures written before a failure stay.
    QCoro::Task<CreateOutput> run();
    // The making ends before its next clip; running FFmpeg work is cancelled at once.
    void stop();
    bool isStopped() const { return stopped_; }

    // None until the making starts.
    ValueNotifier<std::optional<CreateProgress>>& progress() { return progress_; }

    // The names of what a post made from the project leaves out, in a fixed order.
    static QStringList leftOutOf(const CreateProject& project);

private:
    CreateProject project_;
    QString folder_;
    CreateFrames& frames_;
    bool stopped_ = false;
    ValueNotifier<std::optional<CreateProgress>> progress_;
};

}  // namespace velto
