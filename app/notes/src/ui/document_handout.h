#pragma once
// What the document page shares with the note editor: picking page pictures into the note
// files (scanPages) and handing a PDF out through the save dialog or the share sheet (sharePdf).
#include "platform/src/file_type_group.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class NoteFiles;

// "Pictures of pages": JPEG and PNG.
FileTypeGroup pagePictureTypes();

// Lets the member pick pictures, stores each and gives their references in order; empty when
// nothing was picked or anything failed (the banner says why, unless the member cancelled).
// When one picture cannot be stored, those stored before it are removed again.
QCoro::Task<QStringList> scanPages(QWidget* context, NoteFiles& files);

// With `save`, asks where to save and writes the PDF there ("Saved."); otherwise hands it to
// the share sheet with `subject`. Failures reach the caller.
QCoro::Task<> sharePdf(QWidget* context, QByteArray bytes, QString fileName, bool save, QString subject);

}  // namespace velto
