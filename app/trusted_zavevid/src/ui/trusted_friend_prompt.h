#pragma once
// Right after a new mutual friendship, asks once per account on this device whether the new
// friend is a trusted friend. Its only trace is the list of friends already asked about,
// kept in the preferences per account.
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class TrustedZavevid;
class VeltoAccount;
class VeltoZavevid;

class TrustedFriendPrompt {
public:
    static constexpr int kNameTries = 10;
    static constexpr std::chrono::milliseconds kNameWait{500};
    static QString askedKey(qint64 ownId);

    struct Services {
        VeltoAccount& account;
        Preferences& prefs;
        TrustedZavevid& trusted;
        VeltoZavevid& friends;
    };

    // Starts the prompt and returns at once.
    static void ask(qint64 userId, const QString& name);
    // The prompt itself, for a caller that waits for it.
    static QCoro::Task<> run(Services services, qint64 userId, QString name);
};

}  // namespace velto
