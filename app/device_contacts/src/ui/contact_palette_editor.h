#pragma once
// The page that edits one palette: its name and its colours, which the member changes, adds,
// removes and reorders (by the drag handle, or Alt+Up and Alt+Down on a focused row), then
// saves in place or as a new palette through the palette store. Leaving with unsaved changes
// asks first.
#include "device_contacts/src/models/contact_palette.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/page_frame.h"

#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace velto {

struct Theme;

class ContactPalettes;
class TextController;
class TextField;
class VeltoButton;

class ContactPaletteEditorRow;

class ContactPaletteEditor : public PageFrame {
    Q_OBJECT
public:
    static constexpr int maxNameLength = ContactPalette::maxName;
    static constexpr int maxColourNameLength = ContactPalette::maxColourName;

    ContactPaletteEditor(ContactPalette palette, ContactPalettes& palettes, QWidget* parent = nullptr);
    ~ContactPaletteEditor() override;

    // Pushes the editor on the context's navigator; completes when the page closes.
    static QCoro::Task<> open(const QWidget* context, ContactPalette palette);
    static QCoro::Task<> open(const QWidget* context, ContactPalette palette, ContactPalettes& palettes);

    // The colour "Add a colour" starts from when the palette has `rows` colours.
    static HslColour suggestedHsl(int rows);

    // The palette as edited: what a save keeps or sharing hands on.
    ContactPalette edited() const;
    bool changed() const { return changed_; }
    bool saving() const { return saving_; }
    int rowCount() const { return int(rows_.size()); }
    ContactPaletteEditorRow* row(int index) const { return rows_.value(index); }
    TextField* nameField() const { return name_; }
    QPushButton* addButton() const;
    QPushButton* saveButton() const;
    QPushButton* saveAsNewButton() const;

    // Moves the row at `from` so that it is at `to` afterwards.
    void moveRow(int from, int to);
    // What the back button does: closes, or asks first while there are unsaved changes.
    void leave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildButtons(const Theme& theme);
    void askBeforeLeaving();
    ContactPaletteEditorRow* addRow(const PaletteColour& colour);
    void removeRow(ContactPaletteEditorRow* row);
    void setChanged(bool changed);
    void refreshButtons();
    bool isOwnSaved() const;
    bool isCurrentPage() const;
    void changeColour(ContactPaletteEditorRow* row);
    void addColour();
    void save(bool asNew);
    void share();

    ContactPalette palette_;
    ContactPalettes& palettes_;
    TextController* nameText_;
    TextField* name_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<ContactPaletteEditorRow*> rows_;
    VeltoButton* add_ = nullptr;
    VeltoButton* save_ = nullptr;
    VeltoButton* saveAsNew_ = nullptr;
    bool changed_ = false;
    bool saving_ = false;
    int nextRowKey_ = 0;
    // The row a drag by its handle moves, and where the drag started.
    ContactPaletteEditorRow* dragged_ = nullptr;
};

// One colour of the editor: its swatch, its name field, its remove button and its drag handle.
class ContactPaletteEditorRow : public QWidget {
    Q_OBJECT
public:
    ContactPaletteEditorRow(int key, const PaletteColour& colour, QWidget* parent);
    int key() const { return key_; }
    ContactColour colour() const { return colour_; }
    void setColour(const ContactColour& colour);
    TextField* nameField() const { return name_; }
    QString typedName() const;
    QWidget* swatch() const { return swatch_; }
    QPushButton* removeButton() const { return remove_; }
    QWidget* handle() const { return handle_; }

signals:
    void swatchTapped();
    void removeTapped();
    void edited();

private:
    void restyleName();

    int key_;
    ContactColour colour_;
    QWidget* swatch_ = nullptr;
    TextController* nameText_;
    TextField* name_;
    QPushButton* remove_;
    QWidget* handle_;
    QHBoxLayout* line_;
};

}  // namespace velto
