#include "ui/src/text/graphemes.h"
#include <QTextBoundaryFinder>
#include <vector>

namespace velto::graphemes {

namespace {

bool isRegionalIndicator(const QString& cluster) {
    if (cluster.size() != 2 || !cluster.at(0).isHighSurrogate()) return false;
    const char32_t point = QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
    return point >= 0x1F1E6 && point <= 0x1F1FF;
}

// The ends of the user-perceived characters, in order. Qt's finder leaves each regional
// indicator on its own, so two in a row are joined here into the flag they spell.
std::vector<int> ends(const QString& text) {
    std::vector<int> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    bool openFlag = false;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        const int end = int(at);
        if (end <= start) continue;
        const bool indicator = isRegionalIndicator(text.mid(start, end - start));
        if (indicator && openFlag) {
            out.back() = end;
            openFlag = false;
        } else {
            out.push_back(end);
            openFlag = indicator;
        }
        start = end;
    }
    return out;
}

}  // namespace

QStringList split(const QString& text) {
    QStringList out;
    int start = 0;
    for (int end : ends(text)) {
        out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

int count(const QString& text) { return int(ends(text).size()); }

int previousBoundary(const QString& text, int position) {
    position = qBound(0, position, int(text.size()));
    int before = 0;
    for (int end : ends(text)) {
        if (end >= position) break;
        before = end;
    }
    return before;
}

}  // namespace velto::graphemes
