#pragma once
// The member's text size: four steps that make all text of the app larger than the device's
// own size. `current` is the chosen step (stored as "velto_ui.text_size"); `apply` wraps the
// app's pages so the step multiplies the device's text scale below it.
#include "toolkit_core/src/listenable.h"
#include <QString>
#include <QWidget>
#include <functional>

namespace velto {

class Preferences;

enum class TextSizeStep { standard, large, larger, largest };

class TextSize {
public:
    static const std::vector<TextSizeStep>& steps();
    static QString storedName(TextSizeStep step);
    static QString label(TextSizeStep step);
    static QString description(TextSizeStep step);
    static double factor(TextSizeStep step);

    // The chosen step; standard until loaded.
    static ValueNotifier<TextSizeStep>& current();
    // Reads the stored step (an unknown or missing name is standard) and keeps writing there.
    static void load(Preferences& prefs);
    static void load();
    // Takes the step at once, then stores it; a failed write keeps it for this run.
    static void set(TextSizeStep step);

    // A screen element that builds the child (under the parent it is handed, so it reads the
    // chosen text scale) and builds it again whenever the step changes.
    static QWidget* apply(std::function<QWidget*(QWidget* parent)> child, QWidget* parent = nullptr);
    // The text scale in effect at the widget.
    static double scaleOf(const QWidget* context);
};

}  // namespace velto
