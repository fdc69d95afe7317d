#pragma once
// The page on which a guest scans the host's QR code or pastes a session link or code. It
// closes once with the text it got: a scanned text that stands for a session or holds a public
// PIN, or what the member typed or pasted; going back closes it with none.
#include "ui/src/page_frame.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QKeyEvent;

namespace velto {

class TextController;
class TextField;

class JoinSessionPage : public PageFrame {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Join a session");
    static inline const QString pasteLabel = QStringLiteral("Or paste a session link or code");
    static constexpr int scannerHeight = 420;

    explicit JoinSessionPage(QWidget* parent = nullptr);

    TextField* field() const { return field_; }
    bool isFinished() const { return finished_; }
    // What the scanner read: taken when it is session input or holds a public PIN.
    void scanned(const QString& text);
    // Closes the page with the trimmed text, once; a blank text does nothing.
    void finish(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TextController* text_;
    TextField* field_;
    bool finished_ = false;
};

// Pushes the join page; the scanned or pasted text, or none when the member goes back.
QCoro::Task<std::optional<QString>> openJoinSessionPage(QWidget* context);

}  // namespace velto
