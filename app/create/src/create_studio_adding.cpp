/*
 * Sorts files by the type their name suggests, copies the pictures and videos into the draft one
 * after another, and reports each to the caller's add function once it is stored. The counts and
 * the first failure are gathered in a CreateAdded, whose message() turns them into the words
 * shown.
 */
#include "create/src/create_studio_adding.h"

#include "create/src/create_drafts.h"
#include "create/src/create_helpers.h"
#include "create/src/create_media_seconds.h"
#include "media/src/media_names.h"
#include "toolkit_core/src/debug_line.h"

#include <QRegularExpression>

namespace velto {

std::optional<QString> CreateAdded::message() const {
    if (failure) return QStringLiteral("Not all were added: ") + *failure;
    if (added > 0 && skipped > 0) return QStringLiteral("Only pictures and videos can be added.");
    return std::nullopt;
}

std::optional<ClipKind> createAddedKind(const QString& path) {
    // Splits at both kinds of slash, so only the last part of the path decides the type.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QString type = mimeFor(path.split(separators).last());
    if (type.startsWith(QStringLiteral("video/"))) return ClipKind::video;
    if (type.startsWith(QStringLiteral("image/"))) return ClipKind::photo;
    return std::nullopt;
}

QCoro::Task<CreateAdded> createBringInFiles(CreateDrafts& drafts, QString folder, QStringList paths,
                                            std::function<void(ClipKind, const QString& file, double length)> add) {
    CreateAdded result;
    for (const QString& path : paths) {
        const std::optional<ClipKind> kind = createAddedKind(path);
        if (!kind) {
            ++result.skipped;
            continue;
        }
        try {
            auto copying = drafts.bringIn(folder, path);
            const QString name = co_await copying;
            // A picture is handed over with 3 s; a video's length is read from the stored copy, so
            // the copying has to finish first.
            double length = 3;
            if (*kind == ClipKind::video) {
                auto reading = createMediaSeconds(createPath(folder, name), true);
                length = co_await reading;
            }
            add(*kind, name, length);
            ++result.added;
        } catch (const std::exception&) {
            // An exception from copying, reading the length or add ends the run here; files added
            // earlier stay counted.
            result.failure = errorText(std::current_exception());
            break;
        }
    }
    co_return result;
}

}  // namespace velto
