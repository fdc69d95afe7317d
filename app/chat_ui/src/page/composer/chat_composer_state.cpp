/*
 * Holds the settings and waiting files for the next send and tells listeners of changes through
 * one signal. The plain flags go through setFlag and the three exclusive modes through setMode;
 * both stay silent when the value is already set. Files enter through attach, which numbers them,
 * and leave through takePending or detach. Each change is finished before changed() goes out, so a
 * listener can read the state back at once.
 */
#include "chat_ui/src/page/composer/chat_composer_state.h"

#include "ui/src/text/velto_text_history.h"

#include <algorithm>

namespace velto {

ChatComposerState::ChatComposerState(QObject* parent) : Listenable(parent), history_(new VeltoTextHistory(this)) {}

ChatComposerState::~ChatComposerState() = default;

SelfieMode ChatComposerState::selfieMode() const {
    if (media_) return SelfieMode::media;
    if (selfie_) return SelfieMode::picture;
    if (selfieVideo_) return SelfieMode::video;
    return SelfieMode::off;
}

void ChatComposerState::setFlag(bool& flag, bool on) {
    if (flag == on) return;
    flag = on;
    emit changed();
}

// The mode must be one of the three members, as the others are told apart by address. With selfie
// on, setMedia(true) sets media_, clears selfie_ and emits once; turning a mode off leaves the
// other two alone.
void ChatComposerState::setMode(bool& mode, bool on) {
    if (mode == on) return;
    mode = on;
    if (on) {
        for (bool* other : {&selfie_, &media_, &selfieVideo_})
            if (other != &mode) *other = false;
    }
    emit changed();
}

void ChatComposerState::setSecure(bool on) { setFlag(secure_, on); }
void ChatComposerState::setSelfie(bool on) { setMode(selfie_, on); }
void ChatComposerState::setMedia(bool on) { setMode(media_, on); }
void ChatComposerState::setSelfieVideo(bool on) { setMode(selfieVideo_, on); }
void ChatComposerState::setFilming(bool on) { setFlag(filming_, on); }
void ChatComposerState::setFilmStarting(bool on) { setFlag(filmStarting_, on); }

void ChatComposerState::setSelfieMode(SelfieMode mode) {
    switch (mode) {
    case SelfieMode::off:
        // At most one mode is on, so the calls for the modes already off return early and do not
        // emit.
        setSelfie(false);
        setSelfieVideo(false);
        setMedia(false);
        break;
    case SelfieMode::media: setMedia(true); break;
    case SelfieMode::picture: setSelfie(true); break;
    case SelfieMode::video: setSelfieVideo(true); break;
    }
}

void ChatComposerState::attach(std::vector<PendingAttachment> files) {
    for (PendingAttachment& file : files) {
        // Any id the caller set is overwritten. Ids start at 1 and are not reused: after files 1
        // to 3, dropping 2 leaves 1 and 3, and the next file gets 4.
        file.id = ++lastId_;
        pending_.push_back(std::move(file));
    }
    emit changed();
}

void ChatComposerState::attachPasted(const ClipboardPicture& picture) {
    PendingAttachment file;
    file.bytes = picture.bytes;
    file.name = picture.name;
    std::vector<PendingAttachment> files;
    files.push_back(std::move(file));
    attach(std::move(files));
}

std::vector<PendingAttachment> ChatComposerState::takePending() {
    std::vector<PendingAttachment> taken = std::move(pending_);
    // A moved-from vector has no promised content, so it is cleared before listeners look. The
    // onSent callbacks are not called here; they go along with the files to the caller.
    pending_.clear();
    emit changed();
    return taken;
}

void ChatComposerState::detach(quint64 id) {
    const auto found =
        std::find_if(pending_.begin(), pending_.end(), [id](const PendingAttachment& file) { return file.id == id; });
    if (found == pending_.end()) return;
    // Moved out first, because erase ends the element and its callback is still needed. The
    // callback runs last, when the file is off the list and listeners have been told.
    PendingAttachment dropped = std::move(*found);
    pending_.erase(found);
    emit changed();
    if (dropped.onSent) dropped.onSent(false);
}

void ChatComposerState::close() { history_->dispose(); }

}  // namespace velto
