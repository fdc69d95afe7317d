#include "chat_ui/src/page/composer/chat_bar_choice.h"

#include "chat_ui/src/extensions/chat_items.h"
#include "platform/src/preferences.h"

namespace velto {

namespace {

QSet<QString> setOf(const std::optional<QStringList>& labels) {
    if (!labels) return {};
    return QSet<QString>(labels->begin(), labels->end());
}

}  // namespace

ChatBarChoice::ChatBarChoice(Preferences& prefs, QObject* parent) : Listenable(parent), prefs_(prefs) {
    read();
    connect(&prefs_, &Preferences::changed, this, [this](const QString& key) {
        if (key != shownKey && key != hiddenKey) return;
        read();
        emit changed();
    });
}

ChatBarChoice& ChatBarChoice::instance() {
    static ChatBarChoice choice(Preferences::instance());
    return choice;
}

bool ChatBarChoice::shows(const ChatMenuItem& item) const { return showsLabel(item.label); }

bool ChatBarChoice::showsLabel(const QString& label) const {
    if (label == liveLocation) return shown_.contains(label);
    return !hidden_.contains(label);
}

void ChatBarChoice::read() {
    shown_ = setOf(prefs_.getTextList(shownKey));
    hidden_ = setOf(prefs_.getTextList(hiddenKey));
}

}  // namespace velto
