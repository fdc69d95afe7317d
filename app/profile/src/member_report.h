#pragma once
// Telling the service's staff about a member, or about one of their messages, posts or post
// replies: the reasons offered, what the report names in words, and the report's body.
#include "platform/src/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace velto {

struct ReportReason {
    QString key;  // what the service reads
    QString label;
    QString icon;
};

// The member's answer to the report sheet.
struct ReportAnswer {
    bool block = false;
    QString details{};  // trimmed
    QString reason{};
};

// What is reported besides the member; each id or text only when given.
struct ReportTarget {
    std::optional<QString> content{};
    std::optional<QString> messageId{};
    std::optional<QString> replyId{};
    std::optional<QString> statusId{};
};

namespace memberReport {

inline const QString kPath = QStringLiteral("/api/reports");

const std::vector<ReportReason>& reasons();
// "this message from Sam", "this post from Sam", "this reply from Sam", or "Sam".
QString what(const QString& name, const ReportTarget& target);
// Blank details and blank content are left out.
Json body(qint64 userId, const ReportAnswer& answer, const ReportTarget& target);

}  // namespace memberReport

}  // namespace velto
