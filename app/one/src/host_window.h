#pragma once
// The seam between the host program and the application library: the host gives its main
// window this object name before it calls the library's entry point, and the library puts its
// root screen into that window. Header-only, so the host can include it without linking the
// library.
#include <QApplication>
#include <QMainWindow>

namespace velto {

inline constexpr char kHostWindowName[] = "veltoHostWindow";

// The host's main window; none when the library runs without a host (tests, drivers).
inline QMainWindow* hostWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(kHostWindowName)) {
            if (auto* window = qobject_cast<QMainWindow*>(widget)) return window;
        }
    }
    return nullptr;
}

}  // namespace velto
