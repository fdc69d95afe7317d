#pragma once
// Small JSON documents that services keep per account in the preferences, under
// "velto.kept.<user id>.<name>", and that vanish when the account leaves the device. The
// preferences are synchronous, so these are too. Nothing here throws: a failure is one debug
// line and reads as nothing.
#include "platform/src/json.h"

#include <QString>
#include <optional>

namespace velto {

class Preferences;

class KeptJson {
public:
    static QString accountKey(qint64 userId, const QString& name);

    static std::optional<Json> read(const QString& key);
    static std::optional<Json> read(Preferences& prefs, const QString& key);
    // None removes the key.
    static void write(const QString& key, const std::optional<Json>& value);
    static void write(Preferences& prefs, const QString& key, const std::optional<Json>& value);
    // Removes every per-account document of that account (ids above 0 only).
    static void forgetAccount(qint64 userId);
    static void forgetAccount(Preferences& prefs, qint64 userId);
};

}  // namespace velto
