#pragma once
// One member report for staff: what was reported and why, who reported whom, what the content
// is now, and the actions (take down, suspend or lift a suspension, mark handled, dismiss),
// each asked first, confirmed in the banner and followed by a fresh copy of the report.
// `changed` is set once an action succeeds, so the list knows to load again.
#include "moderation/src/moderation_report.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class ModerationService;
class PageFrame;

class ModerationReportPage : public QWidget {
    Q_OBJECT
public:
    ModerationReportPage(ModerationService& moderation, ModerationReport report, std::shared_ptr<bool> changed,
                         QWidget* parent = nullptr);

    const ModerationReport& report() const { return report_; }
    bool isBusy() const { return busy_; }
    bool changed() const { return *changed_; }

    QCoro::Task<> markHandled();
    QCoro::Task<> dismiss();
    QCoro::Task<> liftSuspension();
    QCoro::Task<> suspend();
    QCoro::Task<> takeDown();

private:
    // Runs one action: busy meanwhile; on success the banner says `doneText` and the report is
    // read again; a refusal says "Not done: " and why.
    QCoro::Task<> act(std::function<QCoro::Task<>()> operation, QString doneText);
    QCoro::Task<> reload();
    QCoro::Task<> close(QString title, QString explain, QString okLabel, QString outcome, QString doneText);
    void startAction(QCoro::Task<> (ModerationReportPage::*action)());
    void redraw();
    QWidget* summaryCard(QWidget* parent);
    QWidget* personCard(const QString& label, const ModerationPerson& person, bool showState, QWidget* parent);
    QWidget* textCard(const QString& label, const QString& text, QWidget* parent);
    QWidget* nowCard(QWidget* parent);
    QWidget* actions(QWidget* parent);

    ModerationService& moderation_;
    ModerationReport report_;
    std::shared_ptr<bool> changed_;
    bool busy_ = false;
    PageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace velto
