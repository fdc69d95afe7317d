#pragma once
// Small text values in named spaces, kept by the platform side of the app through the channel
// "veltosuite/shared_store" so that the platform may share them beyond this app. Where the
// channel has no handler (as on this platform) the values live in this app's preferences in
// the same shape. The device contacts screens keep their colours and palettes here.
#include "platform/src/preferences.h"
#include "toolkit_core/src/platform_channels.h"

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>
#include <optional>

namespace velto {

class VeltoSharedStore {
public:
    VeltoSharedStore(Preferences& prefs, PlatformChannels& channels);
    static VeltoSharedStore& instance();

    // The preference holding a space's local records: this prefix and the space's name.
    static inline const QString localPrefix = QStringLiteral("velto_shared_store.");

    // Every key of the space that holds a text. Never throws: a failure gives an empty map.
    QCoro::Task<QMap<QString, QString>> read(QString space);
    // Writes each entry with a fresh stamp; a value of none hides the key from read().
    // Never throws: a failure is written as a debug line.
    QCoro::Task<> writeAll(QString space, QMap<QString, std::optional<QString>> entries);
    QCoro::Task<> write(QString space, QString key, std::optional<QString> value);

    bool localMode() const { return localMode_; }

private:
    // Milliseconds, strictly rising: now, or one past the last stamp when now is not later.
    qint64 nextStamp();
    QMap<QString, QString> readLocal(const QString& space) const;
    void writeLocal(const QString& space, const QMap<QString, std::optional<QString>>& entries);

    Preferences& prefs_;
    PlatformChannels& channels_;
    // Switched on for the rest of the process the first time the channel has no handler.
    bool localMode_ = false;
    qint64 lastStamp_ = 0;
};

}  // namespace velto
