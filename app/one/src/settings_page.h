#pragma once
// The app's settings page, opened from the home's settings entry: cards of several features under
// headings, each changing its setting directly and confirming the change in the banner. The fold
// cards it lists start closed on a first visit and remember what the member left open.
#include "toolkit_core/src/listenable.h"
#include "ui/src/page_frame.h"

#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatMediaStore;
class Preferences;
class VeltoFolds;

class SettingsPage : public PageFrame {
    Q_OBJECT
public:
    // The cards this page closes on a first visit, when nothing is remembered for them yet.
    static const QStringList& closedAtFirst();
    // A byte count as the media card says it (units of 1024): "1023 bytes", "1 KB", "1.0 MB", "1.00 GB".
    static QString sizeText(qint64 bytes);

    SettingsPage(VeltoFolds& folds, Preferences& prefs, ChatMediaStore& media, QWidget* parent = nullptr);

    // Opens the media of all chats on this device; while empty the media card offers no "View all".
    static inline std::function<QCoro::Task<>(const QWidget* context)> viewAllMedia;

private:
    void closeNewFolds();
    QWidget* buildList(QWidget* parent);
    QWidget* mediaCard(QWidget* parent);
    QWidget* attachedVideosCard(QWidget* parent);
    QCoro::Task<> clearMedia();
    // Runs the change; then, while the page is still shown, says `text` in the banner.
    void apply(const std::function<void()>& change, const QString& text);

    VeltoFolds& folds_;
    Preferences& prefs_;
    ChatMediaStore& media_;
    ValueNotifier<bool> clearing_{false};
};

}  // namespace velto
