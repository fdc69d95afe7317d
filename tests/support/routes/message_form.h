#pragma once
// The fields and files of a multipart form post, as the test service's message routes read
// them.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

namespace velto {

struct FormPart {
    QByteArray value;
    QString fileName;  // empty for a plain field
    QString contentType;
};

using FormParts = QList<QPair<QString, FormPart>>;

// None when the body is not a well-formed multipart form of that content type. A name given
// more than once keeps its last part.
std::optional<QMap<QString, FormPart>> parseForm(const QByteArray& contentType, const QByteArray& body);
// Every part with its name, in the order sent, repeated names included ("media[]").
std::optional<FormParts> parseFormParts(const QByteArray& contentType, const QByteArray& body);

}  // namespace velto
