#pragma once
// The attempts record: several descriptions of one set-up, one per way of connecting, under
// the name of its kind, carried as text in a signal's "sdp". The call engine and the file beam
// read records of any size, pick one attempt, and from then on answer in that kind with a
// record of one entry.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

class CallTries {
public:
    static inline const QString zippedPrefix = QStringLiteral("BWTRIES1z:");
    static inline const QString plainPrefix = QStringLiteral("BWTRIES1j:");

    // Kind to description, in the record's order.
    using Record = std::vector<std::pair<QString, QString>>;

    // The gzip form, or the plain JSON form when compressing fails.
    static QString encode(const Record& record);
    // None when the text is not a record or cannot be read; entries that are not texts are dropped.
    static std::optional<Record> decode(const QString& text);

    // The description to use from a received text (the text itself when it is no record). When no
    // kind is held yet, `held` becomes the kind the description was found under.
    static QString pick(const QString& text, std::optional<QString>& held);
    // An own description as sent: a record of the one held kind, else the description itself.
    static QString wrap(const QString& description, const std::optional<QString>& held);
};

}  // namespace velto
