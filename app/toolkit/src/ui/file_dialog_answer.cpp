/*
 * Opens a file dialog and lets a coroutine await the answer: the choice, or nullopt when the
 * dialog is cancelled or destroyed. Neither function deletes the dialog; that stays with the
 * caller.
 */
#include "toolkit/src/ui/file_dialog_answer.h"

#include "toolkit_core/src/tasks.h"

#include <QFileDialog>
#include <memory>

namespace velto {

QCoro::Task<std::optional<QString>> chosenFileOf(QFileDialog* dialog) {
    // Shared with the handlers, so it still exists for a signal that comes after the coroutine has
    // ended.
    auto chosen = std::make_shared<Completion<std::optional<QString>>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { chosen->complete(file); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [chosen] { chosen->complete(std::nullopt); });
    // Without this, deleting the open dialog would leave the caller waiting for good.
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen->complete(std::nullopt); });
    // Opened only after the connections are made, so no answer is missed; open() returns at once.
    dialog->open();
    auto waiting = chosen->wait();
    co_return co_await waiting;
}

QCoro::Task<std::optional<QStringList>> chosenFilesOf(QFileDialog* dialog) {
    auto chosen = std::make_shared<Completion<std::optional<QStringList>>>();
    // filesSelected brings the whole choice as one list, so a single completion is enough.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& files) { chosen->complete(files); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [chosen] { chosen->complete(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen->complete(std::nullopt); });
    dialog->open();
    auto waiting = chosen->wait();
    co_return co_await waiting;
}

}  // namespace velto
