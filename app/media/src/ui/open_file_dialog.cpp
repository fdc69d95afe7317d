/*
 * Builds an open dialog for one type group and turns its answer into a task. Both choosers pass
 * the request to their own hook when one is set; otherwise they share one dialog setup and differ
 * in the file mode and in whether one path or a list comes back.
 */
#include "media/src/ui/open_file_dialog.h"

#include "toolkit/src/ui/file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

namespace velto {

namespace {

QFileDialog* openDialog(const FileTypeGroup& types, const QString& confirmLabel, QFileDialog::FileMode mode) {
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    // The dialog deletes itself when it closes, so nothing here frees it and the pointer must not
    // be kept past the answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(mode);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->setNameFilter(types.nameFilter());
    // An empty label leaves the accept button with its default text.
    if (!confirmLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    return dialog;
}

}  // namespace

QCoro::Task<std::optional<QString>> OpenFileDialog::chooseOne(FileTypeGroup types, QString confirmLabel) {
    if (hooks.chooser) co_return co_await hooks.chooser(std::move(types), std::move(confirmLabel));
    auto answering = chosenFileOf(openDialog(types, confirmLabel, QFileDialog::ExistingFile));
    co_return co_await answering;
}

QCoro::Task<std::optional<QStringList>> OpenFileDialog::chooseSeveral(FileTypeGroup types, QString confirmLabel) {
    if (hooks.severalChooser) co_return co_await hooks.severalChooser(std::move(types), std::move(confirmLabel));
    auto answering = chosenFilesOf(openDialog(types, confirmLabel, QFileDialog::ExistingFiles));
    co_return co_await answering;
}

}  // namespace velto
