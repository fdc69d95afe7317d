#pragma once
// The uploads that the attach flow runs at once (outside a conversation page), and the one
// banner that floats over the page while any runs: the first upload's name and share, and how
// many more go with it.
#include "toolkit_core/src/listenable.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class LinearProgress;
class OverlayEntry;
class Overlay;
class ElidedText;

struct Upload {
    QString name;
    qint64 sent = 0;
    qint64 total = 0;
};
using UploadItem = std::shared_ptr<Upload>;

// "Sending a.jpg (40%), 1 more"; the percent only once the first upload's total is known.
QString uploadBannerText(const std::vector<UploadItem>& uploads);
// The first upload's share, or none while its total is unknown (the bar then runs on).
std::optional<double> uploadBannerShare(const std::vector<UploadItem>& uploads);

class Uploads : public Listenable {
    Q_OBJECT
public:
    // The banner floats this far below the top of the safe area.
    static constexpr int bannerTop = 60;

    static Uploads& instance();
    // The process-wide uploads, with the root overlay of `context` remembered for the banner.
    static Uploads& of(const QWidget* context);

    UploadItem add(const QString& name);
    void progress(const UploadItem& upload, qint64 sent, qint64 total);
    void done(const UploadItem& upload);

    const std::vector<UploadItem>& uploads() const { return uploads_; }
    // The banner's widget while it is shown.
    QWidget* bannerWidget() const;

private:
    void showBanner();

    std::vector<UploadItem> uploads_;
    std::shared_ptr<OverlayEntry> banner_;
    QPointer<Overlay> overlay_;
};

// The banner's card: one line cut with an ellipsis over a progress bar, in the inverse colours.
class UploadBanner : public QWidget {
    Q_OBJECT
public:
    UploadBanner(Uploads& uploads, QWidget* parent = nullptr);
    QString text() const;
    LinearProgress* bar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Uploads& uploads_;
    ElidedText* line_;
    LinearProgress* bar_;
};

}  // namespace velto
