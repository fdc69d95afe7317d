/*
 * Supplies the list of report reasons, a phrase naming what is reported, and the report's JSON
 * body.
 */
#include "profile/src/member_report.h"

namespace velto::memberReport {

const std::vector<ReportReason>& reasons() {
    static const std::vector<ReportReason> list{
        {QStringLiteral("spam"), QStringLiteral("Spam or scams"), QStringLiteral("report_gmailerrorred")},
        {QStringLiteral("harassment"), QStringLiteral("Harassment or bullying"), QStringLiteral("front_hand")},
        {QStringLiteral("inappropriate"), QStringLiteral("Inappropriate pictures or words"),
         QStringLiteral("no_adult_content")},
        {QStringLiteral("impersonation"), QStringLiteral("Pretending to be someone else"),
         QStringLiteral("theater_comedy")},
        {QStringLiteral("other"), QStringLiteral("Something else"), QStringLiteral("more_horiz")},
    };
    return list;
}

// The first id set decides, in the order message, status, reply: with a messageId and the name Ana
// the result is "this message from Ana", even if a statusId is set too. With no id the name stands
// alone.
QString what(const QString& name, const ReportTarget& target) {
    if (target.messageId) return QStringLiteral("this message from ") + name;
    if (target.statusId) return QStringLiteral("this post from ") + name;
    if (target.replyId) return QStringLiteral("this reply from ") + name;
    return name;
}

Json body(qint64 userId, const ReportAnswer& answer, const ReportTarget& target) {
    Json body{{"userId", userId}, {"reason", answer.reason.toStdString()}};
    // Details made only of blanks count as none, and the key is left out rather than sent empty.
    const QString details = answer.details.trimmed();
    if (!details.isEmpty()) body["details"] = details.toStdString();
    // Unlike in what(), the ids do not exclude each other: each one that is set is added.
    if (target.messageId) body["messageId"] = target.messageId->toStdString();
    if (target.statusId) body["statusId"] = target.statusId->toStdString();
    if (target.replyId) body["replyId"] = target.replyId->toStdString();
    if (target.content) {
        const QString content = target.content->trimmed();
        if (!content.isEmpty()) body["content"] = content.toStdString();
    }
    return body;
}

}  // namespace velto::memberReport
