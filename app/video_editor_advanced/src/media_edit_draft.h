#pragma once
// Keeps the media editor's project as its draft (MediaDrafts kind "media_editor", key
// "project"): from when the page has opened until the work is saved or discarded, after every
// state change but not in the middle of a drag, and only when the project's JSON changed; an
// empty project clears the draft.
#include "video_editor_advanced/src/edit_project.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class MediaEditDraft {
public:
    static inline const QString kind = QStringLiteral("media_editor");
    static inline const QString key = QStringLiteral("project");

    // The project as it is now is the baseline; changes from it are kept.
    void start(const EditProject& project);
    // Nothing more is kept: the work was saved or discarded.
    void stop() { on_ = false; }
    // A drag begins and ends; the change that ends it keeps the draft.
    void hold() { holding_ = true; }
    void release() { holding_ = false; }
    void keep(const EditProject& project);
    static QCoro::Task<> clear();

private:
    bool on_ = false;
    bool holding_ = false;
    QString last_;
};

}  // namespace velto
