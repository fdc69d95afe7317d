#pragma once
// The settings card where the member picks the text size: a fold card with the four steps as
// radio rows (each label drawn at the size it would give), an example and a note. The profile
// settings page shows it.
#include <QWidget>

namespace velto {

class VeltoFolds;
class VeltoFoldCard;
class Rebuild;
enum class TextSizeStep;

class TextSizeCard : public QWidget {
    Q_OBJECT
public:
    explicit TextSizeCard(QString foldKey, VeltoFolds& folds, QWidget* parent = nullptr);
    VeltoFoldCard* card() const;

    // The words for the device in the note.
    static inline const QString deviceWord = "your device's";
    static QString note() { return "Over " + deviceWord + " own text size, everywhere in the app."; }

private:
    QWidget* build(QWidget* parent);
    QString foldKey_;
    VeltoFolds& folds_;
    Rebuild* rebuild_;
};

}  // namespace velto
