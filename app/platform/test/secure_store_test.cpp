/*
 * Runs the store calls against an in-memory store and, where one answers, the system's real
 * keychain. The watch coroutines start a call and record its value, error and end in a Seen, so a
 * test can look at a call that is still waiting. With VirtualTime a test moves the clock itself
 * and checks the limit to the millisecond; the keychain test needs real time and runs the event
 * loop through finished().
 */
#include "platform/src/secure_store.h"

#include "toolkit_core/src/clock.h"

#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// What the caller of a store call saw, so tests can look while virtual time stands still.
struct Seen {
    bool done = false;
    // Empty both for a key that is not stored and for a read that threw; error tells the two
    // apart.
    std::optional<QString> value;
    QString error;
};

// Runs up to its first real wait as soon as it is called, and goes on after the returned task is
// dropped. The key is taken by value so that the coroutine keeps its own copy, while store and
// seen are references and must outlive the call.
QCoro::Task<> watchRead(SecureStore& store, QString key, Seen& seen) {
    try {
        seen.value = co_await store.read(key);
    } catch (const SecureStoreException& error) {
        seen.error = QString::fromUtf8(error.what());
    }
    // Outside the try, so a failed call counts as done too.
    seen.done = true;
}

QCoro::Task<> watchWrite(SecureStore& store, QString key, QString value, Seen& seen) {
    try {
        co_await store.write(key, value);
    } catch (const SecureStoreException& error) {
        seen.error = QString::fromUtf8(error.what());
    }
    seen.done = true;
}

QCoro::Task<> watchRemove(SecureStore& store, QString key, Seen& seen) {
    try {
        co_await store.remove(key);
    } catch (const SecureStoreException& error) {
        seen.error = QString::fromUtf8(error.what());
    }
    seen.done = true;
}

// On real time: runs the event loop until the call is done (QCoro::waitFor would never
// return from a failing call).
bool finished(const Seen& seen) { return QTest::qWaitFor([&] { return seen.done; }, 10000); }

}  // namespace

TEST(SecureStore, MemoryStoreWritesReadsAndRemoves) {
    MemorySecureStore store;
    QCoro::waitFor(store.write("device.key", "secret"));
    EXPECT_EQ(QCoro::waitFor(store.read("device.key")), QString("secret"));
    QCoro::waitFor(store.remove("device.key"));
    // Removing a key that is already gone must not fail.
    QCoro::waitFor(store.remove("device.key"));
    EXPECT_EQ(QCoro::waitFor(store.read("device.key")), std::nullopt);
    EXPECT_TRUE(store.values().isEmpty());
}

TEST(SecureStore, HangingBackendFailsAtThreeSecondsNotBefore) {
    VirtualTime time;
    MemorySecureStore store;
    store.hang();
    Seen read, write;
    watchRead(store, "device.key", read);
    watchWrite(store, "device.key", "secret", write);
    time.advance(2999ms);
    EXPECT_FALSE(read.done);
    EXPECT_FALSE(write.done);
    // 2999 + 1 makes the full 3000 ms, counted from the two calls above.
    time.advance(1ms);
    EXPECT_TRUE(read.done);
    EXPECT_EQ(read.error, "The secure store did not answer within 3 s (read).");
    EXPECT_EQ(write.error, "The secure store did not answer within 3 s (write).");
    EXPECT_TRUE(store.values().isEmpty());
}

TEST(SecureStore, FailingBackendErrorReachesTheCaller) {
    VirtualTime time;
    MemorySecureStore store;
    store.fail("keyring locked");
    Seen read;
    watchRead(store, "device.key", read);
    EXPECT_TRUE(read.done);  // at once, not after the limit
    EXPECT_EQ(read.error, "keyring locked");

    store.answerNormally();
    Seen write;
    watchWrite(store, "device.key", "secret", write);
    EXPECT_TRUE(write.done);
    EXPECT_TRUE(write.error.isEmpty());
    EXPECT_EQ(store.values().value("device.key"), "secret");
}

// Runs for real only where a secret service answers (ctest runs it under a private D-Bus
// session with gnome-keyring, and sets VELTO_REQUIRE_KEYCHAIN there); skips elsewhere.
TEST(RealKeychain, WritesReadsAndRemovesForReal) {
    KeychainSecureStore store;
    // A fresh key for each run, so the test does not touch an entry already in the keyring.
    const QString key = "velto-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Seen write;
    watchWrite(store, key, "s3cret \u2713", write);
    ASSERT_TRUE(finished(write));
    if (!write.error.isEmpty()) {
        if (qEnvironmentVariableIsSet("VELTO_REQUIRE_KEYCHAIN")) FAIL() << write.error.toStdString();
        GTEST_SKIP() << "no secret service: " << write.error.toStdString();
    }
    // One Seen per call: done is never reset, so a reused one would make finished() return at
    // once.
    Seen read, removed, readAgain;
    watchRead(store, key, read);
    ASSERT_TRUE(finished(read));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.value, QString("s3cret \u2713"));
    watchRemove(store, key, removed);
    ASSERT_TRUE(finished(removed));
    EXPECT_EQ(removed.error, "");
    watchRead(store, key, readAgain);
    ASSERT_TRUE(finished(readAgain));
    EXPECT_EQ(readAgain.value, std::nullopt);
}
