#pragma once
// What the message, group and draft clients need of the device keys: sealing a body for a
// member's devices or for a group just before upload, and opening what arrived. DeviceKeysSeal
// is the production form over DeviceKeys; tests may put in a stand-in of their own.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class DeviceKeys;

class MessageKeys {
public:
    virtual ~MessageKeys() = default;

    // Both throw when the text cannot be sealed for that receiver.
    virtual QCoro::Task<QString> lockFor(qint64 userId, QString text) = 0;
    virtual QCoro::Task<QString> lockForGroup(qint64 groupId, QString text) = 0;

    // Never wait: the answers were prepared before they are read.
    virtual QString open(const QString& text, std::optional<qint64> from = std::nullopt) const = 0;
    virtual QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const = 0;
    virtual bool isUnreadable(const QString& text) const = 0;
};

class DeviceKeysSeal final : public MessageKeys {
public:
    explicit DeviceKeysSeal(DeviceKeys& keys) : keys_(keys) {}

    QCoro::Task<QString> lockFor(qint64 userId, QString text) override;
    QCoro::Task<QString> lockForGroup(qint64 groupId, QString text) override;
    QString open(const QString& text, std::optional<qint64> from) const override;
    QString openWithin(const QString& line, std::optional<qint64> from) const override;
    bool isUnreadable(const QString& text) const override;

private:
    DeviceKeys& keys_;
};

}  // namespace velto
