#pragma once
// What goes with the composer's next send besides its text: secure ("Guarantee read")
// sending, the selfie and reaction modes, the selfie-video flags and the files waiting to go.
// One per conversation page and per reply editor; the page, extensions (through the handle),
// the tray and the paste tool read and change it, and it says changed() after every change.
#include "chat_ui/src/lines/chat_enums.h"
#include "chat_ui/src/page/composer/pending_attachment.h"
#include "share_copy/src/clipboard_picture.h"
#include "toolkit_core/src/listenable.h"

#include <vector>

namespace velto {

class VeltoTextHistory;

class ChatComposerState : public Listenable {
    Q_OBJECT
public:
    explicit ChatComposerState(QObject* parent = nullptr);
    ~ChatComposerState() override;

    // Undo and redo of the composer box's text.
    VeltoTextHistory& history() const { return *history_; }

    bool secure() const { return secure_; }
    bool selfie() const { return selfie_; }
    bool media() const { return media_; }
    bool selfieVideo() const { return selfieVideo_; }
    bool filming() const { return filming_; }
    bool filmStarting() const { return filmStarting_; }
    // The mode now on: at most one of selfie, media and selfie video is.
    SelfieMode selfieMode() const;

    void setSecure(bool on);
    // Turning one of the three modes on turns the other two off.
    void setSelfie(bool on);
    void setMedia(bool on);
    void setSelfieVideo(bool on);
    void setSelfieMode(SelfieMode mode);
    void setFilming(bool on);
    void setFilmStarting(bool on);

    const std::vector<PendingAttachment>& pending() const { return pending_; }
    void attach(std::vector<PendingAttachment> files);
    // A clipboard picture becomes one waiting file with its bytes and name.
    void attachPasted(const ClipboardPicture& picture);
    // Takes every waiting file for a send: the list is emptied, then listeners are told.
    std::vector<PendingAttachment> takePending();
    // Drops one waiting file by its id; its callback hears that it was not sent. A file no
    // longer waiting changes nothing.
    void detach(quint64 id);
    // Stops the text history (the page or editor is closing).
    void close();

private:
    void setFlag(bool& flag, bool on);
    void setMode(bool& mode, bool on);

    VeltoTextHistory* history_;
    bool secure_ = false;
    bool selfie_ = false;
    bool media_ = false;
    bool selfieVideo_ = false;
    bool filming_ = false;
    bool filmStarting_ = false;
    std::vector<PendingAttachment> pending_;
    quint64 lastId_ = 0;
};

}  // namespace velto
