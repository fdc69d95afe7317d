#pragma once
// The SHA-256 that names a draft's media in the account, read through as the bytes come: a file
// hashed as it is read, a download as it is written. OpenSSL's digest, many times faster than
// Qt's on the same bytes, as a draft file may be tens of megabytes.
#include <QByteArrayView>
#include <QString>

struct evp_md_ctx_st;

namespace velto {

class CreateCloudDigest {
public:
    CreateCloudDigest();
    ~CreateCloudDigest();
    CreateCloudDigest(const CreateCloudDigest&) = delete;
    CreateCloudDigest& operator=(const CreateCloudDigest&) = delete;

    void add(QByteArrayView bytes);
    // The digest of everything added, in lowercase hexadecimal; ends the digest.
    QString hex();

    // The digest of the file at `path`; throws std::runtime_error when it cannot be read.
    static QString ofFile(const QString& path);

private:
    evp_md_ctx_st* context_;
};

}  // namespace velto
