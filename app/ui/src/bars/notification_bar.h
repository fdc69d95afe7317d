#pragma once
// The app's one in-app banner: a strip over the top of the window that tells what just happened
// and may offer buttons. Showing a new banner replaces the one that is up; a dismissible one
// closes itself after a countdown that the member can pause.
//
//     NotificationBar::show(this, "Saved");
//     NotificationBar::show(this, "Could not send. " + friendlyError(e), {.action = BannerAction{"Retry", retry}});
#include "toolkit_core/src/timestamp.h"
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace velto {

class OverlayEntry;

struct BannerAction {
    QString label;
    std::function<void()> onPressed;
};

struct BannerOptions {
    std::optional<QString> content{};  // rich text shown instead of the plain text
    std::optional<BannerAction> action{};
    std::vector<BannerAction> actions{};
    bool dismissible = true;
    std::function<void()> onDismissed{};
    bool sticky = false;
};

class NotificationBar {
public:
    static void show(const QWidget* context, const QString& text, BannerOptions options = {});
    static bool showing(const QString& text);
    static void hide(const QString& text);
    static void hint(const QWidget* context);
    static int timeFor(const QString& text);  // milliseconds

    // The diagnostic record of shown texts: a repeat within 2 s is not recorded again.
    static void log(const QString& text);
    static QString lastLoggedText();

    // The banner's widget while one is up (tests read its texts and press its buttons).
    static QWidget* currentWidget();

private:
    static void close(const std::shared_ptr<OverlayEntry>& entry);
};

}  // namespace velto
