#pragma once
// The OpenSSL layer under the sealed formats: P-256 keys, ECDH, ECDSA in the raw 64-byte form,
// HKDF and PBKDF2 with SHA-256, AES-256-GCM, SHA-512 and secure random bytes. Only this
// package's classes use it; none of these functions crashes on bad input.
#include <QByteArray>
#include <memory>
#include <optional>

struct evp_pkey_st;
struct evp_pkey_ctx_st;

namespace velto::crypto {

struct KeyDeleter {
    void operator()(evp_pkey_st* key) const;
};
using Key = std::unique_ptr<evp_pkey_st, KeyDeleter>;

inline constexpr int publicKeySize = 65;
inline constexpr int privateKeySize = 32;
inline constexpr int signatureSize = 64;
inline constexpr int aesKeySize = 32;
inline constexpr int nonceSize = 12;
inline constexpr int tagSize = 16;

// Throws E2eError when the random source fails.
QByteArray randomBytes(int count);

// A 65-byte uncompressed point on P-256, checked to be on the curve, or null.
Key importPublic(const QByteArray& point);
// A pair from its 65-byte public point and 32-byte scalar, or null when either does not fit.
Key importPair(const QByteArray& publicKey, const QByteArray& privateKey);
// A fresh pair; throws E2eError when OpenSSL fails.
Key generate();
// The 65-byte uncompressed point and 32-byte scalar of a key; empty when the key lacks them.
QByteArray publicBytes(evp_pkey_st* key);
QByteArray privateBytes(evp_pkey_st* key);

// The 32-byte shared x-coordinate, or none. `peer` must come from importPublic, importPair or
// generate, which check their points: the agreement does not check it again.
std::optional<QByteArray> ecdh(evp_pkey_st* own, evp_pkey_st* peer);

// ECDH of one own key with one peer after another, on one derive context (a text locked for
// many devices sets it up once). `own` must outlive it.
class Agreement {
public:
    explicit Agreement(evp_pkey_st* own);
    ~Agreement();
    Agreement(const Agreement&) = delete;
    Agreement& operator=(const Agreement&) = delete;
    // As ecdh(own, peer).
    std::optional<QByteArray> with(evp_pkey_st* peer);

private:
    evp_pkey_ctx_st* ctx_ = nullptr;  // null when the own key cannot derive
};
// HKDF-SHA256 with 32 bytes out; throws E2eError when OpenSSL fails.
QByteArray hkdf(const QByteArray& secret, const QByteArray& salt, const QByteArray& info);
// PBKDF2-HMAC-SHA256 with 32 bytes out; throws E2eError for fewer than one round.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int rounds);
QByteArray sha512(const QByteArray& data);

// ECDSA P-256 over SHA-256, r then s; none when the key cannot sign.
std::optional<QByteArray> sign(evp_pkey_st* key, const QByteArray& data);
bool verify(evp_pkey_st* key, const QByteArray& data, const QByteArray& signature);

// AES-256-GCM: `before` (not sealed, not authenticated), then ciphertext, then tag. None when
// the key or nonce has the wrong size.
std::optional<QByteArray> gcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                                  const QByteArray& aad, const QByteArray& before = {});
// None on any size mismatch or authentication failure.
std::optional<QByteArray> gcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                  const QByteArray& aad);

// Constant-time equality, for keys and anything secret.
bool sameBytes(const QByteArray& a, const QByteArray& b);
// Overwrites a buffer that held a secret.
void wipe(QByteArray& secret);

}  // namespace velto::crypto
