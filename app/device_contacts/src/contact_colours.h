#pragma once
// The colour of every contact of the device: one the member chose (kept in the shared store, so
// sibling apps that share it show the same choice), else an automatic one for the 40 most-used
// contacts, each holding a slot that the palette in use turns into a colour, else blue grey for
// a number that is in no saved contact. The contact screens ask `of` for every row they draw and
// redraw on changed().
#include "device_contacts/src/models/contact_colour.h"
#include "toolkit_core/src/tasks.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AppLifecycle;
class ContactPalettes;
class ContactsCache;
class Preferences;
class VeltoSharedStore;

class ContactColours : public QObject {
    Q_OBJECT
public:
    // Chosen colours by chosen key, in their text form.
    static inline const QString chosenSpace = QStringLiteral("contact_colours_chosen");
    // The seed and the ranked people with their slots.
    static inline const QString savedKey = QStringLiteral("contacts.colours");
    // Where earlier versions kept the chosen colours, moved into the store once.
    static inline const QString oldChosenKey = QStringLiteral("contacts.colours.chosen");
    static constexpr int slotCount = 40;

    // One ranked contact: its slot, the last ten digits of its numbers, and its name when known.
    struct Person {
        QString id;
        int slot = 0;
        QStringList numbers{};
        std::optional<QString> name{};

        bool operator==(const Person&) const = default;
    };

    ContactColours(Preferences& prefs, VeltoSharedStore& store, ContactPalettes& palettes, AppLifecycle& lifecycle,
                   QObject* parent = nullptr);
    static ContactColours& instance();

    // Binds the colours to the cache, ranking again whenever its frequencies or its index
    // change, and loads once. Again with the same cache it gives the same load.
    QCoro::Task<> attach(ContactsCache& cache);

    // The colour of a contact, or none. A bare number comes with no id and no name.
    std::optional<ContactColour> of(const std::optional<QString>& id, const std::optional<QString>& name = {},
                                    const QStringList& numbers = {}) const;
    std::optional<ContactColour> chosenColour(const std::optional<QString>& id, const std::optional<QString>& name,
                                              const QStringList& numbers) const;
    // Reads the chosen colours from the store again. Never throws.
    QCoro::Task<> refreshChosen();
    // Sets the contact's chosen colour, or removes it for none, under every key of the contact,
    // in one batch. Completes when the store was written.
    QCoro::Task<> choose(std::optional<ContactColour> colour, std::optional<QString> id, QString name,
                         QStringList numbers);

    // The name trimmed, lower-cased, with every run of white space made one space.
    static QString nameKey(const QString& name);
    // The ways a contact is recognised among the chosen colours: "id:", then "n:" for each
    // number of 7 digits or more, else "name:".
    static QStringList chosenKeys(const std::optional<QString>& id, const std::optional<QString>& name,
                                  const QStringList& numbers);
    // The colours of the palette in use.
    QList<ContactColour> palette() const;

    const QMap<QString, ContactColour>& chosen() const { return chosen_; }
    const QList<Person>& people() const { return people_; }
    std::optional<int> slotOf(const QString& id) const;
    std::optional<qint64> seed() const { return seed_; }
    const QList<int>& order() const { return order_; }

    // The order of the 40 slots that a seed gives, the same on every build.
    static QList<int> shuffledSlots(qint64 seed);

signals:
    void changed();

private:
    QCoro::Task<> loadAndRank();
    QCoro::Task<> moveOldChosen();
    void readSaved();
    void rank();
    void index();
    void save();
    void setChosen(QMap<QString, ContactColour> chosen);
    // The chosen colour of a contact by the last ten digits of its numbers.
    std::optional<ContactColour> chosenFor(const std::optional<QString>& id, const std::optional<QString>& name,
                                           const QStringList& digits) const;
    ContactColour placeColour(int slot) const;
    bool unsaved(const std::optional<QString>& id, const QStringList& numbers) const;

    Preferences& prefs_;
    VeltoSharedStore& store_;
    ContactPalettes& palettes_;
    AppLifecycle& lifecycle_;
    QMap<QString, ContactColour> chosen_;
    // The chosen colours split by the kind of key, without its prefix, for the look-ups of `of`.
    QHash<QString, ContactColour> chosenById_;
    QHash<QString, ContactColour> chosenByNumber_;
    QHash<QString, ContactColour> chosenByName_;
    QList<Person> people_;
    QHash<QString, qsizetype> byId_;
    QHash<QString, QString> byNumber_;
    QHash<QString, QString> byName_;
    QList<int> order_;
    std::optional<qint64> seed_;
    QPointer<ContactsCache> cache_;
    QList<QMetaObject::Connection> cacheWatch_;
    SharedRun<void> load_{true};
    bool started_ = false;
};

}  // namespace velto
