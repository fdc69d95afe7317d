#pragma once
// One picture of reported content: fetched through the moderation client, decoded off the UI
// loop at the width it is drawn, and drawn across that width with rounded corners; a picture
// that cannot be loaded says so in its place.
#include <QImage>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class ModerationService;

class ReportPicture : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFailed = QStringLiteral("The picture could not be opened.");

    ReportPicture(ModerationService& moderation, QString url, int width, QWidget* parent = nullptr);

    bool isLoaded() const { return !image_.isNull(); }
    bool hasFailed() const { return failed_ != nullptr; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> load();

    ModerationService& moderation_;
    QString url_;
    int width_;
    QImage image_;
    QLabel* failed_ = nullptr;
};

}  // namespace velto
