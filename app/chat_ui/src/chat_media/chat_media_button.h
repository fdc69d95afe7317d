#pragma once
// The "View media" entry that leads to a chat's media page, with the number of its items kept
// on this device: a panel row on profile pages, a plain list row elsewhere.
#include <QWidget>
#include <optional>

namespace velto {

class ChatMediaStore;

class ChatMediaButton : public QWidget {
    Q_OBJECT
public:
    ChatMediaButton(QString key, QString title, bool panel, ChatMediaStore& store, QWidget* parent = nullptr);
    ChatMediaButton(QString key, QString title, bool panel, QWidget* parent = nullptr);

    // "Photos, videos and audio in the chat", with " · n on this device" when n is above 0.
    static QString subtitleFor(int kept);
    QString subtitle() const;

private:
    void redraw();

    QString key_;
    QString title_;
    bool panel_;
    ChatMediaStore& store_;
    // The subtitle the row shows: a change of the store that leaves it is no reason to make the row anew.
    std::optional<QString> shownSubtitle_;
    QWidget* row_ = nullptr;
};

}  // namespace velto
