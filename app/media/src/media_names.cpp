/*
 * Turns paths and outside names into file names that can be handed on, and extensions into MIME
 * types. The functions are pure text work and touch no disk; clean falls back on the current local
 * time when it must date a name and was given no time. It builds those dated names from stamp,
 * while plain and mimeFor stand alone.
 */
#include "media/src/media_names.h"

#include "toolkit_core/src/clock.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace velto {

QString MediaNames::plain(const QString& name, const QString& fallback) {
    // Backslashes become slashes first, so a Windows path is cut at its folders too:
    // "C:\dir\x.txt" gives "x.txt". A name ending in a slash has an empty last part and takes the
    // fallback.
    const QString plain = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Joined to a folder, "." and ".." would mean the folder itself or its parent, not a file in
    // it.
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String("..")) return fallback;
    return plain;
}

QString MediaNames::stamp(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("%1%2%3_%4%5%6")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(clock.hour(), 2, 10, QLatin1Char('0'))
        .arg(clock.minute(), 2, 10, QLatin1Char('0'))
        .arg(clock.second(), 2, 10, QLatin1Char('0'));
}

QString MediaNames::clean(const QString& path, const QString& kind, std::optional<QDateTime> at) {
    // Ten digits or more with an underscore, repeated: "1709800000000_1709800000001_cat.jpg"
    // becomes "cat.jpg", but "20240307_090503.jpg" keeps its eight-digit date.
    static const QRegularExpression stamps(QStringLiteral("^(\\d{10,}_)+"));
    static const QRegularExpression onlyNumber(QStringLiteral("^\\d+$"));

    QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    name.remove(stamps);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = name;
    QString extension;
    // A dot in first place is part of the name, not the start of an extension.
    if (dot > 0) {
        base = name.left(dot);
        extension = name.mid(dot + 1);
    }
    const bool video = kind == QLatin1String("video");
    const bool audio = kind == QLatin1String("audio");
    if (extension.isEmpty()) extension = video ? "mp4" : audio ? "m4a" : "jpg";
    // A base of digits alone says nothing, so "12345.png" becomes "IMG_20240307_090503.png": the
    // date replaces the base, the extension stays.
    if (!base.isEmpty() && !onlyNumber.match(base).hasMatch()) return base + QLatin1Char('.') + extension;
    const QString prefix = video ? "VID" : audio ? "REC" : "IMG";
    return prefix + QLatin1Char('_') + stamp(at.value_or(Clock::nowLocal())) + QLatin1Char('.') + extension;
}

QString mimeFor(const QString& name) {
    static const QHash<QString, QString> types{
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"heic", "image/heic"},
        {"heif", "image/heif"},
        {"bmp", "image/bmp"},
        {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},
        {"mov", "video/quicktime"},
        {"webm", "video/webm"},
        {"mkv", "video/x-matroska"},
        {"avi", "video/x-msvideo"},
        {"3gp", "video/3gpp"},
        {"wmv", "video/x-ms-wmv"},
        {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},
        {"aac", "audio/aac"},
        {"wav", "audio/wav"},
        {"ogg", "audio/ogg"},
        {"oga", "audio/ogg"},
        {"opus", "audio/ogg"},
        {"flac", "audio/flac"},
        {"wma", "audio/x-ms-wma"},
        {"amr", "audio/amr"},
        {"mid", "audio/midi"},
        {"midi", "audio/midi"},
        {"weba", "audio/webm"},
        {"pdf", "application/pdf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"odp", "application/vnd.oasis.opendocument.presentation"},
        {"rtf", "application/rtf"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
    };
    // The table's keys are lower case, so "A.JPG" is looked up as "jpg". The last dot decides:
    // "notes.tar.gz" asks for "gz", which is not in the table.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QStringLiteral("application/octet-stream");
    return types.value(name.mid(dot + 1).toLower(), QStringLiteral("application/octet-stream"));
}

}  // namespace velto
