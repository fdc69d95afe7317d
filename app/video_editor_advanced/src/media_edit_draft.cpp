/*
 * Compares the project's JSON text with the last one seen, and saves or clears the stored draft
 * only when they differ.
 */
#include "video_editor_advanced/src/media_edit_draft.h"

#include "media/src/media_drafts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

void MediaEditDraft::start(const EditProject& project) {
    last_ = QString::fromUtf8(json::dump(project.toJson()));
    on_ = true;
}

void MediaEditDraft::keep(const EditProject& project) {
    if (!on_ || holding_) return;
    const QString text = QString::fromUtf8(json::dump(project.toJson()));
    if (text == last_) return;
    // Remembered before the save or clear begins, so another call with the same project does no
    // work.
    last_ = text;
    if (project.isEmpty()) {
        startTask(QStringLiteral("media edit: clear draft"), clear());
    } else {
        MediaDrafts::instance().save(kind, key, project.toJson());
    }
}

QCoro::Task<> MediaEditDraft::clear() { return MediaDrafts::instance().clear(kind, key); }

}  // namespace velto
