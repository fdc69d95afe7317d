#pragma once
// The fields and files of a multipart form post, as the test service's message routes read
// them.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace velto {

struct FormPart {
    QByteArray value;
    QString fileName;  // empty for a plain field
    QString contentType;
};

// None when the body is not a well-formed multipart form of that content type.
std::optional<QMap<QString, FormPart>> parseForm(const QByteArray& contentType, const QByteArray& body);

}  // namespace velto
