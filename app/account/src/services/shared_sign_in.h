#pragma once
// The sign-in slot that the suite's apps on one device may share, so that a second app signs
// in by itself. It lives in a secure storage shared between the apps; this platform has none,
// so nothing is ever found, published or cleared. The signed-in account calls it at the
// points where another platform would share.
#include <QString>
#include <optional>

namespace velto {

struct SharedSignInEntry {
    qint64 userId = 0;
    QString userKey;
};

class SharedSignIn {
public:
    static std::optional<SharedSignInEntry> find();
    static void publish(qint64 userId, const QString& userKey);
    // Clears the slot when it holds that account (or any account for none).
    static void clear(std::optional<qint64> userId);
};

}  // namespace velto
