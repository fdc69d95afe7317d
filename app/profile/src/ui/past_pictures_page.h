#pragma once
// The signed-in member's past profile pictures as a grid: one can be put back as the picture,
// and they can be deleted from the service one at a time or ticked and deleted together. A
// long press (a right click or Space here) ticks a picture; while any is ticked a tap ticks
// instead. Refresh in the bar and F5 load the list again.
#include "account/src/services/past_picture.h"
#include "ui/src/page_frame.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QGridLayout;

namespace velto {

class VeltoProfile;

class PastPicturesPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr int kCellMaxWidth = 180;
    static constexpr int kGap = 12;

    explicit PastPicturesPage(VeltoProfile& profile, QWidget* parent = nullptr);

    const std::optional<QList<PastPicture>>& pictures() const { return pictures_; }
    const QSet<qint64>& ticked() const { return ticked_; }
    bool busy() const { return busy_; }

    // "Until …", "From …", both dates, or one when both read the same.
    static QString dateText(const PastPicture& picture);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> load();
    void reload();
    QCoro::Task<> runAction(std::function<QCoro::Task<>()> action, QString done);
    QCoro::Task<> use(qint64 id);
    QCoro::Task<> remove(QList<qint64> ids);
    void tap(qint64 id);
    void tick(qint64 id);
    void display();
    void updateBar();
    int gridWidth() const;

    VeltoProfile& profile_;
    std::optional<QList<PastPicture>> pictures_;
    std::optional<QString> error_;
    bool busy_ = false;
    QSet<qint64> ticked_;
    QPointer<QWidget> grid_;
    int columns_ = 0;
};

// Pushes the page as a new page and completes when it is closed.
QCoro::Task<> openPastPictures(QWidget* context, VeltoProfile& profile);

}  // namespace velto
