#pragma once
// The seam through which files from outside the app (dropped on a page, handed over by the
// share inbox) would reach the pages that take them. Pages take a handle when they start and
// give it back when they end. This platform delivers no files that way, so a handle is handed
// out but never registered.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace velto {

// One file received from outside.
struct WebFile {
    QByteArray bytes;
    QString name;
    QString mime;
};

class VeltoWeb {
public:
    // Only its identity matters.
    class Taker {};
    using Handle = std::shared_ptr<Taker>;

    static Handle takeFiles();
    // Removes the handle when it is registered; anything else is left alone.
    static void stopTaking(const Handle& handle);
    static const std::vector<Handle>& takers();

private:
    static std::vector<Handle>& registered();
};

}  // namespace velto
