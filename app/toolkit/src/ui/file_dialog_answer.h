#pragma once
// The answer of a file dialog the caller has set up: the file (or files) chosen in it, or none
// once it is cancelled or goes away unanswered.
#include <QString>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

class QFileDialog;

namespace velto {

// Opens `dialog` (window-modal) and waits for its answer.
QCoro::Task<std::optional<QString>> chosenFileOf(QFileDialog* dialog);
// The same for a dialog that lets several files be chosen (QFileDialog::ExistingFiles).
QCoro::Task<std::optional<QStringList>> chosenFilesOf(QFileDialog* dialog);

}  // namespace velto
