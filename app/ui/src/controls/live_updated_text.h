#pragma once
// The line that says when something was last updated ("Updated 2 minutes ago", then "Updated
// 3:07:09 pm" on the next 15-second phase). While it is shown it renews itself every 5 seconds
// on the project clock.
#include "toolkit/src/text_style.h"
#include "toolkit_core/src/timestamp.h"
#include <QLabel>
#include <optional>

namespace velto {

class WidgetTimer;

class LiveUpdatedText : public QLabel {
    Q_OBJECT
public:
    static constexpr int kRenewEveryMs = 5000;

    explicit LiveUpdatedText(Timestamp updatedAt, std::optional<TextStyle> style = std::nullopt,
                             QWidget* parent = nullptr);
    void setUpdatedAt(Timestamp updatedAt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void renew();

    Timestamp updatedAt_;
    WidgetTimer* timer_;
};

}  // namespace velto
