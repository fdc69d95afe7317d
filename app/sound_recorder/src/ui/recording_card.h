#pragma once
// A card for one of the member's own recordings: its name (tap to rename), a line of details,
// the player, its words and every action on it. Every change or move of the recording is a
// callback of the caller; the card only asks the questions and shows the answers.
#include "sound_recorder/src/recording_words.h"

#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

class QHBoxLayout;

namespace velto {

struct Theme;

class ElidedText;
class LinearProgress;

class RecordingCard : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString name{};
        QString details{};
        std::function<QCoro::Task<std::optional<QString>>()> file{};
        std::function<void(const QString& sentence)> tell{};
        RecordingWords words{};
        std::function<QCoro::Task<>(QString name)> onRename{};
        std::function<void()> onEdit{};
        std::function<void()> onTranscribe{};
        std::function<QCoro::Task<>(QString words)> onWordsEdited{};
        std::function<void()> onSave{};
        QString saveLabel{};
        std::function<void()> onShare{};
        std::function<QCoro::Task<>()> onDelete{};  // empty: no Delete
        QString deleteWords{};
        QMargins margin{};
        // Puts the words on the clipboard; throws when it cannot. By default the system's.
        std::function<void(const QString& text)> copy{};
    };

    explicit RecordingCard(Setup setup, QWidget* parent = nullptr);

    // The rows of the menu, in order: (value, label, enabled).
    struct MenuRow {
        QString value;
        QString label;
        bool enabled = true;
    };
    std::vector<MenuRow> menuRows() const;
    void choose(const QString& value);
    bool isOpen() const { return open_; }
    void setWords(RecordingWords words);

private:
    void rebuildWords();
    QHBoxLayout* wordsActions(const QString& text, bool hasWords, const Theme& theme);
    void flip();
    void transcribe();
    void copyAll(const QString& text);
    QCoro::Task<> rename();
    QCoro::Task<> deleteIt();
    QCoro::Task<> editWords(QString text);
    QCoro::Task<> shareWords(QString text);
    void openMenu();

    Setup setup_;
    bool open_ = false;
    QWidget* wordsArea_;
    QVBoxLayout* wordsLayout_;
};

}  // namespace velto
