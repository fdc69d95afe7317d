#pragma once
// The page right after a sign-up that makes the new member type the login number five times,
// then, from memory, the number followed by the login handle three times. Back does not leave
// it; "Next: a test login" closes it once the drill is done. Nothing is stored or sent: entries
// are only compared with the values the page was given. It closes with true once done.
#include "account/src/ui/login_id_drill.h"
#include "ui/src/page_frame.h"

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace velto {

class PageRoute;
class TextField;
class VeltoAccount;
class VeltoButton;

class LoginIdDrillPage : public PageFrame {
    Q_OBJECT
public:
    LoginIdDrillPage(QString handle, QString password, VeltoAccount& account, QWidget* parent = nullptr);

    // The page's route, which refuses back.
    static std::unique_ptr<PageRoute> route(QString handle, QString password, VeltoAccount& account);

    int step() const { return step_; }
    int done() const { return done_; }
    TextField* numberEntry(int i) const;
    TextField* mainEntry(int i) const;
    QPushButton* okButton(int i) const;
    // The error shown under row i (empty when none), and whether it is the login number's.
    QString rowError(int i) const;
    bool errorOnNumber() const { return errorOnNumber_; }
    QToolButton* eyeButton() const { return eye_; }
    VeltoButton* nextButton() const { return next_; }
    // The three values as the card draws them now.
    QString shownNumber() const;
    QString shownHandle() const;
    QString shownPassword() const;

private:
    struct Row {
        TextField* number = nullptr;
        TextField* main = nullptr;
        QPushButton* ok = nullptr;
        QLabel* tick = nullptr;
        QLabel* error = nullptr;
    };

    const DrillStep& current() const { return steps_[size_t(step_)]; }
    void open();
    QWidget* buildStep();
    QWidget* buildCard(QWidget* parent);
    Row buildRow(int i, QWidget* parent);
    bool hides(bool number) const;
    void refresh();
    void ok(int i);
    void next();
    QWidget* first(int i) const;
    void focusLater(int i);

    QString handle_;
    QString password_;
    std::vector<DrillStep> steps_;
    int step_ = 0;
    int done_ = 0;
    std::optional<QString> error_;
    bool errorOnNumber_ = false;
    std::optional<bool> hideAll_;
    QWidget* stepView_ = nullptr;
    std::vector<Row> rows_;
    QLabel* number_ = nullptr;
    QLabel* handleValue_ = nullptr;
    QLabel* passwordValue_ = nullptr;
    QToolButton* eye_ = nullptr;
    VeltoButton* next_ = nullptr;
};

}  // namespace velto
