/*
 * Wraps one OpenSSL digest context per object: bytes go in through add in any number of pieces,
 * and hex closes the digest. Each OpenSSL failure becomes a std::runtime_error.
 */
#include "create/src/create_cloud_digest.h"

#include <QByteArray>
#include <QFile>
#include <openssl/evp.h>
#include <stdexcept>

namespace velto {

CreateCloudDigest::CreateCloudDigest() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        // The destructor doesn't run when a constructor throws, so the context is freed here;
        // freeing null does nothing.
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("SHA-256 is not available");
    }
}

CreateCloudDigest::~CreateCloudDigest() { EVP_MD_CTX_free(context_); }

void CreateCloudDigest::add(QByteArrayView bytes) {
    if (!bytes.isEmpty() && EVP_DigestUpdate(context_, bytes.data(), size_t(bytes.size())) != 1)
        throw std::runtime_error("the bytes could not be hashed");
}

QString CreateCloudDigest::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalizing ends the context, so neither add nor hex may follow. The 32 bytes become 64
    // characters.
    if (EVP_DigestFinal_ex(context_, digest, &length) != 1) throw std::runtime_error("the digest could not be made");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString CreateCloudDigest::ofFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    CreateCloudDigest digest;
    // Large reads keep the read calls few; one buffer is reused for the whole file.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0) throw std::runtime_error("the file could not be read");
        if (read == 0) break;
        // Only the bytes just read are hashed, as a short last read leaves older bytes behind it
        // in the buffer.
        digest.add(QByteArrayView(buffer.constData(), read));
    }
    return digest.hex();
}

}  // namespace velto
