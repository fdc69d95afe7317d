/*
 * Wraps OpenSSL's P-256, AES-GCM, HKDF, PBKDF2 and hashing calls behind QByteArray values and the
 * Key pointer. Raw bytes become keys through the two importers, which share fromData; keys then
 * feed an agreement or a signature, and derived 32-byte keys feed the AES-GCM pair. Temporary
 * OpenSSL objects sit in unique_ptrs with the small deleters below, so early returns free them.
 * Input that does not fit comes back as null, none, false or an empty array, while failures in
 * random bytes, key generation, key derivation and hashing throw E2eError.
 */
#include "e2e/src/crypto.h"

#include "e2e/src/e2e_error.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>

namespace velto::crypto {

namespace {

// BN_clear_free zeroes the number before freeing it, because the numbers held this way are private
// scalars.
struct BnFree {
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BldFree {
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct SigFree {
    void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};

// OpenSSL wants unsigned bytes. The overload for a non-const array goes through
// QByteArray::data(), which detaches, so a write never reaches another array sharing the buffer.
const unsigned char* data(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }
unsigned char* data(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

// OpenSSL's name for the same curve that generate() asks for as P-256.
char curveName[] = "prime256v1";

// Turns the pushed parameters into a key; `selection` says whether a public key or a whole pair is
// expected. The builder only refers to large pushed values until OSSL_PARAM_BLD_to_param copies
// them, so callers keep their arrays and numbers alive until this returns.
Key fromData(OSSL_PARAM_BLD* builder, int selection) {
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder));
    if (!params) return nullptr;
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1) return nullptr;
    return Key(key);
}

// 65 bytes are the marker 4, then 32 bytes each of x and y. The size is tested first, so that an
// empty array is never indexed.
bool isUncompressedPoint(const QByteArray& point) { return point.size() == publicKeySize && point[0] == 4; }

// AES-GCM over inputs that may exceed INT_MAX bytes, in slices OpenSSL takes.
bool update(EVP_CIPHER_CTX* ctx, bool encrypt, const QByteArray& in, unsigned char* out) {
    // 1 GiB fits the int length OpenSSL takes and is a multiple of the AES block. An input of 2.5
    // GiB goes in as 1, 1 and 0.5 GiB; an empty one skips the loop and succeeds.
    constexpr qsizetype slice = 1 << 30;
    for (qsizetype at = 0; at < in.size(); at += slice) {
        const int length = int(std::min(slice, in.size() - at));
        int written = 0;
        const auto* from = data(in) + at;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, out + at, &written, from, length)
                               : EVP_DecryptUpdate(ctx, out + at, &written, from, length);
        // GCM puts out as many bytes as it takes in, which is why `at` can serve as the offset in
        // both buffers.
        if (ok != 1 || written != length) return false;
    }
    return true;
}

// A null output pointer tells OpenSSL that the bytes are authenticated only. This must come after
// the key and nonce are set and before any text. Empty data gives the same tag as none, so it is
// skipped.
bool addAad(EVP_CIPHER_CTX* ctx, bool encrypt, const QByteArray& aad) {
    if (aad.isEmpty()) return true;
    int written = 0;
    return encrypt ? EVP_EncryptUpdate(ctx, nullptr, &written, data(aad), int(aad.size())) == 1
                   : EVP_DecryptUpdate(ctx, nullptr, &written, data(aad), int(aad.size())) == 1;
}

// Fetched on the first call and kept for the life of the process, since a fetch is a costly
// lookup. A failed fetch stays null, which hkdf turns into its exception.
EVP_KDF* hkdfAlgorithm() {
    static EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    return kdf;
}

}  // namespace

void KeyDeleter::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // A count of zero gives an empty array without asking the random source. On failure the
    // uninitialized buffer is dropped with the exception and never reaches the caller.
    if (count > 0 && RAND_bytes(data(bytes), count) != 1) throw E2eError(QStringLiteral("No secure random bytes."));
    return bytes;
}

Key importPublic(const QByteArray& point) {
    if (!isUncompressedPoint(point)) return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> builder(OSSL_PARAM_BLD_new());
    if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, curveName, 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(),
                                         size_t(point.size())) != 1)
        return nullptr;
    Key key = fromData(builder.get(), EVP_PKEY_PUBLIC_KEY);
    // Checked once here (a point on the curve, not at infinity: on P-256, whose cofactor is 1,
    // that is the whole check), so that each agreement with the kept key need not check again.
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> check(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr) : nullptr);
    // A failed import leaves `check` null as well, so this one test covers both cases.
    if (!check || EVP_PKEY_public_check_quick(check.get()) != 1) return nullptr;
    return key;
}

Key importPair(const QByteArray& publicKey, const QByteArray& privateKey) {
    if (!isUncompressedPoint(publicKey) || privateKey.size() != privateKeySize) return nullptr;
    // BN_secure_new puts the scalar on OpenSSL's secure heap when one is set up.
    std::unique_ptr<BIGNUM, BnFree> scalar(BN_secure_new());
    // The 32 bytes are read as a big-endian number. Zero is refused because a private scalar
    // starts at 1.
    if (!scalar || !BN_bin2bn(data(privateKey), privateKeySize, scalar.get()) || BN_is_zero(scalar.get()))
        return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> builder(OSSL_PARAM_BLD_new());
    if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, curveName, 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey.constData(),
                                         size_t(publicKey.size())) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) != 1)
        return nullptr;
    return fromData(builder.get(), EVP_PKEY_KEYPAIR);
}

Key generate() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) throw E2eError(QStringLiteral("Cannot make a key pair."));
    return key;
}

// The length and the marker are both checked, so a key that gives its point in another form, such
// as the 33-byte compressed one, yields an empty array instead of a half-filled buffer.
QByteArray publicBytes(evp_pkey_st* key) {
    QByteArray point(publicKeySize, Qt::Uninitialized);
    size_t length = 0;
    if (!key || EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, data(point), size_t(point.size()),
                                                &length) != 1 ||
        length != size_t(publicKeySize) || point[0] != 4)
        return {};
    return point;
}

QByteArray privateBytes(evp_pkey_st* key) {
    BIGNUM* raw = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1) return {};
    // With a null pointer passed in, OpenSSL allocates the number and the caller owns it, so it is
    // wiped and freed here.
    std::unique_ptr<BIGNUM, BnFree> scalar(raw);
    QByteArray bytes(privateKeySize, Qt::Uninitialized);
    // Pads with zeros on the left: a scalar that needs only 31 bytes still gives 32, the exact
    // size importPair demands.
    if (BN_bn2binpad(scalar.get(), data(bytes), privateKeySize) != privateKeySize) return {};
    return bytes;
}

std::optional<QByteArray> ecdh(evp_pkey_st* own, evp_pkey_st* peer) { return Agreement(own).with(peer); }

Agreement::Agreement(evp_pkey_st* own) {
    if (!own) return;
    ctx_ = EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr);
    // A key that cannot derive leaves ctx_ null instead of throwing; with() then answers none for
    // every peer.
    if (ctx_ && EVP_PKEY_derive_init(ctx_) != 1) {
        EVP_PKEY_CTX_free(ctx_);
        ctx_ = nullptr;
    }
}

Agreement::~Agreement() { EVP_PKEY_CTX_free(ctx_); }

// Each call replaces the peer set by the one before, so calls on one Agreement must not overlap.
std::optional<QByteArray> Agreement::with(evp_pkey_st* peer) {
    // The peer was checked when it was imported.
    if (!ctx_ || !peer || EVP_PKEY_derive_set_peer_ex(ctx_, peer, 0) != 1) return std::nullopt;
    // In and out: the room in the buffer before the call, the bytes written after it. A P-256
    // x-coordinate is always 32 bytes.
    size_t length = 32;
    QByteArray secret(32, Qt::Uninitialized);
    if (EVP_PKEY_derive(ctx_, data(secret), &length) != 1 || length != 32) return std::nullopt;
    return secret;
}

// Does HKDF's extract and expand steps in one call, with all inputs passed as parameters. The
// parameters point into the arguments without copying, and the const_casts only suit OpenSSL's
// signatures: these inputs are read, not written.
QByteArray hkdf(const QByteArray& secret, const QByteArray& salt, const QByteArray& info) {
    EVP_KDF* kdf = hkdfAlgorithm();
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf) : nullptr);
    if (!ctx) throw E2eError(QStringLiteral("Key derivation failed."));
    // An array because the parameter takes a non-const char pointer; the size 0 below makes
    // OpenSSL measure the string itself.
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(secret.constData()),
                                          size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                          size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.constData()),
                                          size_t(info.size())),
        OSSL_PARAM_construct_end()};
    QByteArray key(aesKeySize, Qt::Uninitialized);
    if (EVP_KDF_derive(ctx.get(), data(key), size_t(key.size()), params) != 1)
        throw E2eError(QStringLiteral("Key derivation failed."));
    return key;
}

// PBKDF2's one 32-byte block, on HMAC states copied by value: OpenSSL's PKCS5_PBKDF2_HMAC copies
// its digest contexts through the provider layer, with an allocation, twice in each of the two
// million rounds a backup takes, and so took three times as long (nearly a second per backup or
// restore). OpenSSL 3 deprecates the plain SHA-256 calls, but their state is the only one it
// offers that copies as a struct.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int rounds) {
    if (rounds < 1) throw E2eError(QStringLiteral("Key derivation failed."));
    // Everything derived from the password sits in one struct, so that its destructor wipes it all
    // on each way out, exceptions included. The zeros in hmacKey are HMAC's padding for a short
    // key: a 64-byte password goes in whole, a 65-byte one as a 32-byte digest followed by 32
    // zeros.
    struct Secrets {
        unsigned char hmacKey[SHA256_CBLOCK] = {};
        unsigned char pad[SHA256_CBLOCK];
        unsigned char round[SHA256_DIGEST_LENGTH];
        SHA256_CTX inner, outer, step;
        ~Secrets() { OPENSSL_cleanse(this, sizeof *this); }
    } s;
    // HMAC's key: a password longer than SHA-256's block goes in as its digest.
    if (password.size() > SHA256_CBLOCK)
        SHA256(data(password), size_t(password.size()), s.hmacKey);
    else
        std::copy(password.begin(), password.end(), s.hmacKey);
    // HMAC's inner and outer pads. Each state has already taken in its 64-byte pad block, so an
    // HMAC over 32 bytes costs two SHA-256 blocks instead of four.
    for (int i = 0; i < SHA256_CBLOCK; ++i) s.pad[i] = s.hmacKey[i] ^ 0x36;
    SHA256_Init(&s.inner);
    SHA256_Update(&s.inner, s.pad, SHA256_CBLOCK);
    for (int i = 0; i < SHA256_CBLOCK; ++i) s.pad[i] = s.hmacKey[i] ^ 0x5c;
    SHA256_Init(&s.outer);
    SHA256_Update(&s.outer, s.pad, SHA256_CBLOCK);
    // HMAC over two parts in a row, with the result left in s.round. `first` may be s.round
    // itself, as in the loop below, because it is read before SHA256_Final overwrites it.
    const auto hmac = [&s](const unsigned char* first, size_t firstSize, const unsigned char* second,
                           size_t secondSize) {
        s.step = s.inner;
        SHA256_Update(&s.step, first, firstSize);
        SHA256_Update(&s.step, second, secondSize);
        SHA256_Final(s.round, &s.step);
        s.step = s.outer;
        SHA256_Update(&s.step, s.round, SHA256_DIGEST_LENGTH);
        SHA256_Final(s.round, &s.step);
    };
    // PBKDF2 appends the block number, big-endian and counted from 1, to the salt. One block is
    // enough for 32 bytes of output.
    const unsigned char firstBlock[4] = {0, 0, 0, 1};
    hmac(data(salt), size_t(salt.size()), firstBlock, sizeof firstBlock);
    QByteArray key(reinterpret_cast<const char*>(s.round), SHA256_DIGEST_LENGTH);
    auto* out = data(key);
    // The HMAC above was round one, so this starts at 1: with 3 rounds it runs twice and the key
    // is the XOR of three results.
    for (int r = 1; r < rounds; ++r) {
        hmac(s.round, SHA256_DIGEST_LENGTH, nullptr, 0);
        for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) out[i] ^= s.round[i];
    }
    return key;
}
#pragma GCC diagnostic pop

QByteArray sha512(const QByteArray& input) {
    QByteArray digest(64, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(input.constData(), size_t(input.size()), data(digest), &length, EVP_sha512(), nullptr) != 1 ||
        length != 64)
        throw E2eError(QStringLiteral("Hashing failed."));
    return digest;
}

std::optional<QByteArray> sign(evp_pkey_st* key, const QByteArray& input) {
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1)
        return std::nullopt;
    size_t length = 0;
    // The first call only asks for the largest possible DER size; the second writes the signature
    // and sets `length` to its true size, which is what the parser gets.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data(input), size_t(input.size())) != 1) return std::nullopt;
    QByteArray der(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), data(der), &length, data(input), size_t(input.size())) != 1) return std::nullopt;
    const unsigned char* at = data(der);
    std::unique_ptr<ECDSA_SIG, SigFree> parsed(d2i_ECDSA_SIG(nullptr, &at, long(length)));
    if (!parsed) return std::nullopt;
    QByteArray raw(signatureSize, Qt::Uninitialized);
    // DER numbers vary in length: an r with its top bit set takes 33 bytes there, a small one
    // fewer than 32. Padding each to 32 gives the fixed 64-byte form.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(parsed.get()), data(raw), 32) != 32 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(parsed.get()), data(raw) + 32, 32) != 32)
        return std::nullopt;
    return raw;
}

bool verify(evp_pkey_st* key, const QByteArray& input, const QByteArray& signature) {
    if (!key || signature.size() != signatureSize) return false;
    std::unique_ptr<ECDSA_SIG, SigFree> parsed(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(data(signature), 32, nullptr);
    BIGNUM* s = BN_bin2bn(data(signature) + 32, 32, nullptr);
    // On success the signature object owns r and s, so only the failing path frees them; BN_free
    // takes null.
    if (!parsed || !r || !s || ECDSA_SIG_set0(parsed.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    // Null makes i2d_ECDSA_SIG allocate the buffer, which OPENSSL_free must release below.
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(parsed.get(), &der);
    if (length <= 0) return false;
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    // Only 1 means a valid signature; a mismatch gives 0 and an error may give a negative value,
    // so the result must not be used as a plain truth value.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx.get(), der, size_t(length), data(input), size_t(input.size())) == 1;
    OPENSSL_free(der);
    return ok;
}

// The caller must never use a nonce twice with the same key, since GCM's secrecy and its tag both
// depend on that.
std::optional<QByteArray> gcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                                  const QByteArray& aad, const QByteArray& before) {
    if (key.size() != aesKeySize || nonce.size() != nonceSize) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, data(key), data(nonce)) != 1 ||
        !addAad(ctx.get(), true, aad))
        return std::nullopt;
    // One buffer for all of it: a large file is never held sealed twice.
    QByteArray out(before.size() + plain.size() + tagSize, Qt::Uninitialized);
    std::copy(before.begin(), before.end(), out.begin());
    // With 12 bytes in `before` and 100 of plain text the buffer has 128: ciphertext from 12, tag
    // from 112.
    unsigned char* sealed = data(out) + before.size();
    int tail = 0;
    // The final step adds no bytes in GCM, but the tag can only be read after it.
    if (!update(ctx.get(), true, plain, sealed) || EVP_EncryptFinal_ex(ctx.get(), sealed + plain.size(), &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, sealed + plain.size()) != 1)
        return std::nullopt;
    return out;
}

// Takes ciphertext and tag alone: a caller that sealed with `before` must cut that off first.
// Exactly 16 bytes are a valid sealed empty text.
std::optional<QByteArray> gcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                  const QByteArray& aad) {
    if (key.size() != aesKeySize || nonce.size() != nonceSize || sealed.size() < tagSize) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, data(key), data(nonce)) != 1 ||
        !addAad(ctx.get(), false, aad))
        return std::nullopt;
    const qsizetype length = sealed.size() - tagSize;
    QByteArray tag = sealed.right(tagSize);
    QByteArray out(length, Qt::Uninitialized);
    int tail = 0;
    // fromRawData avoids copying the ciphertext. The tag has to be set before the final step,
    // which compares it; until then `out` holds unauthenticated text, so a failure wipes it and
    // returns none.
    if (!update(ctx.get(), false, QByteArray::fromRawData(sealed.constData(), length), data(out)) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, data(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), data(out) + length, &tail) != 1) {
        wipe(out);
        return std::nullopt;
    }
    return out;
}

// Only the contents are compared in constant time; a difference in length shows at once.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && (a.isEmpty() || CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0);
}

void wipe(QByteArray& secret) {
    // Writing to a shared buffer would detach and overwrite just the new copy. So this reference
    // is let go and the other holders keep their bytes. An unshared array keeps its size and is
    // filled with zeros.
    if (!secret.isEmpty() && !secret.isDetached()) {
        secret.clear();
        return;
    }
    if (!secret.isEmpty()) OPENSSL_cleanse(secret.data(), size_t(secret.size()));
}

}  // namespace velto::crypto
