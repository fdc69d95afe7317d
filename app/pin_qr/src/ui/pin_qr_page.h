#pragma once
// A public PIN shown as the QR code of its invite link, on a page of its own: the member's own
// (with a scanner that joins another person's sharing session, while that feature is installed)
// or another member's, with their name.
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timestamp.h"
#include "ui/src/page_frame.h"

#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class QrCodeView;

class PinQrPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr int kMinSide = 180;
    static constexpr int kMaxSide = 360;
    static constexpr std::chrono::seconds kSameCodeWait{8};

    // Hook slots of the session-sharing feature, empty while it is absent.
    struct Hooks {
        std::function<bool(const QString& text)> sessionCodeTest;
        std::function<QCoro::Task<>(QWidget* context, QString code)> joinScannedSession;
        std::function<QWidget*(std::function<void(const QString&)> onFound, QWidget* parent)> sessionScanner;
        VELTO_HOOK_FIELDS(sessionCodeTest, joinScannedSession, sessionScanner)
    };
    static inline Hooks hooks;

    // No name: the member's own pin.
    PinQrPage(QString pin, std::optional<QString> name, QUrl inviteLink, QWidget* parent = nullptr);

    // The code's side for the room the page has: the smaller side less 96, from 180 to 360.
    static int codeSide(QSize room);
    QrCodeView* code() const { return code_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addSessionScanner();
    void found(const QString& code);
    QString shareText() const;

    QString pin_;
    std::optional<QString> name_;
    QUrl link_;
    QrCodeView* code_;
    bool busy_ = false;
    std::optional<QString> lastCode_;
    Timestamp lastAt_ = Timestamp::fromMicros(0);
};

// Pushes the page; completes when it closes.
QCoro::Task<> showPinQr(QWidget* context, QString pin, std::optional<QString> name = std::nullopt);

}  // namespace velto
