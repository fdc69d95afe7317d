#include "media/src/ui/open_file_dialog.h"

#include "toolkit/src/ui/file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

namespace velto {

QCoro::Task<std::optional<QString>> OpenFileDialog::chooseOne(FileTypeGroup types, QString confirmLabel) {
    if (hooks.chooser) co_return co_await hooks.chooser(std::move(types), std::move(confirmLabel));
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->setNameFilter(types.nameFilter());
    if (!confirmLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    auto answering = chosenFileOf(dialog);
    co_return co_await answering;
}

}  // namespace velto
