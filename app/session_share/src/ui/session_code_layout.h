#pragma once
// The session's code as a member sees it: a QR image that enlarges on a tap, with its caption and
// the code's actions beside it, or under it at a large text scale or in a narrow window.
#include "qr_scan/src/qr_code.h"

#include <QAbstractButton>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QBoxLayout;

namespace velto {

// The side of the enlarged code: 0.8 of the screen's shorter side, from 200 to 520.
int enlargedCodeSide(QSize screen);
// Shows the code large in a dialog; a click, Enter or Escape closes it.
QCoro::Task<> enlargeSessionCode(QWidget* context, QString code);

// The code as a QR image that enlarges on a tap.
class SessionQrButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int imageSide = 90;
    static constexpr int margin = 8;
    static inline const QString name = QStringLiteral("Session code, enlarge");
    explicit SessionQrButton(const QString& code, QWidget* parent = nullptr);
    const QString& code() const { return code_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString code_;
    QrCode qr_;
};

// The QR image with its caption, "Scan theirs" for a host, and the code actions: side by side,
// or stacked at a large text scale.
class SessionCodeLayout : public QWidget {
    Q_OBJECT
public:
    // Narrower than this, the buttons stand under the code whatever the text scale.
    static constexpr int narrowWidth = 440;
    SessionCodeLayout(const QString& code, bool host, std::function<void()> scan, QWidget* parent = nullptr);
    SessionQrButton* qr() const { return qr_; }
    bool isStacked() const { return stacked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool stacked);

    SessionQrButton* qr_;
    QWidget* qrBlock_;
    QWidget* buttons_;
    QWidget* scanHolder_ = nullptr;
    QBoxLayout* box_;
    bool largeText_;
    bool stacked_ = false;
};

}  // namespace velto
