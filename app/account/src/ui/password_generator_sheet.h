#pragma once
// The bottom sheet that makes a strong random password, lets the member shape it (length and
// the four kinds of character), copies it to the clipboard for 30 s, and gives it back.
#include "account/src/services/password_generator.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace velto {

class ToggleSwitch;
struct Theme;

class PasswordGeneratorSheet : public QWidget {
    Q_OBJECT
public:
    explicit PasswordGeneratorSheet(QWidget* parent = nullptr);

    const PasswordRecipe& recipe() const { return recipe_; }
    QString password() const { return password_; }
    QSlider* slider() const { return slider_; }
    ToggleSwitch* classSwitch(int i) const { return switches_.at(i); }
    QToolButton* anotherButton() const { return another_; }
    QToolButton* copyButton() const { return copy_; }
    QPushButton* useButton() const { return use_; }

private:
    QWidget* buildCard(QWidget* parent);
    void addLength(QVBoxLayout* column, const Theme& theme);
    void addKinds(QVBoxLayout* column, const Theme& theme);
    void change(const PasswordRecipe& recipe);

    PasswordRecipe recipe_;
    QString password_;
    QPlainTextEdit* shown_ = nullptr;
    QLabel* length_ = nullptr;
    QSlider* slider_ = nullptr;
    QList<ToggleSwitch*> switches_;
    QToolButton* another_ = nullptr;
    QToolButton* copy_ = nullptr;
    QPushButton* use_ = nullptr;
};

// The chosen password, or none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> showPasswordGenerator(const QWidget* context);

}  // namespace velto
