#pragma once
// Short links to sessions on the service: a link made once per code and run, and the code a
// short id stands for. The session key never goes to the service (it also runs the relay, and
// must not be able to sit inside a relayed session): the code is posted without it, and the
// link carries it in its fragment, which a browser or this app keeps to itself.
#include "session_share/src/models/short_link_exception.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SessionShortLinks {
public:
    static constexpr std::chrono::seconds transferLimit{10};
    static inline const QString unreachable =
        QStringLiteral("The service isn\u2019t answering right now. Try again in a moment.");
    static inline const QString unexpected = QStringLiteral("The service sent back something unexpected.");
    static inline const QString notACode = QStringLiteral("That is not a session code.");
    static inline const QString tooManyLinks = QStringLiteral("Too many links just now. Try again in a moment.");
    static inline const QString expired = QStringLiteral("This link has expired or is not valid. Ask for a new one.");
    static inline const QString tooManyRequests = QStringLiteral("Too many requests just now. Try again in a moment.");
    static inline const QString missingKey = QStringLiteral("This link is missing its key. Ask for the whole link.");

    // The endpoint is the web base followed by "/JoinSession".
    explicit SessionShortLinks(QString webBase, std::chrono::milliseconds limit = transferLimit);
    static SessionShortLinks& instance();

    // Every failure is a ShortLinkException.
    QCoro::Task<QString> create(QString code);
    // The code the service keeps for the id, without its session key.
    QCoro::Task<QString> resolve(QString id);
    // The whole code a typed, pasted or scanned text stands for; none when it stands for none.
    QCoro::Task<std::optional<QString>> codeFor(QString text);

private:
    QString endpoint_;
    std::chrono::milliseconds limit_;
    QHash<QString, QString> made_;  // code to its short link
};

}  // namespace velto
