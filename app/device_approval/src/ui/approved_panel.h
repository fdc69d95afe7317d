#pragma once
// "This device is approved.": the panel that ends the new-device page and the approving page,
// with the account check code to compare with another device, and Done when the page that shows
// it may be closed.
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace velto {

class ApprovedPanel : public QWidget {
    Q_OBJECT
public:
    ApprovedPanel(std::optional<QString> identityCode, std::function<void()> onDone, QWidget* parent = nullptr);
    QPushButton* doneButton() const { return done_; }

private:
    QPushButton* done_ = nullptr;
};

}  // namespace velto
