#pragma once
// Whether a file sent in a chat is sealed before upload, and the device setting behind it
// ("Encrypt large files"). The chat engine asks `locks` for every attachment; the device
// approval screens show and change the setting and ask once when sealing is slow here.
#include "platform/src/preferences.h"

#include <QCoroTask>
#include <chrono>
#include <functional>

namespace velto {

class FileLocking {
public:
    static constexpr qint64 sizeLimit = 26'214'400;
    static constexpr auto slowSeal = std::chrono::milliseconds(200);
    static inline const QString alwaysKey = QStringLiteral("velto.device.always_encrypt_files");
    static inline const QString askedKey = QStringLiteral("velto.device.slow_encryption_asked");

    // How long sealing a 1 MiB buffer takes on this device.
    using SealTimer = std::function<QCoro::Task<std::chrono::nanoseconds>()>;

    explicit FileLocking(Preferences& prefs, SealTimer timer = timeSealing);
    static FileLocking& instance();

    QCoro::Task<bool> locks(QString kind, qint64 size);
    QCoro::Task<bool> always();
    QCoro::Task<void> setAlways(bool on);
    // True once per device, when sealing proves slow; a fast device is measured again each time.
    QCoro::Task<bool> shouldAskAboutSpeed();

private:
    static QCoro::Task<std::chrono::nanoseconds> timeSealing();

    Preferences& prefs_;
    SealTimer timer_;
};

}  // namespace velto
