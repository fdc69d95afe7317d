#pragma once
// The part of every route that only the signed-in app shows: the pinned chips above the page
// (the add-ons' sources in registry order) and the app-wide status pills. Before sign-in and
// after sign-out the page stands alone. The page stays the same widget across the change.
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/pinned_chips.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace velto {

class SignedInLayer : public QWidget {
    Q_OBJECT
public:
    // Makes the page under the layer, so that it reads the theme and text size in effect there.
    SignedInLayer(const std::function<QWidget*(QWidget* parent)>& page, QWidget* parent = nullptr);

    // Wraps the page while the signed-in app is on screen (inside the chips); start-up sets it.
    struct Hooks {
        std::function<QWidget*(QWidget* page)> wrapPage;
        VELTO_HOOK_FIELDS(wrapPage)
    };
    static inline Hooks hooks;

    QWidget* content() const { return content_; }
    // The chips while the signed-in app is on screen; null otherwise.
    PinnedChips* chips() const { return chips_; }

private:
    void follow();

    QWidget* content_;
    QPointer<PinnedChips> chips_;
};

}  // namespace velto
