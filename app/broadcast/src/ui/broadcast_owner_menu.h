#pragma once
// The menu of the member's own post on the full-screen feed: edit it, post it again, delete it.
// The rows open the post composer or the delete question. The menu key opens it too.
#include "broadcast/src/models/broadcast.h"

#include <QColor>
#include <QString>
#include <QToolButton>
#include <vector>

namespace velto {

class Broadcasts;
struct VeltoPopupEntry;

class BroadcastOwnerMenu : public QToolButton {
    Q_OBJECT
public:
    // `glyph` colours the button's mark (white over a picture).
    BroadcastOwnerMenu(Broadcast post, QColor glyph, QWidget* parent = nullptr);
    BroadcastOwnerMenu(Broadcast post, QColor glyph, Broadcasts& service, QWidget* parent = nullptr);

    // The second row's label: "Post again" once the post has ended, else "Post again from now".
    static QString postAgainLabel(const Broadcast& post);
    void open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Row { edit, postAgain, remove };
    std::vector<VeltoPopupEntry> rows() const;

    Broadcast post_;
    Broadcasts& service_;
};

}  // namespace velto
