#pragma once
// A whole note as an A4 PDF: text blocks as paragraphs, lists with their tick boxes, sheets as
// tables of their computed values, and each page picture of a document on a page of its own.
// The note editor exports through it and hands the bytes to sharePdf.
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace velto {

class NoteFiles;

// The faces the PDF is written in: Noto Sans from the package's resources, or Qt's default
// sans font when the regular face is not there.
struct NotePdfTheme {
    QFont base;
    QFont bold;
    bool embedded = false;  // whether Noto Sans was found

    // The theme of this run, made once.
    static const NotePdfTheme& shared();
    // The theme from the first of the resource folders that holds each face.
    static NotePdfTheme from(const QStringList& folders);
};

class NotePdf {
public:
    // The PDF of the note's text; page pictures come from `files`. A broken picture or a
    // failing writer ends it with that error; missing pictures are announced in the PDF.
    static QCoro::Task<QByteArray> build(QString text, QString title, NoteFiles& files,
                                         const NotePdfTheme& theme = NotePdfTheme::shared());
    // The title without the characters file names cannot hold, at most 80 characters, "Note"
    // when nothing is left, with ".pdf".
    static QString fileName(const QString& title);
};

}  // namespace velto
