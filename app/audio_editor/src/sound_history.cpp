/*
 * Tracks the undo states as a list of file paths with a cursor, and deletes files as they drop out
 * of use. A session sets the folder first, then calls begin, and each step takes a path from fresh
 * and hands it to push. States that are dropped go through forget, which spares the fresh copy and
 * the clip.
 */
#include "audio_editor/src/sound_history.h"

#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace velto {

QString SoundHistory::fresh(const QString& prefix) {
    QString path;
    do {
        // The counter rises on each try, so the loop reaches a new name even within one
        // millisecond.
        path = QDir(folder_).filePath(prefix + QLatin1Char('-') + QString::number(Clock::nowUtc().millis()) +
                                      QLatin1Char('-') + QString::number(freshCounter_++) + QStringLiteral(".wav"));
    } while (QFileInfo::exists(path));
    return path;
}

void SoundHistory::begin(const QString& start, bool copied, std::optional<QString> clip) {
    if (copied) copied_ = start;
    clip_ = std::move(clip);
    states_ = {start};
    current_ = 0;
}

void SoundHistory::sweep() const {
    const QString start = states_.isEmpty() ? QString() : QFileInfo(states_.front()).absoluteFilePath();
    for (const QFileInfo& file : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString path = file.absoluteFilePath();
        if (path != start && (!clip_ || path != QFileInfo(*clip_).absoluteFilePath())) QFile::remove(path);
    }
}

void SoundHistory::push(const QString& path) {
    while (states_.size() > current_ + 1) forget(states_.takeLast());
    states_.append(path);
    ++current_;
    // A single state stays even when it alone passes the byte limit.
    while (states_.size() > limit || (current_ > 0 && keptBytes() > byteLimit)) {
        forget(states_.takeFirst());
        // Removing the front shifts the list, so the cursor steps down to stay on the same state.
        --current_;
    }
}

void SoundHistory::remove() const { QDir(folder_).removeRecursively(); }

void SoundHistory::setClip(const QString& path) {
    if (clip_ && !states_.contains(*clip_)) {
        const QString old = *clip_;
        // The clip is cleared first because forget would spare a path that is still the clip.
        clip_.reset();
        forget(old);
    }
    clip_ = path;
}

qint64 SoundHistory::keptBytes() const {
    // The set counts a file once even when it is a state and the clip together.
    QSet<QString> kept(states_.begin(), states_.end());
    if (copied_) kept.insert(*copied_);
    if (clip_) kept.insert(*clip_);
    qint64 bytes = 0;
    for (const QString& path : kept) bytes += QFileInfo(path).size();
    return bytes;
}

void SoundHistory::forget(const QString& path) const {
    if (path == copied_ || path == clip_) return;
    QFile::remove(path);
}

}  // namespace velto
