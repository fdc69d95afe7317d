#pragma once
// The home's bar under every route of the app, not only under the home page: the root screen
// lays each route into wrap(). The bar shows once a home has finished its start and goes again
// when that home goes; every change of the home raises the change counter, so each bar rebuilds.
// It stands aside for a full-screen view and for the keyboard over a chat composer.
#include "toolkit_core/src/listenable.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace velto {

class ZavevidHome;

class ZavevidBottomBar {
public:
    // The home that has finished its start; none before and after.
    static QPointer<ZavevidHome>& home();
    // Raised on every change of the home (its place, its counts, its camera flow).
    static ValueNotifier<int>& changes();
    static void changed();
    // The height the on-screen keyboard takes off the bottom of the window; 0 while there is none.
    static ValueNotifier<int>& keyboardInset();
    // The keyboard is up while a chat composer has the focus: the composer takes the bottom edge.
    static bool keyboardCoversComposer();

    // The page made by `page` with the home's bar under it; the page takes what is above.
    static QWidget* wrap(const std::function<QWidget*(QWidget* parent)>& page, QWidget* parent = nullptr);
};

}  // namespace velto
