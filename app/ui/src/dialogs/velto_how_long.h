#pragma once
// Asking how long a setting stays on before it ends by itself (hiding from someone, blocking a
// circle, pausing notices): askHowLong offers four fixed lengths and "Always" as a menu sheet,
// howLongWords repeats a chosen length in a sentence, and askBlockLength lets the member type a
// number of days and hours.
#include <QColor>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;

namespace velto {

class TextField;
class TextController;

// A chosen length; none inside for "Always".
struct HowLong {
    std::optional<std::chrono::seconds> forHow;
};

struct TimeFrame {
    QString label;
    std::chrono::seconds length;
};
const std::vector<TimeFrame>& timeFrames();

// None when the sheet was dismissed.
QCoro::Task<std::optional<HowLong>> askHowLong(const QWidget* context, QString title,
                                               std::optional<QColor> colour = std::nullopt,
                                               std::optional<QString> explain = std::nullopt);
// What a menu row's value stands for: a time frame's position, or -1 for "Always".
HowLong howLongOfChoice(int choice);

// " for 8 hours" for exactly one of the time frames' lengths; empty for any other or none.
QString howLongWords(std::optional<std::chrono::seconds> length);

// A field of the block-length dialog: blank counts 0, a whole number of 0 or more is itself,
// anything else is none.
std::optional<int> blockCount(const QString& text);

// The days-and-hours dialog; none when cancelled or dismissed.
QCoro::Task<std::optional<std::chrono::seconds>> askBlockLength(const QWidget* context, QString title);

class BlockLengthDialog : public QWidget {
    Q_OBJECT
public:
    explicit BlockLengthDialog(QString title, QWidget* parent = nullptr);
    TextField* daysField() const { return days_; }
    TextField* hoursField() const { return hours_; }
    // "Turn on": closes with the length when both fields are good and it is at most a year.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextController* daysText_;
    TextController* hoursText_;
    TextField* days_;
    TextField* hours_;
};

}  // namespace velto

Q_DECLARE_METATYPE(std::chrono::seconds)
