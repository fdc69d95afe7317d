#pragma once
// The reaction picker: a bottom sheet in which the member chooses several emoji reactions at
// once, each with a count. The conversation page opens it with the member's current reactions,
// the posts page with its own hint.
#include "ui/src/overlays/reaction_choice.h"
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace velto {

class ReactionPicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultHint = "Tap as many emojis as you like.";
    static const QStringList& quickRow();
    static const QStringList& grid();

    ReactionPicker(const ReactionCounts& start, QString hint, QWidget* parent = nullptr);
    const ReactionChoice& choice() const { return choice_; }

private:
    QHBoxLayout* header();
    QScrollArea* emojiGrid();
    QWidget* emojiButton(const QString& emoji, int size, QWidget* parent);
    QWidget* chip(const QString& emoji);
    void changed();
    void send();

    ReactionChoice choice_;
    QString hint_;
    QWidget* chosenArea_;
    QVBoxLayout* chosenLayout_;
    QLineEdit* typed_;
    std::vector<std::pair<QString, QWidget*>> emojiButtons_;
};

// The chosen emojis with their counts (an empty map when Send is pressed with none), or none
// when the sheet is cancelled.
QCoro::Task<std::optional<ReactionCounts>> pickVeltoReactions(QWidget* context, ReactionCounts counts,
                                                              QString hint = ReactionPicker::defaultHint);

}  // namespace velto
