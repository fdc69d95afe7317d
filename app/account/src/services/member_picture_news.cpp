/*
 * Sends picture changes out as signals from one shared object: changedAt() splits a list into
 * single changes, and each goes through add(), which emits it as given.
 */
#include "account/src/services/member_picture_news.h"

namespace velto {

MemberPictureNews& MemberPictureNews::instance() {
    static MemberPictureNews* shared = new MemberPictureNews();
    return *shared;
}

void MemberPictureNews::changedAt(const QList<QPair<qint64, std::optional<Timestamp>>>& times) {
    for (const auto& [userId, at] : times) {
        if (userId > 0) add(MemberPictureChange{userId, at, false});
    }
}

void MemberPictureNews::add(const MemberPictureChange& change) { emit changed(change); }

}  // namespace velto
