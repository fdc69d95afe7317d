#include "gallery.h"
#include <algorithm>

namespace velto::gallery {

namespace {
std::vector<Package>& registry() {
    static std::vector<Package> all;
    return all;
}
}  // namespace

bool addPages(const QString& package, std::vector<Page> pages) {
    std::vector<Package>& all = registry();
    auto known = std::find_if(all.begin(), all.end(), [&](const Package& p) { return p.name == package; });
    if (known == all.end()) {
        all.push_back({package, std::move(pages)});
    } else {
        for (Page& page : pages) known->pages.push_back(std::move(page));
    }
    return true;
}

std::vector<Package> packages() {
    std::vector<Package> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const Package& a, const Package& b) { return a.name < b.name; });
    return sorted;
}

}  // namespace velto::gallery
