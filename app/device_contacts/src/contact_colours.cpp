/*
 * Decides the colour of a contact from three sources in turn: a colour the member chose, a place
 * among the most used contacts, and blue-grey for a number that is not in the contacts. attach()
 * loads the palettes, moves old choices into the shared store, reads choices and saved places, and
 * then ranks. rank() runs again when the contact uses or the index change, and keeps the slot a
 * person already has. people_ holds the ranked persons, and byId_, byNumber_ and byName_ point
 * into it, so index() must follow a change to people_. chosen_ has matching lookup maps, which
 * setChosen() rebuilds.
 */
#include "device_contacts/src/contact_colours.h"

#include "device/src/contacts_cache.h"
#include "device/src/phone_normalizer.h"
#include "device_contacts/src/contact_palettes.h"
#include "platform/src/json.h"
#include "platform/src/preferences.h"
#include "shared_store/src/velto_shared_store.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace velto {

namespace {

// The kind of key is part of the stored text: "id:42" for a record, "n:" with the last digits of a
// number, "name:anna" for a name. Changing a prefix would orphan the choices already stored.
const QString idPrefix = QStringLiteral("id:");
const QString numberPrefix = QStringLiteral("n:");
const QString namePrefix = QStringLiteral("name:");

// Numbers this short are extensions or service codes, never a way to tell a contact.
constexpr qsizetype shortestNumber = 7;

// A fresh seed below 2^31.
qint64 freshSeed() { return QRandomGenerator::system()->bounded(qint64(1) << 31); }

// An element of a saved number list by its text form.
QString elementText(const Json& element) {
    // A list may hold numbers as JSON strings or as plain JSON numbers; 1234567 and "1234567" both
    // come out as 1234567.
    return element.is_string() ? json::toText(element) : QString::fromUtf8(json::dump(element));
}

}  // namespace

ContactColours::ContactColours(Preferences& prefs, VeltoSharedStore& store, ContactPalettes& palettes,
                               AppLifecycle& lifecycle, QObject* parent)
    : QObject(parent), prefs_(prefs), store_(store), palettes_(palettes), lifecycle_(lifecycle) {
    // Slots stand in plain order until readSaved() replaces them with the shuffled one.
    for (int slot = 0; slot < slotCount; ++slot) order_.append(slot);
}

ContactColours& ContactColours::instance() {
    // Never deleted, so it stays usable for code that runs late during shutdown.
    static ContactColours* colours = new ContactColours(Preferences::instance(), VeltoSharedStore::instance(),
                                                        ContactPalettes::instance(), AppLifecycle::instance());
    return *colours;
}

// The same seed has to give the same order in each run, because the seed is saved and not the
// order.
QList<int> ContactColours::shuffledSlots(qint64 seed) {
    QList<int> order;
    for (int slot = 0; slot < slotCount; ++slot) order.append(slot);
    // Fisher-Yates over the generator's raw output: std::shuffle and the standard distributions
    // may differ between library versions, mt19937's sequence does not.
    std::mt19937 generator(static_cast<std::uint32_t>(seed));
    // Swaps each place from the last down with one at or below it. For i = 3 the remainder of a
    // division by 4 picks 0 to 3, so a slot may also stay where it is.
    for (int i = slotCount - 1; i > 0; --i)
        order.swapItemsAt(i, static_cast<int>(generator() % static_cast<std::uint32_t>(i + 1)));
    return order;
}

// Lower-cases the name and folds white space, so "  Anna   Maria " becomes "anna maria". Leading
// spaces are dropped because the key is still empty then, trailing ones because a space is written
// only ahead of a further character.
QString ContactColours::nameKey(const QString& name) {
    // By hand rather than with a pattern: every drawn row asks for it.
    QString key;
    key.reserve(name.size());
    bool space = false;
    for (const QChar c : name) {
        if (c.isSpace()) {
            space = !key.isEmpty();
            continue;
        }
        if (space) key.append(QLatin1Char(' '));
        space = false;
        key.append(c.toLower());
    }
    return key;
}

// Gives the keys a choice is stored under: the id and each distinct long number. The name is used
// only if neither exists, since two people can share one.
QStringList ContactColours::chosenKeys(const std::optional<QString>& id, const std::optional<QString>& name,
                                       const QStringList& numbers) {
    QStringList keys;
    if (id && !id->isEmpty()) keys << idPrefix + *id;
    for (const QString& number : numbers) {
        const QString digits = PhoneNormalizer::lastDigits(number);
        if (digits.size() >= shortestNumber && !keys.contains(numberPrefix + digits)) keys << numberPrefix + digits;
    }
    if (keys.isEmpty() && name) {
        const QString key = nameKey(*name);
        if (!key.isEmpty()) keys << namePrefix + key;
    }
    return keys;
}

QList<ContactColour> ContactColours::palette() const {
    QList<ContactColour> colours;
    for (const PaletteColour& colour : palettes_.current().colours) colours << colour.colour;
    return colours;
}

// The slot a person already holds, which rank() uses to keep colours steady; none for someone not
// ranked.
std::optional<int> ContactColours::slotOf(const QString& id) const {
    const auto found = byId_.constFind(id);
    if (found == byId_.cend()) return std::nullopt;
    return people_[*found].slot;
}

QCoro::Task<> ContactColours::attach(ContactsCache& cache) {
    // Changing to another cache first drops the connections to the old one, so its changes no
    // longer rank. Attaching the same cache again adds no second set. The cache is kept as a plain
    // pointer and must live as long as it is attached.
    if (cache_ != &cache) {
        for (const QMetaObject::Connection& watch : cacheWatch_) disconnect(watch);
        cacheWatch_.clear();
        cache_ = &cache;
        cacheWatch_ << connect(&cache.frequencyChanges(), &Listenable::changed, this, &ContactColours::rank);
        cacheWatch_ << connect(&cache.indexChanges(), &Listenable::changed, this, &ContactColours::rank);
    }
    // A change signal that arrives before loading is done does no harm: rank() returns while seed_
    // is empty.
    auto loading = load_.run([this] { return loadAndRank(); });
    co_await loading;
}

QCoro::Task<> ContactColours::loadAndRank() {
    // The connection and the listener must be made once only, or each palette change would be
    // announced several times.
    if (!started_) {
        started_ = true;
        // Every automatic colour follows the palette in use.
        connect(&palettes_, &ContactPalettes::changed, this, &ContactColours::changed);
        // On return to the foreground the choices and palettes are read again, since the stored
        // ones may have changed meanwhile.
        lifecycle_.addListener(this, [this](AppLifecycleState state) {
            if (state != AppLifecycleState::resumed) return;
            startTask(QStringLiteral("contact colours chosen"), refreshChosen());
            startTask(QStringLiteral("contact palettes"), palettes_.refresh());
        });
    }
    auto loadingPalettes = palettes_.load();
    co_await loadingPalettes;
    // Old choices have to be in the store before refreshChosen() reads it. Likewise readSaved()
    // comes before rank(), which needs the seed and the slots already given.
    auto moving = moveOldChosen();
    co_await moving;
    auto refreshing = refreshChosen();
    co_await refreshing;
    readSaved();
    rank();
}

// Moves choices from the preferences to the shared store. The old entry is removed only after the
// write has succeeded, so a failure leaves it there for a later load. The error is logged and not
// passed on, and loading continues.
QCoro::Task<> ContactColours::moveOldChosen() {
    try {
        if (!prefs_.contains(oldChosenKey)) co_return;
        const std::optional<QString> text = prefs_.getText(oldChosenKey);
        if (!text) throw std::runtime_error("the old chosen colours are not a text");
        const std::optional<Json> old = json::parse(text->toUtf8());
        if (!old || !old->is_object()) throw std::runtime_error("the old chosen colours are not a JSON object");

        QMap<QString, std::optional<QString>> moved;
        for (auto entry = old->begin(); entry != old->end(); ++entry) {
            std::optional<ContactColour> colour;
            // An old value is either a bare hue or a colour as text. Entries that are neither, or
            // do not parse, are left out without stopping the move.
            if (entry->is_number()) colour = ContactColour::fromHue(entry->get<double>());
            else if (entry->is_string()) colour = ContactColour::parse(json::toText(*entry));
            if (colour) moved.insert(QString::fromStdString(entry.key()), colour->toText());
        }
        if (!moved.isEmpty()) {
            auto writing = store_.writeAll(chosenSpace, moved);
            co_await writing;
        }
        if (!prefs_.remove(oldChosenKey)) throw std::runtime_error("the old chosen colours could not be removed");
    } catch (...) {
        debugLine(QStringLiteral("contact colours chosen: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> ContactColours::refreshChosen() {
    auto reading = store_.read(chosenSpace);
    const QMap<QString, QString> stored = co_await reading;
    QMap<QString, ContactColour> next;
    // Texts that do not parse as a colour are skipped, so one bad entry does not cost the others.
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
        if (const std::optional<ContactColour> colour = ContactColour::parse(entry.value()))
            next.insert(entry.key(), *colour);
    // Without this check each return to the foreground would announce a change and redraw for
    // nothing.
    if (next == chosen_) co_return;
    setChosen(next);
    emit changed();
}

void ContactColours::readSaved() {
    std::optional<qint64> stored;
    // Used on success and on failure alike: it takes the seed read so far or a fresh one, so seed_
    // is set in either case and rank() can work.
    const auto useSeed = [&] {
        seed_ = stored ? *stored : freshSeed();
        order_ = shuffledSlots(*seed_);
        index();
    };
    try {
        if (prefs_.contains(savedKey)) {
            const std::optional<QString> text = prefs_.getText(savedKey);
            const std::optional<Json> saved = text ? json::parse(text->toUtf8()) : std::nullopt;
            if (!saved || !saved->is_object()) throw std::runtime_error("the saved colours are not a JSON object");
            if (const Json* seed = json::member(*saved, "seed")) {
                if (!seed->is_number()) throw std::runtime_error("the seed is not a number");
                // Read as a double, which holds seeds below 2^31 exactly.
                stored = static_cast<qint64>(seed->get<double>());
            }
            const Json* people = json::member(*saved, "people");
            if (people && people->is_object()) {
                for (auto entry = people->begin(); entry != people->end(); ++entry) {
                    if (!entry->is_object()) continue;
                    const Json* slot = json::member(*entry, "c");
                    if (!slot) continue;
                    if (!slot->is_number()) throw std::runtime_error("a slot is not a number");
                    const double value = slot->get<double>();
                    // Only slots from 0 to slotCount - 1 are taken; a fraction is cut, so 2.9
                    // becomes 2. A person outside the range is skipped and can get a free slot
                    // from rank().
                    if (value < 0 || value >= slotCount) continue;
                    Person person{.id = QString::fromStdString(entry.key()), .slot = static_cast<int>(value)};
                    if (const Json* numbers = json::member(*entry, "n")) {
                        if (!numbers->is_array()) throw std::runtime_error("a number list is not a list");
                        for (const Json& number : *numbers) person.numbers << elementText(number);
                    }
                    person.name = json::optionalText(*entry, "name");
                    people_.append(person);
                }
            }
        }
        useSeed();
        emit changed();
    } catch (...) {
        debugLine(QStringLiteral("contact colours: ") + errorText(std::current_exception()));
        // Persons read before the error stay in people_ and are indexed with the rest.
        useSeed();
    }
}

void ContactColours::index() {
    byId_.clear();
    byNumber_.clear();
    byName_.clear();
    // byId_ stores positions, the other two store ids, so a number or name takes two lookups to
    // reach the person. When two persons share a number or name, the later one in the list wins.
    for (qsizetype i = 0; i < people_.size(); ++i) {
        const Person& person = people_[i];
        byId_.insert(person.id, i);
        for (const QString& number : person.numbers) byNumber_.insert(number, person.id);
        if (person.name) {
            const QString key = nameKey(*person.name);
            if (!key.isEmpty()) byName_.insert(key, person.id);
        }
    }
}

// Gives the most used contacts a slot each. Whoever had one keeps it, newcomers get the slots left
// over in shuffled order, and the result is announced and saved only if it differs.
void ContactColours::rank() {
    if (!cache_ || !seed_ || cache_->frequency().isEmpty()) return;
    const SharedContactsIndex contacts = cache_->index();

    QList<std::pair<QString, qint64>> candidates;
    const ContactUses& uses = cache_->frequency();
    // Without an index the ids cannot be checked, so all used ones count; with one, contacts that
    // no longer exist drop out.
    for (auto use = uses.cbegin(); use != uses.cend(); ++use)
        if (use.value() > 0 && (!contacts || contacts->byId(use.key()))) candidates.append({use.key(), use.value()});
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        // Equal counts are settled by id, so the cut at slotCount does not depend on the order of
        // the map.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (candidates.size() > slotCount) candidates.resize(slotCount);

    QList<Person> kept;
    QList<Person> fresh;
    QSet<int> taken;
    for (const auto& [id, count] : candidates) {
        if (const std::optional<int> slot = slotOf(id)) {
            kept.append({.id = id, .slot = *slot});
            taken.insert(*slot);
        } else {
            fresh.append({.id = id});
        }
    }
    QList<int> free;
    for (int slot : order_)
        if (!taken.contains(slot)) free.append(slot);
    // Cannot run dry: there are at most slotCount candidates, and each kept one takes up no more
    // than one slot. With 12 slots, 9 kept and 3 fresh, at least 3 are free.
    for (Person& person : fresh) person.slot = free.takeFirst();

    QList<Person> next = kept + fresh;
    for (Person& person : next) {
        if (const ContactEntry* entry = contacts ? contacts->byId(person.id) : nullptr) {
            for (const QString& number : entry->numbers) {
                const QString digits = PhoneNormalizer::lastDigits(number);
                if (!digits.isEmpty() && !person.numbers.contains(digits)) person.numbers << digits;
            }
            person.name = entry->name;
        } else if (const auto before = byId_.constFind(person.id); before != byId_.cend()) {
            person.numbers = people_[*before].numbers;
            person.name = people_[*before].name;
        }
    }

    QHash<QString, Person> before;
    for (const Person& person : people_) before.insert(person.id, person);
    // Compared by id and not by position, so two people who merely change places in the ranking
    // cause no redraw and no write.
    const bool same = next.size() == before.size() && std::all_of(next.begin(), next.end(), [&](const Person& p) {
                          return before.value(p.id) == p;
                      });
    if (same) return;
    // index() must follow at once and before the signal, because listeners ask of() for colours
    // and it reads positions in people_.
    people_ = next;
    index();
    emit changed();
    save();
}

// Writes the form readSaved() reads: the seed, and per id the slot "c", the numbers "n" and, if
// known, the "name".
void ContactColours::save() {
    Json people = Json::object();
    for (const Person& person : people_) {
        Json entry = {{"c", person.slot}, {"n", Json::array()}};
        for (const QString& number : person.numbers) entry["n"].push_back(json::fromText(number));
        if (person.name) entry["name"] = json::fromText(*person.name);
        people[person.id.toStdString()] = entry;
    }
    const Json saved = {{"seed", seed_.value_or(0)}, {"people", people}};
    if (!prefs_.setText(savedKey, QString::fromUtf8(json::dump(saved))))
        debugLine(QStringLiteral("contact colours save: the preferences could not be written"));
}

ContactColour ContactColours::placeColour(int slot) const {
    const ContactColour blueGrey = ContactColour::blueGrey();
    QList<ContactColour> colours = palette();
    // Blue-grey is what of() gives to unsaved numbers, so a ranked contact must not get it from
    // the palette.
    colours.removeAll(blueGrey);
    // With no colours left, hues are spread around the circle: slot 1 gets about 137.5 degrees,
    // slot 3 gets 412.5 less 360, about 52.5.
    if (colours.isEmpty()) return ContactColour::fromHue(std::fmod(slot * 137.50776, 360.0));
    // A palette smaller than the slot count repeats: with 5 colours, slots 1 and 6 look alike.
    return colours[slot % colours.size()];
}

// True only if there is a long enough number and none of those is in the contacts. Without an
// index, or with short numbers alone, nothing can be said and the answer is false.
bool ContactColours::unsaved(const std::optional<QString>& id, const QStringList& numbers) const {
    if (id && !id->isEmpty()) return false;
    const SharedContactsIndex contacts = cache_ ? cache_->index() : nullptr;
    if (!contacts) return false;
    bool anyLong = false;
    for (const QString& number : numbers) {
        if (PhoneNormalizer::lastDigits(number).size() < shortestNumber) continue;
        if (contacts->find(number)) return false;
        anyLong = true;
    }
    return anyLong;
}

void ContactColours::setChosen(QMap<QString, ContactColour> chosen) {
    chosen_ = std::move(chosen);
    chosenById_.clear();
    chosenByNumber_.clear();
    chosenByName_.clear();
    for (auto entry = chosen_.cbegin(); entry != chosen_.cend(); ++entry) {
        const QString& key = entry.key();
        // The order of these tests does not matter: "name:" does not begin with "n:", as its
        // second character is a letter.
        if (key.startsWith(idPrefix)) chosenById_.insert(key.mid(idPrefix.size()), entry.value());
        else if (key.startsWith(numberPrefix)) chosenByNumber_.insert(key.mid(numberPrefix.size()), entry.value());
        else if (key.startsWith(namePrefix)) chosenByName_.insert(key.mid(namePrefix.size()), entry.value());
    }
}

// Looks by id first, then by number. The name counts only for someone with neither an id nor a
// long number, matching how chosenKeys() stores it; otherwise a namesake's colour could be shown.
// Expects numbers already cut by lastDigits().
std::optional<ContactColour> ContactColours::chosenFor(const std::optional<QString>& id,
                                                       const std::optional<QString>& name,
                                                       const QStringList& digits) const {
    if (chosen_.isEmpty()) return std::nullopt;
    const bool hasId = id && !id->isEmpty();
    if (hasId) {
        const auto found = chosenById_.constFind(*id);
        if (found != chosenById_.cend()) return *found;
    }
    bool anyLong = false;
    for (const QString& number : digits) {
        if (number.size() < shortestNumber) continue;
        anyLong = true;
        const auto found = chosenByNumber_.constFind(number);
        if (found != chosenByNumber_.cend()) return *found;
    }
    if (hasId || anyLong || !name || chosenByName_.isEmpty()) return std::nullopt;
    const auto found = chosenByName_.constFind(nameKey(*name));
    if (found != chosenByName_.cend()) return *found;
    return std::nullopt;
}

namespace {

QStringList lastDigitsOf(const QStringList& numbers) {
    QStringList digits;
    digits.reserve(numbers.size());
    for (const QString& number : numbers) digits << PhoneNormalizer::lastDigits(number);
    return digits;
}

}  // namespace

std::optional<ContactColour> ContactColours::chosenColour(const std::optional<QString>& id,
                                                          const std::optional<QString>& name,
                                                          const QStringList& numbers) const {
    return chosenFor(id, name, lastDigitsOf(numbers));
}

// No value means that none of the sources knows the contact, and the caller decides what to draw.
std::optional<ContactColour> ContactColours::of(const std::optional<QString>& id, const std::optional<QString>& name,
                                                const QStringList& numbers) const {
    const QStringList digits = lastDigitsOf(numbers);
    if (std::optional<ContactColour> colour = chosenFor(id, name, digits)) return colour;
    std::optional<qsizetype> ranked;
    if (id) {
        const auto found = byId_.constFind(*id);
        if (found != byId_.cend()) ranked = *found;
    }
    // Reached when the id is missing or not ranked, so a row that knows just a number still gets
    // the colour of its contact.
    if (!ranked && !byNumber_.isEmpty()) {
        for (const QString& number : digits) {
            if (number.size() < shortestNumber) continue;
            const auto found = byNumber_.constFind(number);
            if (found != byNumber_.cend()) {
                ranked = byId_.value(*found);
                break;
            }
        }
    }
    // Unlike in chosenFor(), the name is tried here even if an id or a number was given and found
    // nothing.
    if (!ranked && name && !byName_.isEmpty()) {
        const auto found = byName_.constFind(nameKey(*name));
        if (found != byName_.cend()) ranked = byId_.value(*found);
    }
    if (ranked) return placeColour(people_[*ranked].slot);
    if (unsaved(id, numbers)) return ContactColour::blueGrey();
    return std::nullopt;
}

// Sets the colour for all keys of the contact, or with no colour removes the choice so that of()
// falls back to the automatic one. Without any usable key nothing happens.
QCoro::Task<> ContactColours::choose(std::optional<ContactColour> colour, std::optional<QString> id, QString name,
                                     QStringList numbers) {
    const QStringList keys = chosenKeys(id, name, numbers);
    if (keys.isEmpty()) co_return;
    QSet<QString> digits;
    for (const QString& key : keys)
        if (key.startsWith(numberPrefix)) digits.insert(key.mid(numberPrefix.size()));

    const QMap<QString, ContactColour> old = chosen_;
    QMap<QString, ContactColour> next = old;
    for (const QString& key : keys) next.remove(key);
    // A choice kept under another record of the same person must not outlive this one.
    const SharedContactsIndex contacts = cache_ ? cache_->index() : nullptr;
    if (!digits.isEmpty() && contacts) {
        for (const QString& key : old.keys()) {
            if (!key.startsWith(idPrefix)) continue;
            const QString otherId = key.mid(idPrefix.size());
            // The contact's own key was already removed above and is set again below if there is a
            // colour.
            if (id && otherId == *id) continue;
            const ContactEntry* other = contacts->byId(otherId);
            if (!other) continue;
            // Example: record 17 has a choice and shares a number with record 42. Choosing for 42
            // removes "id:17", or that record would go on showing the old colour.
            for (const QString& number : other->numbers)
                if (digits.contains(PhoneNormalizer::lastDigits(number))) next.remove(key);
        }
    }
    if (colour)
        for (const QString& key : keys) next.insert(key, *colour);
    // Memory and listeners come first, so the new colour shows without waiting for the store.
    setChosen(next);
    emit changed();

    QMap<QString, std::optional<QString>> batch;
    // Writes the difference only: keys that are gone go in without a value, new or altered ones
    // with their text, and unchanged ones are left alone.
    for (auto entry = old.cbegin(); entry != old.cend(); ++entry)
        if (!next.contains(entry.key())) batch.insert(entry.key(), std::nullopt);
    for (auto entry = next.cbegin(); entry != next.cend(); ++entry)
        if (!old.contains(entry.key()) || old.value(entry.key()) != entry.value())
            batch.insert(entry.key(), entry.value().toText());
    if (batch.isEmpty()) co_return;
    auto writing = store_.writeAll(chosenSpace, batch);
    co_await writing;
}

}  // namespace velto
