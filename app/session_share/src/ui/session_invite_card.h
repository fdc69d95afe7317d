#pragma once
// The card under a chat line that carries a session code: the rest of the line's text, then a
// panel that joins the session when tapped, with the host's name when the code gives one.
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace velto {

class SessionInviteCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString joinLabel = QStringLiteral("Click to join sharing session");

    // The card for a chat text, or null when the text holds no code that decodes.
    static SessionInviteCard* forText(const QString& text, QWidget* parent = nullptr);
    SessionInviteCard(QString code, QString rest, QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    const QString& rest() const { return rest_; }
    // "Hosted by " and the host's name, or empty.
    const QString& hostLine() const { return hostLine_; }
    QPushButton* panel() const { return panel_; }

private:
    QString code_;
    QString rest_;
    QString hostLine_;
    QPushButton* panel_;
};

}  // namespace velto
