#pragma once
// The review sheet of a recorded voice note: its length, the player, the words being written
// here (with their percent) and the "Words" field the member may type in or fix, then Discard
// or send. reviewVoiceNote answers the field's trimmed words, or none when it was discarded.
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;

namespace velto {

class VoiceNoteWords;

class VoiceNoteSheet : public QWidget {
    Q_OBJECT
public:
    VoiceNoteSheet(QString path, qint64 seconds, std::shared_ptr<VoiceNoteWords> words, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return field_; }
    QString progressText() const;

private:
    void redraw();

    std::shared_ptr<VoiceNoteWords> words_;
    QLabel* progress_;
    QPlainTextEdit* field_;
    bool edited_ = false;
    bool filling_ = false;
};

QCoro::Task<std::optional<QString>> reviewVoiceNote(const QWidget* context, QString path, qint64 seconds,
                                                    std::shared_ptr<VoiceNoteWords> words);

}  // namespace velto
