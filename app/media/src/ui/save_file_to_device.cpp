#include "media/src/ui/save_file_to_device.h"

#include "media/src/media_names.h"
#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <memory>

namespace velto {

QCoro::Task<std::optional<QString>> SaveFileDialog::choose(QString suggestedName, std::optional<FileTypeGroup> types) {
    if (hooks.chooser) co_return co_await hooks.chooser(suggestedName);
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (types) dialog->setNameFilter(types->nameFilter());
    dialog->selectFile(suggestedName);
    auto chosen = std::make_shared<Completion<std::optional<QString>>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { chosen->complete(file); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [chosen] { chosen->complete(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen->complete(std::nullopt); });
    dialog->open();
    auto waiting = chosen->wait();
    co_return co_await waiting;
}

QCoro::Task<std::optional<QString>> saveFileToDevice(FileToSave file, SaveKind, QString, QString name) {
    // The name comes from the sender: only its last part is offered.
    std::optional<QString> target = co_await SaveFileDialog::choose(MediaNames::plain(name));
    if (!target || target->isEmpty()) co_return std::nullopt;
    writeFileTo(file, *target);
    co_return media_saving::saved;
}

}  // namespace velto
