#pragma once
// Reporting a member (or one of their messages, posts or replies) to the service's staff, with
// the choice to block them in the same step: the sheet, the report and the banner that tells
// how it went.
#include "profile/src/member_report.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;
class QPlainTextEdit;
class QLabel;

namespace velto {

class ApiClient;
class BlockedMembers;
class ToggleSwitch;
class VeltoButton;

class ReportSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDetails = 1000;

    // `what`: what is reported, in words; an already blocked member is offered no block switch.
    ReportSheet(QString name, QString what, bool blocked, QWidget* parent = nullptr);

    // The answer "Send report" closes the sheet with; none until a reason is chosen.
    std::optional<ReportAnswer> answer() const;
    VeltoButton* sendButton() const { return send_; }

    static QVariant toVariant(const ReportAnswer& answer);
    static std::optional<ReportAnswer> fromVariant(const QVariant& value);

private:
    QVBoxLayout* reasonRows();
    QHBoxLayout* blockRow(const QString& name);
    void reasonChosen();
    void keepDetailsShort();

    bool blocked_;
    QButtonGroup* reasons_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QLabel* counter_ = nullptr;
    ToggleSwitch* block_ = nullptr;
    VeltoButton* send_ = nullptr;
};

struct ReportServices {
    ApiClient& api;
    QString token;
    BlockedMembers& blocks;
};

// The sheet's answer, or none when it was dismissed.
QCoro::Task<std::optional<ReportAnswer>> askMemberReport(const QWidget* context, bool blocked, QString name,
                                                         QString what);
// True when the member was also blocked, false when only reported; none when the sheet was
// dismissed or the report failed.
QCoro::Task<std::optional<bool>> reportMember(QWidget* context, QString name, qint64 userId, ReportServices services,
                                              bool blocked = false, ReportTarget target = {});

}  // namespace velto
