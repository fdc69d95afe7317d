/*
 * Holds the own palettes and the id of the palette in use in memory, backed by two spaces of the
 * shared store. load() moves palettes out of the old preferences, then reads the store, and logs
 * errors of either step. keep(), use() and remove() await load(), change the memory, emit
 * changed() and only then write, so a listener sees the new state before the write has finished.
 */
#include "device_contacts/src/contact_palettes.h"

#include "platform/src/preferences.h"
#include "shared_store/src/velto_shared_store.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

const QString currentKey = QStringLiteral("current");

// A stored palette under its key; none for an empty key or a value that does not read.
std::optional<ContactPalette> decode(const QString& key, const QString& value) {
    if (key.isEmpty()) return std::nullopt;
    const std::optional<Json> parsed = json::parse(value.toUtf8());
    return parsed ? ContactPalette::fromJson(*parsed, key) : std::nullopt;
}

bool samePalettes(const QList<ContactPalette>& a, const QList<ContactPalette>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ContactPalette& x, const ContactPalette& y) {
        return x.id == y.id && x.toJsonText() == y.toJsonText();
    });
}

}  // namespace

ContactPalettes::ContactPalettes(Preferences& prefs, VeltoSharedStore& store, QObject* parent)
    : QObject(parent), prefs_(prefs), store_(store) {}

ContactPalettes& ContactPalettes::instance() {
    static ContactPalettes* palettes = new ContactPalettes(Preferences::instance(), VeltoSharedStore::instance());
    return *palettes;
}

QCoro::Task<> ContactPalettes::load() {
    auto loading = load_.run([this] { return loadOnce(); });
    co_await loading;
}

// The move comes first so that the palettes it writes are read in the same load. It catches its
// own errors, so a failed move still lets the store be read.
QCoro::Task<> ContactPalettes::loadOnce() {
    auto moving = moveOld();
    co_await moving;
    auto refreshing = refresh();
    co_await refreshing;
}

QCoro::Task<> ContactPalettes::moveOld() {
    try {
        const bool hasPalettes = prefs_.contains(oldPalettesKey);
        const bool hasCurrent = prefs_.contains(oldCurrentKey);
        if (!hasPalettes && !hasCurrent) co_return;
        const std::optional<QString> palettesText = prefs_.getText(oldPalettesKey);
        const std::optional<QString> current = prefs_.getText(oldCurrentKey);
        // A key that is present but holds no text stops the move before anything is written, so
        // the old values stay where they are.
        if (hasPalettes && !palettesText) throw std::runtime_error("the old palettes are not a text");
        if (hasCurrent && !current) throw std::runtime_error("the old palette in use is not a text");
        const std::optional<Json> list = palettesText ? json::parse(palettesText->toUtf8())
                                                         : std::optional<Json>(Json::array());
        if (!list || !list->is_array()) throw std::runtime_error("the old palettes are not a JSON list");

        QMap<QString, std::optional<QString>> moved;
        for (const Json& element : *list) {
            const std::optional<ContactPalette> palette = ContactPalette::fromJson(element);
            if (palette && !palette->id.isEmpty()) moved.insert(palette->id, palette->toJsonText());
        }
        auto writing = store_.writeAll(palettesSpace, moved);
        co_await writing;
        if (current) {
            auto writingCurrent = store_.write(inUseSpace, currentKey, *current);
            co_await writingCurrent;
        }
        // The old keys go only after the writes have completed. A write that throws leaves them in
        // place for a later run, which writes the same ids again.
        if (!prefs_.remove(oldPalettesKey) || !prefs_.remove(oldCurrentKey))
            throw std::runtime_error("the old preferences could not be removed");
    } catch (...) {
        debugLine(QStringLiteral("contact palettes move: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> ContactPalettes::refresh() {
    try {
        auto readingPalettes = store_.read(palettesSpace);
        const QMap<QString, QString> stored = co_await readingPalettes;
        auto readingInUse = store_.read(inUseSpace);
        const QMap<QString, QString> inUse = co_await readingInUse;

        // The map's keys come in code-unit order, which is the order of ids by their making.
        QList<ContactPalette> palettes;
        for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
            if (std::optional<ContactPalette> palette = decode(entry.key(), entry.value())) palettes.append(*palette);
        const QString current = inUse.value(currentKey, ContactPalette::bright().id);

        // Both reads are done before any member changes, so a failed read keeps the state held so
        // far. An equal result ends here without changed(), which spares listeners a needless
        // redraw.
        if (current == currentId_ && samePalettes(palettes, own_)) co_return;
        own_ = palettes;
        currentId_ = current;
        emit changed();
    } catch (...) {
        debugLine(QStringLiteral("contact palettes: ") + errorText(std::current_exception()));
    }
}

QList<ContactPalette> ContactPalettes::all() const { return ContactPalette::builtIns() + own_; }

// An id that matches no palette, as when its palette is gone from the store, gives the bright one,
// while currentId_ stays as it is.
ContactPalette ContactPalettes::current() const {
    for (const ContactPalette& palette : ContactPalette::builtIns())
        if (palette.id == currentId_) return palette;
    for (const ContactPalette& palette : own_)
        if (palette.id == currentId_) return palette;
    return ContactPalette::bright();
}

// A palette whose id is among the own ones replaces that one in place, with its name as given. Any
// other, a built-in included, is added as an own palette with a new id and a free name. Either way
// it becomes the one in use.
QCoro::Task<ContactPalette> ContactPalettes::keep(ContactPalette palette) {
    auto loading = load();
    co_await loading;
    const auto same = std::find_if(own_.begin(), own_.end(),
                                   [&](const ContactPalette& own) { return own.id == palette.id; });
    ContactPalette kept;
    if (same != own_.end()) {
        kept = palette.copyWith({.builtIn = false});
        *same = kept;
    } else {
        kept = palette.copyWith({.id = newId(), .name = freeName(palette.name), .builtIn = false});
        own_.append(kept);
    }
    currentId_ = kept.id;
    emit changed();
    // The palette is written before the id that points to it, so the store is not made to name a
    // palette it has yet to receive.
    auto writing = store_.write(palettesSpace, kept.id, kept.toJsonText());
    co_await writing;
    auto writingCurrent = store_.write(inUseSpace, currentKey, kept.id);
    co_await writingCurrent;
    co_return kept;
}

QCoro::Task<> ContactPalettes::use(QString id) {
    auto loading = load();
    co_await loading;
    const QList<ContactPalette> palettes = all();
    const bool known = std::any_of(palettes.begin(), palettes.end(),
                                   [&](const ContactPalette& palette) { return palette.id == id; });
    // Nothing is emitted or written for the id already in use, or for one that all() does not
    // hold.
    if (id == currentId_ || !known) co_return;
    currentId_ = id;
    emit changed();
    auto writing = store_.write(inUseSpace, currentKey, id);
    co_await writing;
}

QCoro::Task<> ContactPalettes::remove(QString id) {
    auto loading = load();
    co_await loading;
    const auto found =
        std::find_if(own_.begin(), own_.end(), [&](const ContactPalette& own) { return own.id == id; });
    if (found == own_.end()) co_return;
    own_.erase(found);
    const bool wasCurrent = id == currentId_;
    if (wasCurrent) currentId_ = ContactPalette::bright().id;
    emit changed();
    auto writing = store_.write(palettesSpace, id, std::nullopt);
    co_await writing;
    if (wasCurrent) {
        // currentId_ is read after the first write, so a choice made by use() in the meantime is
        // what gets written, not the bright palette.
        auto writingCurrent = store_.write(inUseSpace, currentKey, currentId_);
        co_await writingCurrent;
    }
}

QString ContactPalettes::newId() {
    // Strictly rising, so two palettes kept within one tick of the clock never share an id.
    const qint64 now = Clock::nowUtc().micros();
    // With 1000 as the last value and the clock at 1000, or set back to 900, the next value is
    // 1001 and the id "c1001".
    lastIdMicros_ = now > lastIdMicros_ ? now : lastIdMicros_ + 1;
    return QStringLiteral("c") + QString::number(lastIdMicros_);
}

// Case is ignored and built-in names count as taken: with "Sea" and "sea 2" in the list, "Sea"
// becomes "Sea 3".
QString ContactPalettes::freeName(const QString& name) const {
    QSet<QString> taken;
    for (const ContactPalette& palette : all()) taken.insert(palette.name.toLower());
    if (!taken.contains(name.toLower())) return name;
    for (int number = 2;; ++number) {
        const QString numbered = name + u' ' + QString::number(number);
        if (!taken.contains(numbered.toLower())) return numbered;
    }
}

}  // namespace velto
