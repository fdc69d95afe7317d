#pragma once
// One field of the account forms: the kit's text field with its label, an optional line under
// it that says what the field is for, and the error that takes that line's place while set. A
// password field hides what is typed behind "•" and has an eye that shows it.
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace velto {

class TextController;
class TextField;

class AccountField : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString label;
        QString hint{};
        QString line{};  // under the field while it shows no error
        bool password = false;
    };

    explicit AccountField(Parts parts, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setError(std::optional<QString> error);
    std::optional<QString> error() const { return error_; }
    void setLine(const QString& line);
    QString shownLine() const;

    TextController* controller() const { return controller_; }
    TextField* field() const { return field_; }
    QLineEdit* input() const;

signals:
    // The member edited the text.
    void edited();
    // Return in the field.
    void submitted();

private:
    void refresh();

    Parts parts_;
    TextController* controller_;
    TextField* field_;
    QLabel* line_;
    std::optional<QString> error_;
    bool masked_ = true;
};

}  // namespace velto
