#pragma once
// How the last call to a member connected, as one centred row of an icon and words: direct, or
// through the server, or that a check runs; nothing when nothing is known. The call page shows it
// on dark, the call question as a pill on a light dialog.
#include "chat_advanced/src/calls/ui/call_screens.h"

#include <QWidget>

class QLabel;

namespace velto {

class VeltoIcon;

struct CallRouteWords {
    QString icon;
    QString words;
};

// What the row says for those facts; none when it shows nothing.
std::optional<CallRouteWords> callRouteWords(const CallRouteFacts& facts);

class CallRouteLine : public QWidget {
    Q_OBJECT
public:
    CallRouteLine(qint64 userId, bool onDark, bool pill, QWidget* parent = nullptr);
    // Reads the facts again (the page does on every change of the call).
    void refresh();
    QString words() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 userId_;
    bool onDark_;
    bool pill_;
    QColor colour_;
    VeltoIcon* icon_;
    QLabel* text_;
};

}  // namespace velto
