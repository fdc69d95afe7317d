/*
 * Makes the sealed form of a plaintext on demand, at whatever position is read. readData() loops
 * over readAt(), which serves the header, the ciphertext or the tag; sealTo() moves the single
 * cipher forward to the place needed, and restart() begins it again when a reader goes back. The
 * plaintext stays in memory whole, and only the sealed bytes are made in pieces.
 */
#include "e2e/src/sealed_file_stream.h"

#include "e2e/src/crypto.h"
#include "e2e/src/integrity_labels.h"
#include "e2e/src/velto_e2e.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// What one call to OpenSSL takes, and the size of the pieces thrown away when skipping ahead.
constexpr qint64 kPiece = 1 << 16;

const unsigned char* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }

}  // namespace

SealedFileStream::SealedFileStream(QByteArray plain, QByteArray key, QByteArray nonce)
    : plain_(std::move(plain)), key_(std::move(key)), header_(VeltoE2e::fileMagic + nonce) {
    // Unbuffered because readData() takes its place from pos(), which read-ahead by QIODevice
    // could leave behind the place being filled.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SealedFileStream::~SealedFileStream() {
    if (cipher_) EVP_CIPHER_CTX_free(cipher_);
    crypto::wipe(key_);
}

// GCM ciphertext is as long as its plaintext, so the full size is known before anything is sealed.
qint64 SealedFileStream::sealedSize(qint64 plainSize) {
    return qint64(VeltoE2e::fileMagic.size()) + crypto::nonceSize + plainSize + crypto::tagSize;
}

// Using a GCM nonce again under the same key is acceptable only because the plaintext is the same
// too, so plain_, key_ and the header must not change after construction.
bool SealedFileStream::restart() {
    if (cipher_) EVP_CIPHER_CTX_free(cipher_);
    cipher_ = EVP_CIPHER_CTX_new();
    sealed_ = 0;
    tag_.clear();
    const QByteArray nonce = header_.mid(VeltoE2e::fileMagic.size());
    const QByteArray aad = labels::bytes(labels::file);
    int written = 0;
    // The sizes are tested first because EVP_EncryptInit_ex takes bare pointers and reads a full
    // key and nonce from them. The label goes in with no output buffer, which makes it associated
    // data, and that has to come before any plaintext.
    return cipher_ && key_.size() == crypto::aesKeySize && nonce.size() == crypto::nonceSize &&
           EVP_EncryptInit_ex(cipher_, EVP_aes_256_gcm(), nullptr, bytesOf(key_), bytesOf(nonce)) == 1 &&
           EVP_EncryptUpdate(cipher_, nullptr, &written, bytesOf(aad), int(aad.size())) == 1;
}

bool SealedFileStream::sealTo(qint64 to, char* out) {
    QByteArray discarded;
    while (sealed_ < to) {
        const qint64 count = std::min(kPiece, to - sealed_);
        unsigned char* into = out ? reinterpret_cast<unsigned char*>(out) : nullptr;
        if (!into) {
            discarded.resize(count);
            into = reinterpret_cast<unsigned char*>(discarded.data());
        }
        int written = 0;
        if (EVP_EncryptUpdate(cipher_, into, &written, bytesOf(plain_) + sealed_, int(count)) != 1 || written != count)
            return false;
        sealed_ += count;
        if (out) out += count;
    }
    // Finishes the cipher as soon as the last plaintext byte is in, and at once for an empty file.
    // The test of tag_ keeps a later call from finishing the same context twice.
    if (sealed_ == plain_.size() && tag_.isEmpty()) {
        int tail = 0;
        tag_.resize(crypto::tagSize);
        unsigned char end[16];
        if (EVP_EncryptFinal_ex(cipher_, end, &tail) != 1 ||
            EVP_CIPHER_CTX_ctrl(cipher_, EVP_CTRL_GCM_GET_TAG, crypto::tagSize, tag_.data()) != 1)
            return false;
    }
    return true;
}

// Fills the whole of what is asked, up to the end: a short read would end readAll() early.
qint64 SealedFileStream::readData(char* data, qint64 maxSize) {
    qint64 done = 0;
    while (done < maxSize) {
        const qint64 got = readAt(pos() + done, data + done, maxSize - done);
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

qint64 SealedFileStream::readAt(qint64 at, char* data, qint64 maxSize) {
    const qint64 headerSize = header_.size();
    const qint64 plainEnd = headerSize + plain_.size();
    // Zero at the end makes readData() stop its loop and return what it has so far.
    if (at >= size() || maxSize <= 0) return 0;
    if (at < headerSize) {
        const qint64 count = std::min(maxSize, headerSize - at);
        std::memcpy(data, header_.constData() + at, size_t(count));
        return count;
    }
    // The cipher only goes forward: a read before where it stands begins again.
    const qint64 wanted = std::min(at, plainEnd) - headerSize;
    if ((!cipher_ || wanted < sealed_) && !restart()) {
        setErrorString(QStringLiteral("The file could not be sealed."));
        return -1;
    }
    // Skipping ahead still has to encrypt what lies between: with 65536 bytes taken and 100000
    // wanted, 34464 are sealed and thrown away.
    if (!sealTo(wanted, nullptr)) {
        setErrorString(QStringLiteral("The file could not be sealed."));
        return -1;
    }
    if (at < plainEnd) {
        // At most one piece a call: a request for 200000 bytes inside the ciphertext is met by
        // readData() with three pieces of 65536 and one of 3392.
        const qint64 count = std::min({maxSize, plainEnd - at, kPiece});
        if (!sealTo(sealed_ + count, data)) {
            setErrorString(QStringLiteral("The file could not be sealed."));
            return -1;
        }
        return count;
    }
    if (!sealTo(plain_.size(), nullptr)) {
        setErrorString(QStringLiteral("The file could not be sealed."));
        return -1;
    }
    // The tag may be read in parts: at offset 10 of a 16-byte tag, at most 6 bytes are left.
    const qint64 offset = at - plainEnd;
    const qint64 count = std::min(maxSize, qint64(crypto::tagSize) - offset);
    std::memcpy(data, tag_.constData() + offset, size_t(count));
    return count;
}

// The key and nonce are drawn once here and captured, so a repeated upload sends identical bytes,
// while another call gets its own pair. The returned function keeps the plaintext and the raw key
// in memory for as long as it lives.
SealedUpload sealedUploadOf(QByteArray plain) {
    const QByteArray key = crypto::randomBytes(crypto::aesKeySize);
    const QByteArray nonce = crypto::randomBytes(crypto::nonceSize);
    const qint64 size = SealedFileStream::sealedSize(plain.size());
    return SealedUpload{VeltoE2e::b64(key), size, [plain, key, nonce] {
                            return std::shared_ptr<QIODevice>(std::make_shared<SealedFileStream>(plain, key, nonce));
                        }};
}

}  // namespace velto
