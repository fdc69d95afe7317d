#pragma once
// How the signed-in member sees another member, which only they see: a private name, a
// picture of their own choosing, a linked device contact. The card of the member page, its edit
// sheet, the notice that the member put up a new picture, and the private-name question.
#include "members/src/member_profiles.h"
#include "members/src/ui/member_picture.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QDateTime;
class QWidget;

namespace velto {

class MemberProfilePage;

// The new private name; the empty text removes it; none when cancelled or unchanged.
QCoro::Task<std::optional<QString>> askNameForThem(const QWidget* context, std::optional<QString> current,
                                                   QString publicName);

// A day as "Mar 3", with ", 2025" only when it is not this year.
QString pictureDay(const QDateTime& time, const QDateTime& now);

class HowYouSeeThem {
public:
    static inline const QString kFoldKey = QStringLiteral("profile.member.how_you_see_them");

    static QWidget* card(MemberProfilePage& page, QWidget* parent);
    static QWidget* newPictureNotice(MemberProfilePage& page, QWidget* parent);
    static QCoro::Task<> edit(MemberProfilePage& page);

    static QCoro::Task<> rename(MemberProfilePage& page);
    static void saveName(MemberProfilePage& page, QString text);
    static QCoro::Task<> choosePicture(MemberProfilePage& page);
    static QCoro::Task<> useMine(MemberProfilePage& page);
    static QCoro::Task<> useTheirs(MemberProfilePage& page);
    static QCoro::Task<> removeMine(MemberProfilePage& page);
    static QCoro::Task<> link(MemberProfilePage& page);
    static void unlink(MemberProfilePage& page);

private:
    // The edit sheet's rows under their headings; each row closes it with its step.
    using Sections = std::vector<std::pair<QString, std::vector<VeltoMenuItem>>>;
    enum class Step { rename, removeName, useTheirsNew, choose, useMine, useTheirs, removePicture, link, unlink };
    struct SeenColumn {
        QString heading;
        MemberPictureOptions picture;
        bool startAtTheirs;
        QString caption;
        bool bold;
        bool withNew;
    };

    static QWidget* seenColumn(MemberProfilePage& page, const SeenColumn& parts, QWidget* parent);
    static QWidget* linkedChip(MemberProfilePage& page, const LinkedContact& contact, QWidget* parent);
    static Sections editSections(const MemberProfilePage& page);
    static QWidget* editSheet(const Sections& sections, QWidget* parent);
    static QCoro::Task<> pictureStep(MemberProfilePage& page, QCoro::Task<> step, QString done);
    static QString publicName(const MemberProfilePage& page);
};

}  // namespace velto
