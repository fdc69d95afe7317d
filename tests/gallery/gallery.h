#pragma once
// The screenshot gallery: every page, dialog and sheet drawn with sample data in the light and
// dark themes, at the window's width and at a narrow one, to
// screenshots/<package>/<name>-<theme>-<width>.png, with an index.html that shows them side by
// side. It is output to look at, not a pixel comparison.
//
// Each package lists its pages in a file of its own in this folder (picked up by the build):
//
//     // tests/gallery/account_pages.cpp
//     [[maybe_unused]] const bool accountPages = velto::gallery::addPages("account", {
//         {"welcome", [](QWidget* host) { return new WelcomePage(host); }, velto::gallery::windowHeight},
//         {"code-dialog", samplePage, velto::gallery::windowHeight,
//          [](QWidget* page) { Navigator::of(page)->open(codeDialog()); }},
//     });
#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <source_location>
#include <vector>

namespace velto::gallery {

// The height of the app's window; a page drawn at it shows what a member sees.
inline constexpr int windowHeight = 720;

struct Page {
    QString name;  // a file name: lower case words joined by hyphens
    // Builds the page with the host as its parent; the host gives the theme, a navigator and
    // its overlay (banners), so dialogs and sheets can be opened over the page.
    std::function<QWidget*(QWidget* host)> build;
    // The height drawn; 0 takes the height the page asks for at the width.
    int height = 0;
    // Runs once the page is shown, to open a dialog, a sheet or a banner over it.
    std::function<void(QWidget* page)> then{};
};

struct Package {
    QString name;
    std::vector<Page> pages;
};

// Adds a package's pages; returns true so that a file can call it from a constant's initialiser.
bool addPages(const QString& package, std::vector<Page> pages,
              std::source_location where = std::source_location::current());
// Every package added, in the order of their names; a package's pages in the order of the files
// that added them, by name.
std::vector<Package> packages();

// Outside text as a hostile member would choose it: markup that would load a local file, draw a
// link the member did not see and emphasise words, then a word of 300 letters. The gallery
// fails a page that shows it as rich text or is pushed wider than its window by it.
inline const QString hostileMarkup =
    QStringLiteral(R"(<b>x</b> <img src=file:///etc/hostname> <a href="http://127.0.0.1:9/">y</a>)");
inline const QString hostileWord = QString(300, QChar(u'W'));
// A name, a title or a file name holding both, after a readable start.
inline QString hostile(const QString& start) { return start + u' ' + hostileMarkup + u' ' + hostileWord; }

// Runs the event loop until the condition holds or five seconds pass, for pages that load from
// the local service before their picture is taken; whether it holds.
// It sleeps between events instead of polling for them, which took half of the gallery's CPU time.
bool spinUntil(const std::function<bool()>& condition);

}  // namespace velto::gallery
