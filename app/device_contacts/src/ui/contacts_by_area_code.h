#pragma once
// The fold card at the top of the Contacts screen's list that shows where the listed contacts
// are, judged from their numbers: a pie of the countries and a breakdown that opens into regions,
// cities and the contacts themselves; a country's slice or legend row shows that country alone.
// The geography is worked out once per distinct list of contacts and kept across redraws.
#include "device/src/contact_geography.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace velto {

class ContactsCache;
class VeltoFoldCard;

class ContactsByAreaCode : public QWidget {
    Q_OBJECT
public:
    // With the cache the contacts come from, the geography of its loaded list is the one it keeps.
    ContactsByAreaCode(QList<ContactEntry> contacts, QString foldKey, std::function<void(const ContactEntry&)> open,
                       QWidget* parent = nullptr, ContactsCache* cache = nullptr);

    // The list shows other contacts: an equal list keeps the geography and the selection.
    void setContacts(const QList<ContactEntry>& contacts);

    const ContactGeography& geography() const { return geography_; }
    std::optional<QString> selected() const { return selected_; }
    VeltoFoldCard* card() const { return card_; }

    // The card's subtitle: the known regions of a single country, else the number of countries.
    static QString countWords(const ContactGeography& geography);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The geography of the contacts, kept by the cache for its own list.
    ContactGeography geographyOfContacts() const;
    void redraw();
    void select(std::optional<QString> country);
    QWidget* allCountries(QWidget* parent);
    QWidget* countryView(const CountryTally& country, QWidget* parent);
    void addRegion(QVBoxLayout* rows, const QString& country, const RegionTally& region, int depth, int base);
    void addContacts(QVBoxLayout* rows, const QList<ContactEntry>& contacts, int depth);
    void addTile(QVBoxLayout* rows, const QString& name, int count, int base, int depth, bool emphasised,
                 std::optional<QString> key, QSet<QString>* openKeys);

    QList<ContactEntry> contacts_;
    ContactsCache* cache_;  // the list's, which outlives the card; may be none
    ContactGeography geography_;
    std::function<void(const ContactEntry&)> open_;
    std::optional<QString> selected_;
    QSet<QString> openCountries_;
    QSet<QString> openRegions_;
    QSet<QString> openCities_;
    VeltoFoldCard* card_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace velto
