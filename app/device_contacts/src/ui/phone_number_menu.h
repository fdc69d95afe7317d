#pragma once
// The menu of actions on one phone number: view the contact that has it (or add one), copy the
// number, copy the name and number, text it and call it. The contacts list opens it on a press
// and hold of a row, with the row's name; the contact page on a tap of a phone line, without
// one. The number is looked up before the sheet opens, so the sheet never changes while open.
#include "device/src/contact_entry.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class PhoneNumberActions;

struct PhoneNumberMenuItem {
    QString icon;
    QString label;
    QColor colour;
    // Runs with the context of the screen that opened the menu.
    std::function<QCoro::Task<>(QWidget* context)> action;
};

class PhoneNumberActions {
public:
    // The number as the caller gave it.
    QString number;
    // The proper name to show, or none.
    std::optional<QString> name;
    // The contact that has the number, or none.
    std::optional<ContactEntry> entry;

    QString shown() const;

    static QCoro::Task<PhoneNumberActions> lookUp(QString number, std::optional<QString> name);
    // The five items, in menu order.
    std::vector<PhoneNumberMenuItem> basics() const;

    QCoro::Task<> viewOrAdd(QWidget* context) const;
    QCoro::Task<> copyNumber(QWidget* context) const;
    QCoro::Task<> copyNameAndNumber(QWidget* context) const;
    QCoro::Task<> text(QWidget* context) const;
    QCoro::Task<> call(QWidget* context) const;

    // The trimmed name when it is a proper name; none when it is empty or only the number
    // written again (its digits end the number's, or the number's end its, and it holds no
    // letter A to Z).
    static std::optional<QString> realName(const std::optional<QString>& name, const QString& number);
};

// The contact filed under exactly the number's normal form in the shared cache; none without a
// cache, for a number that does not normalise, and when the contacts cannot be read.
QCoro::Task<std::optional<ContactEntry>> contactForNumber(QString number);

// The avatar at the head of the menu: a person outline when the name holds no letter and there
// is no photo, else the contact's avatar.
QWidget* numberAvatar(QWidget* parent, const std::optional<ContactEntry>& contact, const std::optional<QString>& name,
                      const QString& number);

// Completes when the sheet has closed (and the chosen action has run).
QCoro::Task<> showPhoneNumberMenu(QWidget* context, QString number, std::optional<QString> name = std::nullopt);

}  // namespace velto
