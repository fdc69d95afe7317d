/*
 * Puts a time limit and one exception type around a secret store, and supplies two backends. The
 * public read, write and remove hand the task of readValue, writeValue or removeValue to
 * withinLimit, which waits for it and reports a failure as a SecureStoreException.
 * KeychainSecureStore runs one QtKeychain job per call through runJob and maps its error;
 * MemorySecureStore passes each call through misbehave() before it touches its map.
 * secureStorage() gives out the process-wide instance held in storageSlot().
 */
#include "platform/src/secure_store.h"

#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <qt6keychain/keychain.h>

namespace velto {

namespace {

// The backend call keeps running past the limit (it cannot be stopped); only its late
// answer is dropped.
template <typename T>
QCoro::Task<T> withinLimit(QCoro::Task<T> call, QString what) {
    try {
        auto limited = withTimeLimit(std::move(call), SecureStore::callLimit);  // named: see tasks.h
        co_return co_await limited;
    } catch (const TimeoutException&) {
        // The 3 s in this text is written out by hand; keep it in step with callLimit.
        throw SecureStoreException(
            QStringLiteral("The secure store did not answer within 3 s (%1).").arg(what).toStdString());
    } catch (const SecureStoreException&) {
        // Already in its final form: without this handler the next one would catch it as a
        // std::exception and wrap its message a second time.
        throw;
    } catch (const std::exception& error) {
        throw SecureStoreException(QStringLiteral("The secure store failed (%1): %2")
                                       .arg(what, QString::fromUtf8(error.what()))
                                       .toStdString());
    }
}

// The slot is created empty on first use, so setSecureStorage can fill it before secureStorage
// would make a keychain store.
std::unique_ptr<SecureStore>& storageSlot() {
    static std::unique_ptr<SecureStore> store;
    return store;
}

}  // namespace

SecureStore& secureStorage() {
    auto& slot = storageSlot();
    if (!slot) slot = std::make_unique<KeychainSecureStore>();
    return *slot;
}

// Destroys the store held before, so references that secureStorage() gave out earlier must no
// longer be used.
void setSecureStorage(std::unique_ptr<SecureStore> store) { storageSlot() = std::move(store); }

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) {
    auto call = withinLimit(readValue(key), QStringLiteral("read"));
    co_return co_await call;
}

QCoro::Task<> SecureStore::write(QString key, QString value) {
    auto call = withinLimit(writeValue(key, value), QStringLiteral("write"));
    co_await call;
}

QCoro::Task<> SecureStore::remove(QString key) {
    auto call = withinLimit(removeValue(key), QStringLiteral("remove"));
    co_await call;
}

// ---- QtKeychain

namespace {

struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

QCoro::Task<JobOutcome> runJob(QKeychain::Job* job) {
    // The job deletes itself after it finishes, so the handler copies out what is needed and
    // nothing may use the pointer once the wait is over.
    job->setAutoDelete(true);
    // Without a usable secret store the job must fail rather than keep the value in plain text.
    job->setInsecureFallback(false);
    auto done = std::make_shared<Completion<JobOutcome>>();
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
        JobOutcome outcome{finished->error(), finished->errorString(), {}};
        // Only a read job carries text; for write and remove the cast gives null and text stays
        // empty.
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) outcome.text = read->textData();
        done->complete(outcome);
    });
    job->start();
    co_return co_await done->wait();
}

[[noreturn]] void throwJobFailure(const QString& what, const JobOutcome& outcome) {
    throw SecureStoreException(
        QStringLiteral("The secure store could not %1: %2").arg(what, outcome.errorString).toStdString());
}

}  // namespace

// VELTO_HOME set to /tmp/b gives "Velto One (/tmp/b)". A relative path is made absolute first, so
// the name then depends on the working directory.
QString keychainServiceName() {
    const QString home = qEnvironmentVariable("VELTO_HOME");
    if (home.isEmpty()) return QStringLiteral("Velto One");
    return QStringLiteral("Velto One (%1)").arg(QDir(home).absolutePath());
}

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readValue(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    // A missing entry is an answer, not a failure, and stays distinct from a stored empty text.
    if (outcome.error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (outcome.error != QKeychain::NoError) throwJobFailure(QStringLiteral("read"), outcome);
    co_return outcome.text;
}

QCoro::Task<> KeychainSecureStore::writeValue(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error != QKeychain::NoError) throwJobFailure(QStringLiteral("write"), outcome);
}

QCoro::Task<> KeychainSecureStore::removeValue(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throwJobFailure(QStringLiteral("remove"), outcome);
}

// ---- In memory

MemorySecureStore::MemorySecureStore() : never_(std::make_unique<Completion<void>>()) {}

// Destroying never_ resumes the hanging calls with a failure, so none is left behind.
MemorySecureStore::~MemorySecureStore() = default;

void MemorySecureStore::answerNormally() { mode_ = Mode::Answer; }
// Calls already waiting keep waiting after answerNormally(): nothing completes never_, and only
// later calls read the new mode.
void MemorySecureStore::hang() { mode_ = Mode::Hang; }
void MemorySecureStore::fail(QString message) {
    mode_ = Mode::Fail;
    failure_ = std::move(message);
}

QCoro::Task<> MemorySecureStore::misbehave() {
    if (mode_ == Mode::Fail) throw SecureStoreException(failure_.toStdString());
    // After a hang resumes, the store is gone: touch nothing of it.
    if (mode_ == Mode::Hang) {
        auto hanging = never_->wait();
        co_await hanging;
    }
}

QCoro::Task<std::optional<QString>> MemorySecureStore::readValue(QString key) {
    auto check = misbehave();
    // Throws in Fail mode, and also when a hang ends with the store's destruction, so values_ is
    // not reached in either case.
    co_await check;
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> MemorySecureStore::writeValue(QString key, QString value) {
    auto check = misbehave();
    co_await check;
    values_.insert(key, value);
}

QCoro::Task<> MemorySecureStore::removeValue(QString key) {
    auto check = misbehave();
    co_await check;
    values_.remove(key);
}

}  // namespace velto
