#pragma once
// Small views of the conversation package that other screens place: the data-saver note under
// a chat video, a log entry drawn as a card (the Yourself page's system messages, the circle
// history), a day's separator drawn as the chat draws it.
#include <QDate>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace velto {

// "Data saver: videos are kept small." with a way to change it; takes no space while the data
// saver is off or its hook is unset.
class DataSaverNote : public QWidget {
    Q_OBJECT
public:
    explicit DataSaverNote(QColor colour, QWidget* parent = nullptr);
};

// One log entry as a card at the page's right: its words with the search terms marked, a
// caption under them, drawn faded while the entry is not final; a long press (or a right
// click, or the menu key) asks for its action.
class LogLineCard : public QWidget {
    Q_OBJECT
public:
    LogLineCard(QString words, QString caption, QStringList terms, bool faded, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The same card drawn without a widget, for lists that paint their rows: its height in a
    // row `width` wide, and the card painted into `row` in the fonts and colours of `look`.
    static int heightFor(const QWidget* look, int width, const QString& words, const QString& caption, const QStringList& terms);
    // How wide the words and the caption may run in a row `width` wide before they wrap.
    static double wordsWidth(int width);
    static void paint(QPainter& painter, const QWidget* look, const QRect& row, const QString& words, const QString& caption,
                      const QStringList& terms, bool faded);

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QRectF cardRect(const QWidget* look, int width, const QString& words, const QString& caption, const QStringList& terms);

    QString words_;
    QString caption_;
    QStringList terms_;
    bool faded_;
};

// The separator before a day's first entry: the day's words ("Today", "Yesterday", "3 Mar") in
// a centred pill, exactly as the conversation's own list draws its day rows.
class ChatDayLabel : public QWidget {
    Q_OBJECT
public:
    explicit ChatDayLabel(QDate day, QWidget* parent = nullptr);

    QString words() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDate day_;
};

}  // namespace velto
