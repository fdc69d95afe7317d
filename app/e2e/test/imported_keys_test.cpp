#include "e2e/src/crypto.h"
#include "e2e/src/device_key_pair.h"
#include "e2e/src/imported_keys.h"

#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace velto {
namespace {

TEST(imported_keys, ServesTheSameKeyAsAFreshImportAndNeverAnotherKeys) {
    ImportedKeys keys(8);
    const DeviceKeyPair own = DeviceKeyPair::generate();
    const DeviceKeyPair peer = DeviceKeyPair::generate();
    const DeviceKeyPair other = DeviceKeyPair::generate();

    const ImportedKeys::Shared cachedPeer = keys.publicKey(peer.publicKey());
    ASSERT_TRUE(cachedPeer);
    EXPECT_EQ(keys.publicKey(peer.publicKey()), cachedPeer);  // the second ask is served from the cache
    const crypto::Key freshOwn = crypto::importPair(own.publicKey(), own.privateKey());
    const crypto::Key freshPeer = crypto::importPublic(peer.publicKey());
    EXPECT_EQ(crypto::ecdh(freshOwn.get(), cachedPeer.get()), crypto::ecdh(freshOwn.get(), freshPeer.get()));

    const ImportedKeys::Shared cachedOwn = keys.pair(own.publicKey(), own.privateKey());
    ASSERT_TRUE(cachedOwn);
    EXPECT_EQ(keys.pair(own.publicKey(), own.privateKey()), cachedOwn);
    EXPECT_EQ(crypto::ecdh(cachedOwn.get(), freshPeer.get()), crypto::ecdh(freshOwn.get(), freshPeer.get()));
    const QByteArray data("a short chat line");
    const auto signature = crypto::sign(cachedOwn.get(), data);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(crypto::verify(crypto::importPublic(own.publicKey()).get(), data, *signature));

    // Another point, the same point as a pair, or the same point with another scalar: never the kept key.
    const ImportedKeys::Shared otherPeer = keys.publicKey(other.publicKey());
    ASSERT_TRUE(otherPeer);
    EXPECT_NE(otherPeer, cachedPeer);
    EXPECT_EQ(crypto::publicBytes(otherPeer.get()), other.publicKey());
    EXPECT_NE(keys.pair(own.publicKey(), own.privateKey()), keys.publicKey(own.publicKey()));
    EXPECT_EQ(crypto::privateBytes(keys.publicKey(own.publicKey()).get()), QByteArray());
    QByteArray changedScalar = own.privateKey();
    changedScalar[31] = char(changedScalar[31] ^ 1);
    const ImportedKeys::Shared changed = keys.pair(own.publicKey(), changedScalar);
    if (changed) {
        EXPECT_EQ(crypto::privateBytes(changed.get()), changedScalar);
    }
    EXPECT_NE(changed, cachedOwn);
    EXPECT_EQ(crypto::privateBytes(keys.pair(own.publicKey(), own.privateKey()).get()), own.privateKey());

    // What does not import is not kept.
    const qsizetype before = keys.size();
    EXPECT_FALSE(keys.publicKey(QByteArray(65, '\x07')));
    EXPECT_FALSE(keys.pair(own.publicKey(), QByteArray()));
    EXPECT_EQ(keys.size(), before);
}

TEST(imported_keys, StaysBoundedAndLetsTheLeastRecentlyUsedGo) {
    ImportedKeys keys(4);
    std::vector<QByteArray> points;
    for (int i = 0; i < 6; ++i) points.push_back(DeviceKeyPair::generate().publicKey());
    std::vector<ImportedKeys::Shared> first;
    for (int i = 0; i < 4; ++i) first.push_back(keys.publicKey(points[i]));
    EXPECT_EQ(keys.publicKey(points[0]), first[0]);  // now the most recently used
    keys.publicKey(points[4]);
    keys.publicKey(points[5]);
    EXPECT_EQ(keys.size(), 4);
    EXPECT_EQ(keys.publicKey(points[0]), first[0]);  // kept
    EXPECT_NE(keys.publicKey(points[1]), first[1]);  // let go, imported anew
    EXPECT_EQ(crypto::publicBytes(first[1].get()), points[1]);  // a key already handed out stays usable
    EXPECT_EQ(keys.size(), 4);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// The least time per call of each of two works (ns), over batches taken by turns, so that a
// moment when other programs slow the machine falls on both alike and counts for neither.
template <typename First, typename Second>
std::pair<double, double> leastNanosPerCall(First first, Second second) {
    double leastFirst = 1e18, leastSecond = 1e18;
    for (int batch = 0; batch < 25; ++batch) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 10; ++i) first();
        leastFirst = std::min(leastFirst, double(clock.nsecsElapsed()) / 10);
        clock.restart();
        for (int i = 0; i < 10; ++i) second();
        leastSecond = std::min(leastSecond, double(clock.nsecsElapsed()) / 10);
    }
    return {leastFirst, leastSecond};
}

TEST(imported_keys, AgreeingWithAKeptPeerCostsWhatOpenSslsOwnDeriveDoes) {
    const crypto::Key own = crypto::generate();
    const crypto::Key peer = crypto::importPublic(DeviceKeyPair::generate().publicKey());
    ASSERT_TRUE(own && peer);
    // OpenSSL's own: one derive context with its peer set, derived again and again.
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
    ASSERT_TRUE(ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_derive_set_peer_ex(ctx.get(), peer.get(), 0) == 1);
    unsigned char secret[32];
    const auto bare = [&] {
        size_t length = sizeof secret;
        EXPECT_EQ(EVP_PKEY_derive(ctx.get(), secret, &length), 1);
    };
    const auto ours = [&] { EXPECT_TRUE(crypto::ecdh(own.get(), peer.get())); };
    size_t length = sizeof secret;
    ASSERT_EQ(EVP_PKEY_derive(ctx.get(), secret, &length), 1);
    EXPECT_EQ(crypto::ecdh(own.get(), peer.get()), QByteArray(reinterpret_cast<const char*>(secret), 32));
    const auto [floor, took] = leastNanosPerCall(bare, ours);
    // Checking the peer again on every agreement took more than twice as long.
    EXPECT_LE(took, 1.5 * floor) << took / 1000 << " us against OpenSSL's " << floor / 1000 << " us";
}

TEST(imported_keys, APointOffTheCurveIsNeverImported) {
    QByteArray point = DeviceKeyPair::generate().publicKey();
    point[64] = char(point[64] ^ 1);  // y no longer fits x
    EXPECT_FALSE(crypto::importPublic(point));
    EXPECT_FALSE(ImportedKeys(4).publicKey(point));
}

}  // namespace
}  // namespace velto
