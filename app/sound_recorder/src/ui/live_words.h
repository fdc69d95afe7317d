#pragma once
// The words written so far while a recording is made, under the recording bar: nothing while
// there are none, else the last of them in large body text, at most six lines, the sixth fading
// out towards its end when more words follow.
#include <QWidget>

namespace velto {

class ElidedText;

class LiveWords : public QWidget {
    Q_OBJECT
public:
    explicit LiveWords(Qt::Alignment align = Qt::AlignLeft, QWidget* parent = nullptr);

    void setWords(const QString& words);
    QString shown() const;

private:
    ElidedText* text_;
};

}  // namespace velto
