#pragma once
// Secure storage of text values (keys and tokens) in the operating system's secret store.
// Services take a SecureStore& so that unit tests can hand them a MemorySecureStore.
//
// Every call is limited to 3 s on the project clock: a backend that does not answer by then
// (a locked or missing secret service) turns into a SecureStoreException, as does any
// backend failure. Nothing here ever falls back to plain files.
#include <QMap>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

template <typename T>
class Completion;

class SecureStoreException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecureStore {
public:
    static constexpr std::chrono::milliseconds callLimit{3000};

    virtual ~SecureStore() = default;

    // None when nothing is stored under `key`.
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    // Removing a key that holds nothing succeeds.
    QCoro::Task<> remove(QString key);

protected:
    // The backend's calls, without the limit. A backend may throw any std::exception; the
    // caller sees it as a SecureStoreException.
    virtual QCoro::Task<std::optional<QString>> readValue(QString key) = 0;
    virtual QCoro::Task<> writeValue(QString key, QString value) = 0;
    virtual QCoro::Task<> removeValue(QString key) = 0;
};

// The secret store's service name for this instance: "Velto One", or, for an instance with a
// home of its own (VELTO_HOME: a second member on one desktop, a test), a name that holds that
// home, so two instances on one desktop keep their keys apart as two devices do.
QString keychainServiceName();

// The real store: the OS secret store through QtKeychain, under one service name.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = keychainServiceName());

protected:
    QCoro::Task<std::optional<QString>> readValue(QString key) override;
    QCoro::Task<> writeValue(QString key, QString value) override;
    QCoro::Task<> removeValue(QString key) override;

private:
    QString service_;
};

// An in-memory store for tests. It can be told to hang (calls never answer, until the store
// is destroyed) or to fail every call with a message.
class MemorySecureStore : public SecureStore {
public:
    MemorySecureStore();
    ~MemorySecureStore() override;

    void answerNormally();
    void hang();
    void fail(QString message);

    const QMap<QString, QString>& values() const { return values_; }

protected:
    QCoro::Task<std::optional<QString>> readValue(QString key) override;
    QCoro::Task<> writeValue(QString key, QString value) override;
    QCoro::Task<> removeValue(QString key) override;

private:
    // Returns at once when answering, throws when failing, never returns while hanging.
    QCoro::Task<> misbehave();

    enum class Mode { Answer, Hang, Fail };
    Mode mode_ = Mode::Answer;
    QString failure_;
    QMap<QString, QString> values_;
    std::unique_ptr<Completion<void>> never_;
};

// The process-wide store that production code uses (the OS keychain, made on first use); the
// start-up of a test program may replace it before anything reads it.
SecureStore& secureStorage();
void setSecureStorage(std::unique_ptr<SecureStore> store);

}  // namespace velto
