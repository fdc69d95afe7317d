/*
 * Asks for a target path and then writes the file there. The hook, when set, answers in place of
 * the dialog, and the suggested name is reduced to a plain one before either sees it.
 */
#include "media/src/ui/save_file_to_device.h"

#include "media/src/media_names.h"
#include "toolkit/src/ui/file_dialog_answer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace velto {

QCoro::Task<std::optional<QString>> SaveFileDialog::choose(QString suggestedName, std::optional<FileTypeGroup> types) {
    if (hooks.chooser) co_return co_await hooks.chooser(suggestedName);
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A save target need not exist yet, so any file name must be accepted.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (types) dialog->setNameFilter(types->nameFilter());
    dialog->selectFile(suggestedName);
    auto answering = chosenFileOf(dialog);
    co_return co_await answering;
}

QCoro::Task<std::optional<QString>> saveFileToDevice(FileToSave file, SaveKind, QString, QString name) {
    // The name comes from the sender: only its last part is offered.
    std::optional<QString> target = co_await SaveFileDialog::choose(MediaNames::plain(name));
    // An empty path counts as a cancel too: nothing is written and the caller gets none.
    if (!target || target->isEmpty()) co_return std::nullopt;
    writeFileTo(file, *target);
    co_return media_saving::saved;
}

}  // namespace velto
