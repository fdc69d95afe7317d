#pragma once
// Keeps the parts of a page in step with a service: `update` runs once at once, then again on
// every signal the service gives (a service's changed(), a Listenable's changed()). It sets the
// texts and snapshots of the widgets it names and builds nothing, so the page's children keep
// their identity, focus, selection and scroll position.
//
//     bindTo(this, &ChatMarks::instance(), &ChatMarks::changed, [this] {
//         pinned_->setText(pinnedText(ChatMarks::instance().pinnedCount()));
//         chats_->setSnapshot(ChatMarks::instance().chats());
//     });
//
// The binding belongs to `owner`: it ends when the owner or the service is destroyed (Qt drops
// the connection), so `update` may touch the owner's children freely. Disconnect the returned
// connection to end it sooner, e.g. when a page turns to another conversation.
#include <QObject>
#include <functional>
#include <utility>

namespace velto {

template <typename Service, typename Signal>
QMetaObject::Connection bindTo(const QObject* owner, const Service* service, Signal signal,
                               std::function<void()> update) {
    update();
    return QObject::connect(service, signal, owner, std::move(update));
}

}  // namespace velto
