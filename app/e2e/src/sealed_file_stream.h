#pragma once
// A file sealed as VeltoE2e::sealFile seals it (the magic line, the nonce, the AES-256-GCM
// ciphertext, the tag), made slice by slice as an upload reads it, so that a large file's sealed
// copy is never held whole. Read from an earlier place, it seals again from the start: the same
// key and nonce give the same bytes, so a body sent twice is the same body.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

struct evp_cipher_ctx_st;

namespace velto {

class SealedFileStream : public QIODevice {
public:
    // `key` is a raw AES-256 key and `nonce` 12 bytes; opened for reading.
    SealedFileStream(QByteArray plain, QByteArray key, QByteArray nonce);
    ~SealedFileStream() override;

    static qint64 sealedSize(qint64 plainSize);

    bool isSequential() const override { return false; }
    qint64 size() const override { return sealedSize(plain_.size()); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // One piece from `at`: the header, a slice of ciphertext, or the tag.
    qint64 readAt(qint64 at, char* data, qint64 maxSize);
    bool restart();
    // Seals the plaintext from where the cipher stands to `to`, into `out` (or thrown away).
    bool sealTo(qint64 to, char* out);

    QByteArray plain_;
    QByteArray key_;
    QByteArray header_;
    QByteArray tag_;
    evp_cipher_ctx_st* cipher_ = nullptr;
    qint64 sealed_ = 0;  // how much of the plaintext the cipher has taken
};

// A file to upload sealed: the key for its reference and the sealed bytes made as they are sent.
struct SealedUpload {
    QString key;  // base64, as SealedFile holds it
    qint64 size = 0;
    std::function<std::shared_ptr<QIODevice>()> open;
};

// A fresh key and nonce; each open() gives the same sealed bytes from the start.
SealedUpload sealedUploadOf(QByteArray plain);

}  // namespace velto
