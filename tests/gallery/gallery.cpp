#include "gallery.h"
#include <algorithm>

namespace velto::gallery {

namespace {
// The pages as their files added them, with the file each came from.
struct Added {
    QString package;
    QString file;
    std::vector<Page> pages;
};

std::vector<Added>& registry() {
    static std::vector<Added> all;
    return all;
}
}  // namespace

bool addPages(const QString& package, std::vector<Page> pages, std::source_location where) {
    registry().push_back({package, QString::fromUtf8(where.file_name()), std::move(pages)});
    return true;
}

std::vector<Package> packages() {
    // Files are added in whatever order the build starts them; a package's pages come in the
    // order of its files' names, so the index and the drawing order stay put when that changes.
    std::vector<Added> added = registry();
    std::stable_sort(added.begin(), added.end(), [](const Added& a, const Added& b) {
        return a.package != b.package ? a.package < b.package : a.file < b.file;
    });
    std::vector<Package> sorted;
    for (Added& chunk : added) {
        if (sorted.empty() || sorted.back().name != chunk.package) sorted.push_back({chunk.package, {}});
        for (Page& page : chunk.pages) sorted.back().pages.push_back(std::move(page));
    }
    return sorted;
}

}  // namespace velto::gallery
