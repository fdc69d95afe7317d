#pragma once
// A shared note in a chat: the text that tells a member of a share carries the note's link
// ("velto-note:" owner "/" id), and a chat line holding such a link shows as its other words
// above an "Open note" tile that opens the note in the editor.
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class NoteFiles;
class Notes;

struct NoteShareCard {
    static inline const QString linkStart = QStringLiteral("velto-note:");
    static constexpr int idLength = 36;

    qint64 owner = 0;  // the owner's account id
    QString id;        // the note's id on the service
    QString text;      // the rest of the line

    // The chat text telling a member that a note was shared with them in that role.
    static QString message(qint64 ownerId, const QString& role, const QString& serverId, const QString& title);
    // The card of a line holding a link with an owner above 0, or none.
    static std::optional<NoteShareCard> forText(const QString& text);
    static QString link(qint64 ownerId, const QString& serverId);

    bool operator==(const NoteShareCard&) const = default;
};

// The card as the conversation shows it in place of the line's text.
class NoteShareCardView : public QWidget {
    Q_OBJECT
public:
    static inline const QString notSharedAnyMore = QStringLiteral("This note is not shared with you any more.");

    NoteShareCardView(NoteShareCard card, Notes& notes, NoteFiles& files, QWidget* parent = nullptr);
    // The tile's tap: the note opens in the editor, or the banner says it is gone.
    QCoro::Task<> open();

private:
    NoteShareCard card_;
    Notes& notes_;
    NoteFiles& files_;
};

}  // namespace velto
