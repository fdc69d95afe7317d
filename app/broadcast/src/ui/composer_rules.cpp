/*
 * Turns picked files and the sheet's state into plain values: an accepted list, a limit, button
 * words, the lines of a question. addPickedFiles carries the files it takes forward and gathers
 * the reasons for the rest into one note, measuring with pickedTotal and wording sizes with
 * megabytes. The label functions test the flags of a ComposerCase in a fixed order, and the first
 * that applies wins. whoSeesLines leans on reachesBeyondZavevid to tell which audiences include
 * strangers. No function here keeps state between calls.
 */
#include "broadcast/src/ui/composer_rules.h"

#include "broadcast/src/ui/broadcast_actions.h"
#include "media/src/media_names.h"

#include <QFileInfo>
#include <algorithm>

namespace velto {

namespace {

// Binary megabytes, matching the limits: the picture limit of 10'485'760 bytes comes out as
// exactly 10.0.
constexpr double kMegabyte = 1'048'576.0;

// Several files can be left out for one reason, so equal notes are kept once: three unreadable
// paths give a single "one could not be read".
void noteOnce(QStringList& notes, const QString& note) {
    if (!notes.contains(note)) notes.append(note);
}

}  // namespace

ViewableMedia PickedMedia::viewable() const {
    ViewableMedia media;
    media.path = path;
    media.isVideo = video;
    return media;
}

qint64 pickedTotal(const QList<PickedMedia>& picked) {
    qint64 total = 0;
    for (const PickedMedia& file : picked) total += file.size;
    return total;
}

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / kMegabyte, 'f', 1) + QStringLiteral(" MB"); }

QString pickedLine(const QList<PickedMedia>& picked) {
    return QStringLiteral("%1 of %2 · %3").arg(picked.size()).arg(ComposerLimits::files).arg(megabytes(pickedTotal(picked)));
}

// `picked` is the function's own copy and grows as paths pass, so each check also counts the files
// accepted earlier in the same call.
FilesAdded addPickedFiles(QList<PickedMedia> picked, const QStringList& paths) {
    QStringList notes;
    for (const QString& path : paths) {
        if (picked.size() >= ComposerLimits::files) {
            noteOnce(notes, QStringLiteral("at most 10 pictures and videos in one post"));
            // A full list stays full, so the remaining paths need no look. The other refusals go
            // on to the next path, which may still fit.
            break;
        }
        // Compares the path text, and skips a repeated path without a note.
        if (std::any_of(picked.cbegin(), picked.cend(), [&](const PickedMedia& file) { return file.path == path; }))
            continue;
        const QFileInfo info(path);
        // Turns away missing paths and folders before their size or type is used.
        if (!info.isFile()) {
            noteOnce(notes, QStringLiteral("one could not be read"));
            continue;
        }
        const PickedMedia file{path, info.size(), mimeFor(path).startsWith(QStringLiteral("video/"))};
        const qint64 limit = file.video ? ComposerLimits::video : ComposerLimits::picture;
        // A file of exactly the limit is taken: a video of 52'428'800 bytes passes, one byte more
        // does not.
        if (file.size > limit) {
            noteOnce(notes, QStringLiteral("%1 of %2 (%3 can be at most %4)")
                                .arg(file.video ? QStringLiteral("a video") : QStringLiteral("a picture"),
                                     megabytes(file.size), file.video ? QStringLiteral("videos") : QStringLiteral("pictures"),
                                     megabytes(limit)));
            continue;
        }
        // The total can refuse a file that is within its own limit. A 50 MB video leaves
        // 61'865'984 - 52'428'800 = 9'437'184 bytes, so a 9.5 MB picture is left out, while a
        // smaller one later in the list can still get in.
        if (file.size + pickedTotal(picked) > ComposerLimits::total) {
            noteOnce(notes, megabytes(file.size) + QStringLiteral(" more would pass ") + megabytes(ComposerLimits::total) +
                                QStringLiteral(" in one post"));
            continue;
        }
        picked.append(file);
    }
    FilesAdded added{std::move(picked), {}};
    if (!notes.isEmpty()) added.note = QStringLiteral("Not added: ") + notes.join(QStringLiteral("; ")) + QLatin1Char('.');
    return added;
}

int composerTextLimit(const std::optional<ContactPalette>& palette) {
    if (!palette) return ComposerLimits::text;
    // The wire line and one further character come off the post's 2000. A wire of 300 characters
    // leaves 1699; from 1999 on nothing would be left, and the clamp answers 1, so callers never
    // get a zero or negative limit.
    return std::clamp(ComposerLimits::text - 1 - int(palette->toWire().size()), 1, ComposerLimits::text);
}

// Repost is tested before editing, so a case with both set reads as a repost. publishLabel keeps
// the same order, and the two should stay in step.
QString composerHeading(const ComposerCase& shown) {
    if (shown.repost) return QStringLiteral("Post again from now");
    if (shown.editing) return QStringLiteral("Edit your post");
    if (shown.palette) return QStringLiteral("Share a colour palette");
    return QStringLiteral("Post to your Velto One friends");
}

QString composerBodyHint(const ComposerCase& shown) {
    return shown.palette ? QStringLiteral("Say something about it (optional)") : QStringLiteral("What is happening?");
}

QString publishLabel(const ComposerCase& shown) {
    if (shown.repost) return QStringLiteral("Post again from now");
    if (shown.editing) return QStringLiteral("Save changes");
    // A direct send has no audience, so it is settled before the audience is looked at: "Send to
    // 3" for three people, plain "Send" for none.
    if (shown.direct) return shown.people == 0 ? QStringLiteral("Send") : QStringLiteral("Send to %1").arg(shown.people);
    if (shown.audience == BroadcastAudience::me) return QStringLiteral("Keep it private");
    return QStringLiteral("Post");
}

QString publishIcon(const ComposerCase& shown) {
    if (shown.direct) return QStringLiteral("send");
    if (shown.audience == BroadcastAudience::me) return QStringLiteral("lock");
    return QStringLiteral("campaign");
}

QString peopleButtonLabel(const ComposerCase& shown) {
    if (shown.people == 0) {
        if (shown.direct) return QStringLiteral("Choose who gets it");
        if (shown.audience == BroadcastAudience::except) return QStringLiteral("Choose who does not");
        return QStringLiteral("Choose who sees it");
    }
    return QStringLiteral("%1 %2 chosen · Change")
        .arg(shown.people)
        .arg(shown.people == 1 ? QStringLiteral("person") : QStringLiteral("people"));
}

QString audienceNote(const ComposerCase& shown) {
    if (shown.direct) return QStringLiteral("Sent to each in your own chat. Not posted.");
    return broadcast_audience::description(shown.audience);
}

QList<BroadcastAudience> offeredAudiences(bool palette) {
    if (palette) return {BroadcastAudience::anyone, BroadcastAudience::zavevid, BroadcastAudience::me};
    return QList<BroadcastAudience>(broadcastAudiences.begin(), broadcastAudiences.end());
}

// An audience not listed falls to the default and brings no warning about strangers, so a new one
// with a wider reach has to be added here.
bool reachesBeyondZavevid(BroadcastAudience audience) {
    switch (audience) {
        case BroadcastAudience::public_:
        case BroadcastAudience::everyone:
        case BroadcastAudience::anyone:
        case BroadcastAudience::zavevid1:
        case BroadcastAudience::zavevid2:
        case BroadcastAudience::zavevid3: return true;
        default: return false;
    }
}

QString placeChipText(const BroadcastPlace& place) {
    return place.place ? QStringLiteral("On the Map: ") + *place.place : QStringLiteral("Pinned place");
}

bool composerChanged(const ComposerValues& start, const ComposerValues& now) {
    // Two absent places are equal, and one absent place differs from a set one. The has_value test
    // comes first so that now.place is read only when both are set.
    const bool samePlace = start.place.has_value() == now.place.has_value() &&
                           (!start.place || (start.place->latitude == now.place->latitude &&
                                             start.place->longitude == now.place->longitude &&
                                             start.place->place == now.place->place &&
                                             start.place->locationKm == now.place->locationKm));
    // Files, the direct choice and the "Lasts" touch are read from `now` alone: any of them counts
    // as a change, whatever `start` held.
    const bool unchanged = now.title == start.title && now.text == start.text && now.picked == 0 &&
                           now.keepOld == start.keepOld && now.audience == start.audience && now.people == start.people &&
                           samePlace && now.permanent == start.permanent && !now.direct &&
                           now.paletteWire == start.paletteWire && !now.lastsTouched;
    return !unchanged;
}

QList<WhoSeesLine> whoSeesLines(BroadcastAudience audience, const std::optional<BroadcastPlace>& place) {
    QList<WhoSeesLine> lines;
    const bool beyond = reachesBeyondZavevid(audience);
    if (beyond) {
        const bool friendsOfFriends = audience == BroadcastAudience::zavevid1 ||
                                      audience == BroadcastAudience::zavevid2 || audience == BroadcastAudience::zavevid3;
        lines.append({friendsOfFriends ? QStringLiteral("group") : audienceIcon(audience),
                      QStringLiteral("People you don't know may see it.")});
    }
    // The place line does not need strangers: a post with a place for zavevid gets this line
    // alone, one for anyone gets both, and one for me gets none.
    if (place && (beyond || audience == BroadcastAudience::zavevid))
        lines.append({QStringLiteral("location_on"),
                      QStringLiteral("It shows where it is, to about %1 km.").arg(place->locationKm)});
    return lines;
}

}  // namespace velto
