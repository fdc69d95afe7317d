#pragma once
// The sheet that edits one contact colour: its light fill and its dark outline, one at a time,
// with the kit's colour sliders, over a preview of how a contact would look in it. Until the
// member moves the outline by hand it follows the fill.
#include "device_contacts/src/models/contact_colour.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace velto {

class VeltoColourSwatch;

class ContactColourPicker : public QWidget {
    Q_OBJECT
public:
    ContactColourPicker(const ContactColour& start, const QString& title, QWidget* parent = nullptr);

    // The present fill and outline as RGB, as "Done" gives them back.
    ContactColour colour() const;
    bool editingOutline() const { return editingOutline_; }
    bool outlineTouched() const { return outlineTouched_; }
    VeltoColourSliders* sliders() const { return sliders_; }
    QRadioButton* fillChoice() const { return fillChoice_; }
    QRadioButton* outlineChoice() const { return outlineChoice_; }
    QPushButton* suggestButton() const { return suggest_; }
    QPushButton* doneButton() const { return done_; }

private:
    void editOutline(bool outline);
    void change(HslColour colour);
    void followFill();
    void showPair();

    HslColour fill_;
    HslColour outline_;
    bool editingOutline_ = false;
    bool outlineTouched_ = false;
    QVBoxLayout* column_ = nullptr;
    VeltoColourSwatch* swatch_ = nullptr;
    QLabel* avatar_ = nullptr;
    QLabel* sampleName_ = nullptr;
    QRadioButton* fillChoice_ = nullptr;
    QRadioButton* outlineChoice_ = nullptr;
    VeltoColourSliders* sliders_ = nullptr;
    QPushButton* suggest_ = nullptr;
    QPushButton* done_ = nullptr;
};

// Completes with the chosen pair, or none when the sheet is dismissed.
QCoro::Task<std::optional<ContactColour>> showContactColourPicker(const QWidget* context, ContactColour colour,
                                                                  QString title);

}  // namespace velto

Q_DECLARE_METATYPE(velto::ContactColour)
