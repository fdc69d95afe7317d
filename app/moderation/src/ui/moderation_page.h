#pragma once
// The staff's list of member reports: status chips that load again from the service, kind chips
// that only filter what is loaded, the reports as tiles, an error card with "Try again", and
// "Show older reports" while the service knows older ones. Loads never overlap. A report opens
// on its own page; coming back after an action there loads the list again from the newest.
#include "moderation/src/moderation_report.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QPushButton;

class QVBoxLayout;

namespace velto {

class BarAction;
class ChoiceChips;
class ModerationService;
class PageFrame;
class ReportTilesModel;

class ModerationPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Reports");
    static inline const QString kOlder = QStringLiteral("Show older reports");

    explicit ModerationPage(ModerationService& moderation, QWidget* parent = nullptr);

    // Loads the first page for the status filter, or with `more` the page after the last one.
    QCoro::Task<> load(bool more = false);
    void chooseStatus(const QString& status);
    void chooseKind(const QString& kind);

    const QString& status() const { return status_; }
    const QString& kind() const { return kind_; }
    const QList<ModerationReport>& loaded() const { return loaded_; }
    std::optional<qint64> next() const { return next_; }
    bool isBusy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    // The shown reports, in order.
    std::vector<ModerationReport> shown() const;
    // What the empty text says now; empty while it is hidden.
    QString emptyText() const;
    QListView* list() const { return list_; }
    ReportTilesModel& tiles() const { return *tiles_; }

private:
    QCoro::Task<> open(ModerationReport report);
    void startLoad(bool more = false);
    void redraw();
    QWidget* errorCard();
    void addFilters(QVBoxLayout* column);
    QWidget* buildList();
    QWidget* buildOlder();

    ModerationService& moderation_;
    QString status_ = QStringLiteral("open");
    QString kind_ = QStringLiteral("all");
    QList<ModerationReport> loaded_;
    std::optional<qint64> next_;
    bool busy_ = false;
    std::optional<QString> error_;

    PageFrame* frame_ = nullptr;
    BarAction* refresh_ = nullptr;
    ChoiceChips* statusChips_ = nullptr;
    ChoiceChips* kindChips_ = nullptr;
    QWidget* errorCard_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    ReportTilesModel* tiles_ = nullptr;
    QWidget* filler_ = nullptr;
    QPushButton* older_ = nullptr;
    QWidget* olderDot_ = nullptr;
};

}  // namespace velto
