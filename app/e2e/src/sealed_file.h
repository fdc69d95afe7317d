#pragma once
// A file sealed under a new key: the sealed bytes to upload and the key (base64url, 43
// characters) that travels inside a sealed text.
#include <QByteArray>
#include <QString>

namespace velto {

struct SealedFile {
    QByteArray bytes;
    QString key;
};

}  // namespace velto
