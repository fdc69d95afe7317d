/*
 * Cuts a raw multipart body into named parts by searching for the boundary text, keeping nothing
 * between calls. parseFormParts walks the bytes once and gives the parts in order; parseForm folds
 * that result into a map. A part without its blank line or a following delimiter fails the whole
 * form.
 */
#include "routes/message_form.h"

#include <QRegularExpression>

namespace velto {

namespace {

QString headerParam(const QByteArray& header, const char* name) {
    const QRegularExpression pattern(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return pattern.match(QString::fromUtf8(header)).captured(1);
}

}  // namespace

std::optional<QMap<QString, FormPart>> parseForm(const QByteArray& contentType, const QByteArray& body) {
    const std::optional<FormParts> ordered = parseFormParts(contentType, body);
    if (!ordered) return std::nullopt;
    QMap<QString, FormPart> parts;
    for (const auto& [name, part] : *ordered) parts.insert(name, part);
    return parts;
}

std::optional<FormParts> parseFormParts(const QByteArray& contentType, const QByteArray& body) {
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0) return std::nullopt;
    // 9 is the length of "boundary=".
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    FormParts parts;
    qsizetype from = body.indexOf(delimiter);
    if (from < 0) return std::nullopt;
    for (;;) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--") return parts;
        from += 2;  // CRLF after the delimiter
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", from);
        const qsizetype next = body.indexOf("\r\n" + delimiter, from);
        // The blank line has to come before the next delimiter, or this part would take its
        // headers from a later one.
        if (headersEnd < 0 || next < 0 || headersEnd > next) return std::nullopt;
        const QByteArray headers = body.mid(from, headersEnd - from);
        FormPart part;
        // The value stops before the CRLF that belongs to the delimiter, so file bytes stay exact.
        part.value = body.mid(headersEnd + 4, next - headersEnd - 4);
        part.fileName = headerParam(headers, "filename");
        for (const QByteArray& line : headers.split('\n'))
            if (line.toLower().startsWith("content-type:")) part.contentType = QString::fromUtf8(line.mid(13).trimmed());
        parts.append({headerParam(headers, "name"), part});
        // Skips that CRLF, as the loop expects to start on a delimiter.
        from = next + 2;
    }
}

}  // namespace velto
