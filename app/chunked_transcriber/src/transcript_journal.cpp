/*
 * Keeps a map of finished pieces in step with one JSON file per recording. Opening hashes the
 * recording's path, size and modified time into a file name and loads what is stored there. Each
 * put changes the map first and then rewrites the whole file from it; clearing empties the map and
 * then removes the file. Exceptions from reading and writing end here as debug lines, so a caller
 * gets no journal from a failed open and carries on from memory after a failed save.
 */
#include "chunked_transcriber/src/transcript_journal.h"

#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace velto {

namespace {

using std::chrono::milliseconds;

// The constants and the order, XOR before multiply, decide every file name: after a change here,
// journals already stored would no longer be found.
quint64 fnv1a64(const QByteArray& bytes) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        // Plain char may be signed; without the cast a UTF-8 byte above 0x7F would be
        // sign-extended and flip the upper 56 bits too.
        hash ^= quint8(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QString journalFolder() {
    const QString support = AppFolders::support();
    if (support.isEmpty()) throw std::runtime_error("no support folder");
    return QDir(support).filePath(QStringLiteral("transcripts"));
}

}  // namespace

TranscriptJournal::TranscriptJournal(QString filePath, std::map<QString, Cues> pieces)
    : filePath_(std::move(filePath)), pieces_(std::move(pieces)) {}

QString TranscriptJournal::identityOf(const QString& path) {
    const QFileInfo file(path);
    return QStringLiteral("%1|%2|%3")
        .arg(file.absoluteFilePath())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch());
}

QString TranscriptJournal::fileNameOf(const QString& identity) {
    return QStringLiteral("%1.json").arg(fnv1a64(identity.toUtf8()), 16, 16, QLatin1Char('0'));
}

QString TranscriptJournal::pieceKey(milliseconds from, milliseconds length) {
    return QStringLiteral("%1-%2").arg(from.count()).arg(length.count());
}

std::optional<TranscriptJournal> TranscriptJournal::open(const QString& path) {
    try {
        // A folder or a missing path ends here without a debug line, since it is not a failure.
        if (!QFileInfo(path).isFile()) return std::nullopt;
        const QString filePath = QDir(journalFolder()).filePath(fileNameOf(identityOf(path)));
        std::map<QString, Cues> pieces;
        if (QFileInfo::exists(filePath)) {
            QFile file(filePath);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString()).toStdString());
            pieces = parse(file.readAll());
        }
        return TranscriptJournal(filePath, std::move(pieces));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("transcript journal: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// A document of another shape holds no pieces; only text that is not JSON at all fails.
std::map<QString, TranscriptJournal::Cues> TranscriptJournal::parse(const QByteArray& text) {
    std::map<QString, Cues> pieces;
    // An empty file counts as a journal without pieces and must not reach the parser, whose
    // refusal would make open answer none.
    if (text.isEmpty()) return pieces;
    const std::optional<Json> document = json::parse(text);
    if (!document) throw std::runtime_error("the journal is not JSON");
    const std::optional<Json> members = json::object(*document, "pieces");
    if (!members) return pieces;
    for (const auto& [key, value] : members->items()) {
        if (!value.is_array()) continue;
        Cues cues;
        for (const Json& item : value)
            if (auto cue = TimedWords::fromJson(item)) cues.push_back(*cue);
        // The key is kept even when no item could be read: an empty list means the piece is done
        // and had no words.
        pieces[QString::fromStdString(key)] = std::move(cues);
    }
    return pieces;
}

const TranscriptJournal::Cues* TranscriptJournal::piece(milliseconds from, milliseconds length) const {
    const auto found = pieces_.find(pieceKey(from, length));
    // The pointer leads into the map, so it must not be used after clear(). Null means not
    // transcribed yet, which differs from an empty list.
    return found == pieces_.end() ? nullptr : &found->second;
}

void TranscriptJournal::put(milliseconds from, milliseconds length, Cues words) {
    pieces_[pieceKey(from, length)] = std::move(words);
    save();
}

void TranscriptJournal::save() const {
    try {
        Json members = Json::object();
        for (const auto& [key, cues] : pieces_) {
            Json list = Json::array();
            for (const TimedWords& cue : cues) list.push_back(cue.toJson());
            members[key.toStdString()] = std::move(list);
        }
        // Opening does not create the folder, so the first save has to.
        if (!QDir().mkpath(QFileInfo(filePath_).absolutePath()))
            throw std::runtime_error(QStringLiteral("cannot create %1").arg(QFileInfo(filePath_).absolutePath()).toStdString());
        writeThroughPart(filePath_, json::dump(Json{{"pieces", std::move(members)}}));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("transcript journal save: ") + QString::fromUtf8(error.what()));
    }
}

void TranscriptJournal::clear() {
    pieces_.clear();
    if (QFile::exists(filePath_) && !QFile::remove(filePath_))
        debugLine(QStringLiteral("transcript journal clear: cannot remove ") + filePath_);
}

}  // namespace velto
