#pragma once
// The app's settings page, opened from the home's settings entry: cards of several features under
// headings, each changing its setting directly and confirming the change in the banner. The fold
// cards it lists start closed on a first visit and remember what the member left open.
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/page_frame.h"

#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class ChatMediaStore;
class Preferences;
class VeltoFolds;
class VeltoProfile;

class SettingsPage : public PageFrame {
    Q_OBJECT
public:
    // The cards this page closes on a first visit, when nothing is remembered for them yet.
    static const QStringList& closedAtFirst();
    // A byte count as the media card says it (units of 1024): "1023 bytes", "1 KB", "1.0 MB", "1.00 GB".
    static QString sizeText(qint64 bytes);

    // The changes the media card makes to the store; a test may stand in a store that refuses.
    struct MediaChanges {
        std::function<QCoro::Task<>(bool on)> setKeep;
        std::function<QCoro::Task<>()> clear;
        static MediaChanges of(ChatMediaStore& media);
    };

    SettingsPage(VeltoFolds& folds, Preferences& prefs, ChatMediaStore& media, VeltoProfile& profile,
                 QWidget* parent = nullptr);
    SettingsPage(VeltoFolds& folds, Preferences& prefs, ChatMediaStore& media, VeltoProfile& profile,
                 MediaChanges changes, QWidget* parent = nullptr);

    // Opens the media of all chats on this device; while empty the media card offers no "View all".
    struct Hooks {
        std::function<QCoro::Task<>(const QWidget* context)> viewAllMedia;
        // Cards for staff members, after the device cards and before "About"; each decides
        // whether it shows anything.
        std::vector<std::function<QWidget*(QWidget* parent)>> staffCards;
        VELTO_HOOK_FIELDS(viewAllMedia, staffCards)
    };
    static inline Hooks hooks;

private:
    void closeNewFolds();
    QWidget* buildList(QWidget* parent);
    QWidget* profileCard(QWidget* parent);
    QWidget* mediaCard(QWidget* parent);
    QWidget* callSoundCard(QWidget* parent);
    QWidget* videoQualityCard(QWidget* parent);
    QWidget* attachedVideosCard(QWidget* parent);
    QWidget* transcriberCard(QWidget* parent);
    QCoro::Task<> openProfile();
    QCoro::Task<> clearMedia();
    // Waits for the change; then, while the page is still shown, says `text` in the banner, or
    // the failure's sentence and runs `undo` when the change was refused.
    void apply(std::function<QCoro::Task<>()> change, const QString& text, std::function<void()> undo = {});

    VeltoFolds& folds_;
    Preferences& prefs_;
    ChatMediaStore& media_;
    VeltoProfile& profile_;
    MediaChanges changes_;
    ValueNotifier<bool> clearing_{false};
    ValueNotifier<int> profileChanges_{0};
};

}  // namespace velto
