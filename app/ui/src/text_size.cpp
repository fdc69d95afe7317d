/*
 * Turns a chosen step into a text scale for everything built beneath one wrapper, and remembers
 * the choice by name in the preferences. One process-wide notifier holds the step: loading and
 * setting both write to it, and the wrapper from apply() listens to it. The preferences object
 * given at load is kept as the place for later writes, so loading comes first if pages are to
 * start at the stored size.
 */
#include "ui/src/text_size.h"
#include "platform/src/preferences.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/ui/rebuild.h"
#include <QVBoxLayout>

namespace velto {

namespace {
const QString key = "velto_ui.text_size";

// Null until load() runs. It borrows the object, so what load() was given must outlive every later
// set().
Preferences*& store() {
    static Preferences* prefs = nullptr;
    return prefs;
}
}  // namespace

const std::vector<TextSizeStep>& TextSize::steps() {
    static const std::vector<TextSizeStep> all = {TextSizeStep::standard, TextSizeStep::large, TextSizeStep::larger,
                                                  TextSizeStep::largest};
    return all;
}

// These names are the stored format: renaming one makes a choice saved under the old name load as
// standard.
QString TextSize::storedName(TextSizeStep step) {
    switch (step) {
    case TextSizeStep::standard: return "standard";
    case TextSizeStep::large: return "large";
    case TextSizeStep::larger: return "larger";
    case TextSizeStep::largest: return "largest";
    }
    return "standard";
}

QString TextSize::label(TextSizeStep step) {
    switch (step) {
    case TextSizeStep::standard: return "Standard";
    case TextSizeStep::large: return "Large";
    case TextSizeStep::larger: return "Larger";
    case TextSizeStep::largest: return "Largest";
    }
    return "Standard";
}

// The wording follows factor(): 1.2 is a fifth more, 1.45 nearly half, 1.7 just over two thirds,
// so change both together.
QString TextSize::description(TextSizeStep step) {
    switch (step) {
    case TextSizeStep::standard: return "The size your device sets";
    case TextSizeStep::large: return "A fifth bigger";
    case TextSizeStep::larger: return "Nearly half as big again";
    case TextSizeStep::largest: return "Over two thirds bigger";
    }
    return {};
}

double TextSize::factor(TextSizeStep step) {
    switch (step) {
    case TextSizeStep::standard: return 1.0;
    case TextSizeStep::large: return 1.2;
    case TextSizeStep::larger: return 1.45;
    case TextSizeStep::largest: return 1.7;
    }
    return 1.0;
}

ValueNotifier<TextSizeStep>& TextSize::current() {
    static ValueNotifier<TextSizeStep> step(TextSizeStep::standard);
    return step;
}

void TextSize::load(Preferences& prefs) {
    store() = &prefs;
    const QString name = prefs.getText(key).value_or(QString());
    TextSizeStep chosen = TextSizeStep::standard;
    for (TextSizeStep step : steps()) {
        // An absent or unrecognised name matches no step and leaves standard chosen.
        if (storedName(step) == name) chosen = step;
    }
    current().setValue(chosen);
}

void TextSize::load() { load(Preferences::instance()); }

void TextSize::set(TextSizeStep step) {
    current().setValue(step);
    // Without an earlier load() the write goes to the shared instance.
    Preferences& prefs = store() ? *store() : Preferences::instance();
    prefs.setText(key, storedName(step));
}

QWidget* TextSize::apply(std::function<QWidget*(QWidget* parent)> child, QWidget* parent) {
    auto* frame = new Rebuild(
        &current(),
        [child = std::move(child), parent](QWidget*) {
            // The device's scale is the one above this element; the step multiplies it below.
            ScreenSettings settings = ScreenSettings::of(parent);
            // A device scale of 1.2 with the step larger gives 1.2 * 1.45 = 1.74. Starting from
            // the parent's scale each time keeps rebuilds from compounding the step.
            settings.textScale *= factor(current().value());
            settings.use24HourClock = false;
            auto* box = new QWidget;
            // Has to precede child(box), which may read the scale while it builds.
            ScreenSettings::provide(box, settings);
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(child(box));
            return box;
        },
        nullptr, parent);
    return frame;
}

double TextSize::scaleOf(const QWidget* context) { return ScreenSettings::of(context).textScale; }

}  // namespace velto
