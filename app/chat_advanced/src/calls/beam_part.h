#pragma once
// The ".part" file a received beam is written into while it arrives, in the private temporary
// folder. It is deleted when the beam fails or ends early; a finished one is moved into
// "chat_beams" by the beam and then let go.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class BeamPart {
public:
    BeamPart() = default;
    BeamPart(const BeamPart&) = delete;
    BeamPart& operator=(const BeamPart&) = delete;
    ~BeamPart() { drop(); }

    // A new empty ".part" for beam `beamId` of `name` in `folder`, open for writing; the reason
    // when it cannot be made.
    std::optional<QString> open(const QString& folder, const QString& beamId, const QString& name);
    bool isOpen() const { return file_ && file_->isOpen(); }
    // The reason when `bytes` could not all be written.
    std::optional<QString> write(const QByteArray& bytes);
    // Written out and closed; its path stays until it is dropped.
    void close();
    // The closed file moved to `kept`: renamed by `moveFile` (rename() when empty), and across
    // file systems copied off the UI loop; throws when the copy fails.
    QCoro::Task<> moveTo(QString kept, std::function<bool(const QString& from, const QString& to)> moveFile);
    // A rename of the file system; false when it cannot (another file system, say).
    static bool rename(const QString& from, const QString& to);
    // Closed and deleted.
    void drop();
    // Let go without deleting, before a new beam.
    void forget();
    const std::optional<QString>& path() const { return path_; }

private:
    std::unique_ptr<QFile> file_;
    std::optional<QString> path_;
};

}  // namespace velto
