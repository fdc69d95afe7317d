#pragma once
// Bringing picked or recorded files into a draft as clips: pictures and videos are copied into
// the draft's folder one by one, each becoming a clip as soon as it is in; anything else is
// skipped. The studio's Add menu and start action use it.
#include "create/src/create_kinds.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CreateDrafts;

struct CreateAdded {
    int added = 0;
    int skipped = 0;  // neither a picture nor a video
    std::optional<QString> failure{};  // why the rest was not added

    // The banner's words after adding, or none. A failure is told as it is; the sentence about
    // file types only when files were skipped for their type and nothing failed.
    std::optional<QString> message() const;
};

// The kind a file of that name is added as, or none for anything but pictures and videos.
std::optional<ClipKind> createAddedKind(const QString& path);

// Copies each file into `folder` in order and hands its stored name, kind and (for a video)
// length to `add`; the first failed copy ends the run.
QCoro::Task<CreateAdded> createBringInFiles(CreateDrafts& drafts, QString folder, QStringList paths,
                                            std::function<void(ClipKind, const QString& file, double length)> add);

}  // namespace velto
