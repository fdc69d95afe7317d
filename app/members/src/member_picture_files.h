#pragma once
// The member pictures' files: one per member in the folder "velto_members" of the support
// folder, named by the member's user id, holding the service's bytes unchanged (a file of 0
// bytes says the member has no picture). The file's modification time is when the answer was
// last obtained. Only ids above 0 ever name a file; nothing here throws.
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MemberPictureFiles {
public:
    struct Read {
        QByteArray bytes;
        Timestamp modified;
    };

    // `supportFolder` empty: the application's own support folder.
    explicit MemberPictureFiles(QString supportFolder = {});

    // Empty for an id below 1 or when there is no support folder.
    QString pathOf(qint64 userId) const;
    // None when there is no file or it cannot be read; the read runs off the UI loop.
    QCoro::Task<std::optional<Read>> read(qint64 userId) const;
    // Writes the bytes and dates the file `at`, so its age is the answer's age.
    void write(qint64 userId, const QByteArray& bytes, Timestamp at) const;
    void remove(qint64 userId) const;
    // Every member's file.
    void removeAll() const;

private:
    QString supportFolder_;
};

}  // namespace velto
