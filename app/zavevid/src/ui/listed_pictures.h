#pragma once
// Pictures of people and circles in long lists, painted by the lists' delegates rather than made
// as one element per row: a member's picture as their MemberPicture shows it (the one the viewer
// chose for them, else their own), decoded off the UI loop at the drawn size, else their initials
// in their colour; a circle's picture, else its mark; and the blocked pill that follows a name.
// A picture not known or stale is asked for again, at most every ten minutes; changed() asks the
// lists to repaint when one arrives or is decoded. The status form adds what a member picture
// with status shows (presence rings, post marks, battery badge), and changed() also follows
// presences, appearing offline and batteries.
#include "members/src/ui/member_picture.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

namespace velto {

class BlockedMembers;
class ChosenPictures;
class MemberPictures;
class VeltoCircles;
struct ColorScheme;
struct Theme;

class ListedPictures : public QObject {
    Q_OBJECT
public:
    struct Sources {
        MemberPictures* pictures = nullptr;
        ChosenPictures* chosen = nullptr;
        VeltoCircles* circles = nullptr;  // none: circles show their mark
        // Presences, batteries, appearing offline and the own id, for the status form; its
        // pictures and chosen pictures are not read.
        MemberPictureSources status{};
    };

    explicit ListedPictures(Sources sources, QObject* parent = nullptr);
    // Over the app's member pictures, chosen pictures and circles.
    static ListedPictures& instance();

    // The member in the circle of `box`; true when their picture (not the initials) was painted.
    bool paintMember(QPainter& painter, const QRectF& box, qint64 userId, const QString& name, const ColorScheme& scheme,
                     double pixelRatio);
    // The same with status: the picture or initials inside the presence rings, the post marks and
    // the battery badge (which stands a little past the box's top right).
    bool paintMemberWithStatus(QPainter& painter, const QRectF& box, qint64 userId, const QString& name, const Theme& theme,
                               double pixelRatio);
    // The presence words and the battery label the status form shows, as a screen reader hears
    // them; empty while it shows neither.
    QString statusWords(qint64 userId) const;
    // True when the circle's own picture was painted.
    bool paintCircle(QPainter& painter, const QRectF& box, qint64 circleId, const ColorScheme& scheme, double pixelRatio);

    // "Blocked", or "Blocked till " and the end, while the member is blocked; else empty.
    static QString blockedWords(const BlockedMembers& blocks, qint64 userId);
    // The red pill of those words, its left edge at `left` and centred on `middle`; its width.
    static int paintBlockedPill(QPainter& painter, int left, int middle, const QString& words, const QFont& font);
    // A row's name in `box` in `nameFont` and the painter's pen, cut to leave room for the
    // blocked pill that follows it when `blocked` is not empty (the pill in `baseFont` at 80 %).
    static void paintNameAndPill(QPainter& painter, const QRect& box, const QString& name, const QFont& nameFont,
                                 const QString& blocked, const QFont& baseFont);
    static int blockedPillWidth(const QString& words, const QFont& font);
    // A row's second line: smaller and muted, from `left` across `width`, just under the middle
    // of the row's box, elided at its end.
    static void paintSecondLine(QPainter& painter, const QRect& box, int left, int width, const QString& line,
                                const ColorScheme& scheme);

signals:
    void changed();

private:
    void askIfStale(qint64 userId);

    Sources sources_;
    QHash<qint64, Timestamp> askedAt_;
};

}  // namespace velto
