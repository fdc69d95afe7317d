/*
 * Takes picked pictures into the note files and hands a finished PDF out, either to a place the
 * member chooses or to the share sheet. For pictures, the pick is read whole into memory before
 * the first one is stored, and a later failure takes the stored ones out again. For a PDF, the
 * bytes go to disk first on both ways out. Picture failures end in a banner here, while PDF
 * failures are thrown to the caller.
 */
#include "notes/src/ui/document_handout.h"

#include "media/src/platform_sharing.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "notes/src/services/note_files.h"
#include "notes/src/ui/document_pages.h"
#include "platform/src/app_folders.h"
#include "toolkit/src/still_shown.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace velto {

namespace {

const QString pdfType = QStringLiteral("application/pdf");

// Both refusals are thrown as plain words, because scanPages puts the text of the exception into
// its banner.
QByteArray readPicked(const QString& path) {
    // A file past the limit is refused before it is read whole.
    if (QFileInfo(path).size() > NoteFiles::maxBytes) throw std::runtime_error(NoteFiles::tooLarge.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1 could not be read.").arg(QFileInfo(path).fileName()).toStdString());
    return file.readAll();
}

// QSaveFile writes beside the target and puts the file in place at commit, so a failed or short
// write leaves a file already at that path as it was. Throws with Qt's reason.
void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("The file could not be written: %1").arg(file.errorString()).toStdString());
}

}  // namespace

FileTypeGroup pagePictureTypes() {
    return FileTypeGroup{QStringLiteral("Pictures of pages"),
                         {QStringLiteral("image/jpeg"), QStringLiteral("image/png")},
                         {QStringLiteral("public.jpeg"), QStringLiteral("public.png")},
                         {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
}

QCoro::Task<QStringList> scanPages(QWidget* context, NoteFiles& files) {
    StillShown shown(context);
    // The one way out for a failure: an empty list, with a banner unless the words contain
    // "cancel" in upper or lower case, or the context is gone.
    const auto fail = [&](const QString& error) {
        if (!error.toLower().contains(QStringLiteral("cancel")) && shown)
            NotificationBar::show(context, QStringLiteral("Could not scan: ") + error);
        return QStringList();
    };
    auto choosing = attempt([] { return OpenFileDialog::chooseSeveral(pagePictureTypes(), QString()); });
    const Attempt<std::optional<QStringList>> paths = co_await choosing;
    if (!paths) co_return fail(errorText(paths.failure()));
    // Two layers: the Attempt holds a dialog that failed, the optional inside it a dialog closed
    // without a pick. The second ends quietly.
    if (!*paths) co_return QStringList();
    // Read before anything is stored, so an unreadable or too large file among several ends the
    // pick with nothing to take back.
    QList<QByteArray> pictures;
    try {
        for (const QString& path : **paths) pictures.append(readPicked(path));
    } catch (...) {
        co_return fail(errorText(std::current_exception()));
    }
    QStringList references;
    for (const QByteArray& picture : pictures) {
        auto adding = attempt(files.add(picture, document_pages::typeOf(picture)));
        const Attempt<QString> added = co_await adding;
        if (!added) {
            // Pictures of a pick that failed half-way would belong to no page.
            for (const QString& reference : references) files.remove(reference);
            co_return fail(errorText(added.failure()));
        }
        references.append(*added);
    }
    co_return references;
}

QCoro::Task<> sharePdf(QWidget* context, QByteArray bytes, QString fileName, bool save, QString subject) {
    // Just the banner depends on this. A path chosen while the page was closing still gets its
    // file.
    StillShown shown(context);
    if (save) {
        auto choosing = SaveFileDialog::choose(fileName, FileTypeGroup{QStringLiteral("PDF"), {pdfType},
                                                                       {QStringLiteral("com.adobe.pdf")},
                                                                       {QStringLiteral("pdf")}});
        const std::optional<QString> path = co_await choosing;
        if (!path) co_return;
        writeFile(*path, bytes);
        if (shown) NotificationBar::show(context, QStringLiteral("Saved."));
        co_return;
    }
    const QString folder = AppFolders::temporaryChild(QStringLiteral("notes_pdf"));
    if (folder.isEmpty()) throw std::runtime_error("No folder for the PDF.");
    // The share sheet is given a path, not bytes, so the PDF must be on disk, under the name it is
    // shared with, before the sheet opens.
    const QString path = QDir(folder).filePath(fileName);
    writeFile(path, bytes);
    auto sharing = ShareSheet::open({SharedFile{path, pdfType}}, subject);
    co_await sharing;
}

}  // namespace velto
