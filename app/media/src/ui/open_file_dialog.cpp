#include "media/src/ui/open_file_dialog.h"

#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <memory>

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
    auto chosen = std::make_shared<Completion<std::optional<QString>>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { chosen->complete(file); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [chosen] { chosen->complete(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen->complete(std::nullopt); });
    dialog->open();
    auto waiting = chosen->wait();
    co_return co_await waiting;
}

}  // namespace velto
