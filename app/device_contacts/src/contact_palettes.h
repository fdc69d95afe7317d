#pragma once
// Every palette the member can use (the built-ins, then the member's own) and the one in use,
// which colours the contacts. Own palettes and the choice are kept in the shared store, so that
// sibling apps may share them where the platform offers that; they are per device, not per
// account. The colour sheet, the palette list and editor, the contact colours and the palette
// post card read and change it; it notifies them through changed().
#include "device_contacts/src/models/contact_palette.h"
#include "toolkit_core/src/tasks.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoSharedStore;

class ContactPalettes : public QObject {
    Q_OBJECT
public:
    // The shared-store spaces: own palettes by id (their JSON text), and "current" in use.
    static inline const QString palettesSpace = QStringLiteral("contact_palettes");
    static inline const QString inUseSpace = QStringLiteral("contact_palette_in_use");
    // Where earlier versions kept them, moved into the store once.
    static inline const QString oldPalettesKey = QStringLiteral("contacts.palettes");
    static inline const QString oldCurrentKey = QStringLiteral("contacts.palettes.current");

    ContactPalettes(Preferences& prefs, VeltoSharedStore& store, QObject* parent = nullptr);
    static ContactPalettes& instance();

    // Reads the stored palettes once per process (after moving the old preferences); later
    // calls wait for that same read.
    QCoro::Task<> load();
    // Reads both spaces again and notifies when anything differs. Never throws.
    QCoro::Task<> refresh();

    // The built-ins followed by the own palettes.
    QList<ContactPalette> all() const;
    const QList<ContactPalette>& own() const { return own_; }
    // The palette in use; bright when the chosen id names no palette.
    ContactPalette current() const;
    QString currentId() const { return currentId_; }

    // Keeps the palette as an own one and puts it in use: one with an own palette's id takes
    // that one's place; any other gets a new id and a name no palette has yet. Gives it as kept.
    QCoro::Task<ContactPalette> keep(ContactPalette palette);
    // Puts the palette with that id in use; nothing for the current or an unknown id.
    QCoro::Task<> use(QString id);
    // Removes an own palette (built-ins stay); bright is in use after removing the current one.
    QCoro::Task<> remove(QString id);

signals:
    void changed();

private:
    QCoro::Task<> loadOnce();
    QCoro::Task<> moveOld();
    QString newId();
    QString freeName(const QString& name) const;

    Preferences& prefs_;
    VeltoSharedStore& store_;
    QList<ContactPalette> own_;
    QString currentId_ = ContactPalette::bright().id;
    SharedRun<void> load_{true};
    qint64 lastIdMicros_ = 0;
};

}  // namespace velto
