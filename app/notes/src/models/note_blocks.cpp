/*
 * Splits page strings at "~": "s~p" shows "s", has "p" as its unsigned page and owns both files.
 */
#include "notes/src/models/note_blocks.h"

namespace velto {

QString DocBlock::shown(const QString& page) { return page.section(u'~', 0, 0); }

std::optional<QString> DocBlock::unsignedPage(const QString& page) {
    const qsizetype mark = page.indexOf(u'~');
    if (mark < 0) return std::nullopt;
    return page.mid(mark + 1);
}

// Empty parts are dropped, so an empty page string owns no file.
QStringList DocBlock::filesOf(const QString& page) { return page.split(u'~', Qt::SkipEmptyParts); }

}  // namespace velto
