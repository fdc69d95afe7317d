#pragma once
// The sheet on which the member chooses one contact's colour from the palette in use, gives it
// back to the automatic colour, or keeps a colour chosen elsewhere ("Theirs"). It holds no state
// of its own: what is selected follows the chosen colours and the palette in use.
#include "device_contacts/src/models/contact_colour.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class ContactColours;
class ContactPalettes;
class VeltoColourSwatch;

class ContactColourSheet : public QWidget {
    Q_OBJECT
public:
    ContactColourSheet(std::optional<QString> id, QString name, QStringList numbers, std::function<void()> done,
                       ContactColours& colours, ContactPalettes& palettes, QWidget* parent = nullptr);

    // The swatches as drawn, in their order.
    QList<VeltoColourSwatch*> swatches() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    QWidget* header(QWidget* parent, const QColor& ink, const QColor& tint);
    QWidget* paletteRow(QWidget* parent);
    QWidget* swatchGrid(QWidget* parent);
    void choose(std::optional<ContactColour> colour);

    std::optional<QString> id_;
    QString name_;
    QStringList numbers_;
    std::function<void()> done_;
    ContactColours& colours_;
    ContactPalettes& palettes_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* grid_ = nullptr;
    bool choosing_ = false;
};

// Re-reads the chosen colours and the palettes (not waited for) and shows the sheet; completes
// when it is closed.
QCoro::Task<> showContactColourSheet(const QWidget* context, std::optional<QString> id, QString name,
                                     QStringList numbers);
QCoro::Task<> showContactColourSheet(const QWidget* context, std::optional<QString> id, QString name,
                                     QStringList numbers, ContactColours& colours, ContactPalettes& palettes);

}  // namespace velto
