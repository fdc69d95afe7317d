#pragma once
// The one dialog that asks for a piece of text or a number (askText, askNumber and the
// auto-delay question askNumberSetting). The field adapts to the kind of text: its filter,
// masking and how the answer is cleaned. The answer is checked as it is typed: OK stays disabled
// while it is wrong, and the reason shows under the field once the member has touched it.
//
//     auto name = co_await askText(this, "New thread", {.label = "Name"});
//     if (name) ...   // trimmed; none when cancelled
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/dialogs/velto_dialog.h"
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;

namespace velto {

class TextField;
struct FieldDecoration;
class ToggleSwitch;
class VeltoDialogFrame;

enum class VeltoTextKind { plain, name, message, number, pin, publicPin, password, url, phone };

struct VeltoTextQuestion {
    QString title{};
    std::optional<QString> explain{};
    std::optional<QString> label{};
    std::optional<QString> hint{};
    std::optional<QString> initial{};
    QString okLabel = QStringLiteral("OK");
    VeltoTextKind kind = VeltoTextKind::plain;
    std::optional<int> maxLength{};
    bool multiline = false;
    bool allowEmpty = false;
    std::optional<int> selectTo{};
    std::function<std::optional<QString>(const QString& answer)> validate{};
    std::function<QWidget*(QWidget* parent)> below{};
    QString icon{};
    bool decimals = false;
    std::optional<double> min{};
    std::optional<double> max{};
    std::optional<QString> switchLabel{};
    bool switchOn = true;

    bool isNumberQuestion() const { return kind == VeltoTextKind::number || min || max; }
};

// What a number question closes with: the number, or none when its switch was turned off.
struct NumberAnswer {
    std::optional<double> number;
};

// A number as the member reads it: a whole number without a decimal point (5, also for 5.0),
// any other in its shortest decimal form (2.5).
QString numberText(double number);
// The answer of the field's text, cleaned for the kind.
QString cleanedAnswer(VeltoTextKind kind, const QString& text);
// The reason the cleaned answer is wrong, or none.
std::optional<QString> answerError(const VeltoTextQuestion& question, bool switchOn, const QString& answer);

class VeltoTextDialog : public QWidget {
    Q_OBJECT
public:
    // The emoji colouring of name and message fields; off while empty (the text tools fill it).
    struct Hooks {
        InputFormatter emojiFormatter;
        VELTO_HOOK_FIELDS(emojiFormatter)
    };
    static inline Hooks hooks;

    explicit VeltoTextDialog(VeltoTextQuestion question, QWidget* parent = nullptr);

    TextController* controller() const { return controller_; }
    TextField* field() const { return field_; }
    QPlainTextEdit* multilineField() const { return multiline_; }
    QPushButton* okButton() const;
    ToggleSwitch* switchButton() const { return switch_; }
    // The error under the field as shown now (empty while hidden).
    QString shownError() const;
    QString answer() const;
    bool isMasked() const { return masked_; }
    bool isOn() const { return on_; }
    // The OK button, or Enter in a one-line field.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The several-line field as high as its lines at its width, from one to five.
    void fitMultiline();
    QWidget* buildBody();
    QWidget* buildField(QWidget* parent);
    void refresh();
    FieldDecoration decoration();
    QString currentText() const;

    VeltoTextQuestion question_;
    TextController* controller_;
    TextField* field_ = nullptr;
    QPlainTextEdit* multiline_ = nullptr;
    QLabel* multilineError_ = nullptr;
    ToggleSwitch* switch_ = nullptr;
    QLabel* switchLine_ = nullptr;
    VeltoDialogFrame* frame_ = nullptr;
    bool on_;
    bool masked_ = true;
    bool showErrors_ = false;
};

struct AskTextOptions {
    std::optional<QString> label{};
    std::optional<QString> hint{};
    std::optional<QString> explain{};
    std::optional<QString> initial{};
    std::optional<int> selectTo{};
    QString okLabel = QStringLiteral("OK");
    VeltoTextKind kind = VeltoTextKind::name;
    std::optional<int> maxLength{};
    bool multiline = false;
    bool allowEmpty = false;
    std::function<std::optional<QString>(const QString& answer)> validate{};
    std::function<QWidget*(QWidget* parent)> below{};
    QString icon{};
};

// The cleaned answer, or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askText(const QWidget* context, QString title, AskTextOptions options = {});

struct AskNumberOptions {
    bool decimals = false;
    std::optional<double> initial{};
    std::optional<double> max{};
    QString okLabel = QStringLiteral("OK");
};

QCoro::Task<std::optional<double>> askNumber(const QWidget* context, double min, QString title, QString label,
                                             AskNumberOptions options = {});

// The auto-delay question: none when cancelled; else the minutes, or none inside when the member
// switched auto delay off.
struct AutoDelayAnswer {
    std::optional<int> minutes;
};
QCoro::Task<std::optional<AutoDelayAnswer>> askNumberSetting(const QWidget* context, std::optional<int> current,
                                                              int fallback);

// The question that askNumberSetting asks.
VeltoTextQuestion autoDelayQuestion(std::optional<int> current, int fallback);

}  // namespace velto

Q_DECLARE_METATYPE(velto::NumberAnswer)
