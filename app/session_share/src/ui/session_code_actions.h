#pragma once
// The two buttons under a hosted session's QR code: "Copy link" puts a short link to the
// session (or, without the short-link service, the code itself) on the clipboard, and "Share"
// puts the link there to pass on. While a link is being made both are disabled.
#include <QPushButton>
#include <QString>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class BusySpinner;
class SessionShortLinks;
class VeltoIcon;

// True when the text scale is 1.3 or more: the code and its actions stand one above the other.
bool sessionCodeStacked(const QWidget* context);

// One of the two buttons: an icon (or a small spinner while busy) and a label of up to two lines.
class SessionCodeButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { outlined, tonal };
    SessionCodeButton(Kind kind, const QString& label, const QString& icon, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    Kind kind_;
    VeltoIcon* icon_;
    BusySpinner* spinner_;
    QLabel* label_;
    bool busy_ = false;
};

class SessionCodeActions : public QWidget {
    Q_OBJECT
public:
    static constexpr int spinnerSize = 18;

    // `links` defaults to the app's short links.
    explicit SessionCodeActions(QString code, SessionShortLinks* links = nullptr, QWidget* parent = nullptr);

    SessionCodeButton* copyButton() const { return copy_; }
    SessionCodeButton* shareButton() const { return share_; }
    bool isBusy() const { return busy_; }
    bool isStacked() const { return stacked_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<QString> makeLink();
    QCoro::Task<> copyLink();
    QCoro::Task<> shareLink();
    void setBusy(bool busy);
    void lay();

    QString code_;
    SessionShortLinks* links_;
    SessionCodeButton* copy_;
    SessionCodeButton* share_;
    bool busy_ = false;
    bool stacked_ = false;
};

}  // namespace velto
