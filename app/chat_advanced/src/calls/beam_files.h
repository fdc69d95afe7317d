#pragma once
// Where a beam's files go and how they get there: the copies kept in "chat_beams", named so a
// name from the other device cannot reach outside it, and the receiver's ".part" file; whole
// copies and moves across file systems run on a worker.
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class BeamFiles {
public:
    static inline const QString keptFolderName = QStringLiteral("chat_beams");

    // The name with each character a file name may not hold (and each control character)
    // replaced by "_", cut to 200 bytes with its extension kept.
    static QString safeName(const QString& name);
    // "image", "video", "audio" or "file", by the MIME type (else the name's).
    static QString kindOf(const QString& mime, const QString& name);
    // Where a kept copy of `name` goes, in "chat_beams" of `supportFolder` (made when missing);
    // throws when the folder cannot be made.
    static QString keptPathFor(const QString& supportFolder, const QString& name);
    // Where the receiver writes beam `beamId` of `name` while it arrives.
    static QString partPathFor(const QString& temporaryFolder, const QString& beamId, const QString& name);
    // A whole copy of `source` as `kept`; throws when it fails.
    static QCoro::Task<> copyOffLoop(QString source, QString kept);
    // A finished `part` moved to `kept` across file systems: copied, then deleted.
    static QCoro::Task<> moveOffLoop(QString part, QString kept);
};

}  // namespace velto
