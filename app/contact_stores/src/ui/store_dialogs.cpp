/*
 * Asks the member where contacts should go and carries the copy out, and holds the small helpers
 * the store pages share. copyWithDialogs() is the whole path: askCopyTarget() lists the stores and
 * filters them through copyTargetsOf(), showCopyDialog() shows a CopyDialogBody and brings back
 * its choice, and the copy then runs under a progress dialog before the banner tells the outcome.
 * Stores are picked by their place in a list, so the list that filled a picker must also be the
 * one its answer is looked up in. The dialog steps hold their page in a QPointer and test it after
 * waiting, as the page may close meanwhile.
 */
#include "contact_stores/src/ui/store_dialogs.h"

#include "api_client/src/api_exception.h"
#include "contacts_write/src/contacts_writer.h"
#include "device/src/contacts_unavailable.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/velto_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace velto {

// Rethrows the stored error to sort it by type. Handlers are tried from the top, so a specific
// type has to stand above std::exception, or its ready sentence would be lost to what(). The
// pointer must not be null, as std::rethrow_exception requires.
QString problemOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ContactsUnavailable& unavailable) {
        return unavailable.message();
    } catch (const ContactPlaceException& place) {
        return place.message();
    } catch (const ContactStoreException& store) {
        return store.message();
    } catch (const ApiException& api) {
        return api.message;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

std::optional<WorkProgress> progressOf(int done, int total) {
    // Also keeps the division below from meeting a zero total.
    if (total <= 0) return std::nullopt;
    // For 1 of 3, 33.3 rounds to 33 and the share becomes 0.335, printed as 33. For 3 of 3 it
    // would be 1.005, which the limit cuts to 1.0.
    const double percent = std::round(100.0 * done / total);
    // The working dialog prints the whole percent below the share; half a percent above the
    // rounded value makes it print the rounded one.
    return WorkProgress{std::min(1.0, (percent + 0.5) / 100.0), QString()};
}

QCoro::Task<bool> confirmDanger(const QWidget* context, QString confirmLabel, QString words, QString title) {
    VeltoConfirmParts parts;
    parts.words = std::move(words);
    parts.icon = QStringLiteral("delete_forever");
    parts.confirmLabel = std::move(confirmLabel);
    parts.destructive = true;
    co_return co_await veltoConfirm(context, std::move(title), std::move(parts));
}

// An empty name means no icon: the copy dialog then leaves its drop-down row without one.
QString iconNameOf(const ContactStore& store) {
    switch (store.icon()) {
    case ContactStoreIcon::smartphone: return QStringLiteral("phone");
    case ContactStoreIcon::cloudDone: return QStringLiteral("cloud_done");
    case ContactStoreIcon::history: return QStringLiteral("history");
    case ContactStoreIcon::none: break;
    }
    return {};
}

// The value of a row is an index, so the answer means something only against this same list in
// this same order.
ShowMenuSheet storeSheet(const QList<ContactStore>& stores, QString title) {
    ShowMenuSheet sheet;
    sheet.title = std::move(title);
    for (qsizetype i = 0; i < stores.size(); ++i)
        sheet.items.push_back(VeltoMenuItem{.icon = iconNameOf(stores[i]), .title = stores[i].title(), .value = int(i)});
    return sheet;
}

QCoro::Task<std::optional<ContactStore>> askStore(const QWidget* context, ContactStore except, ContactStores& stores,
                                                  QString title) {
    // Listing the stores takes time, and the page may be closed before the sheet can open over it.
    QPointer<const QWidget> page(context);
    auto listing = stores.all();
    QList<ContactStore> offered = co_await listing;
    // Taken out before the sheet is built, so rows and `offered` agree: of A, B and C without A,
    // row 0 is B both in the sheet and in the lookup below.
    offered.removeIf([&](const ContactStore& store) { return store == except; });
    if (!page) co_return std::nullopt;
    const std::optional<int> chosen = co_await showVeltoMenuSheet<int>(page, storeSheet(offered, std::move(title)));
    // A dismissed sheet gives no value; the range test keeps any other answer from indexing
    // outside the list.
    if (!chosen || *chosen < 0 || *chosen >= offered.size()) co_return std::nullopt;
    co_return offered[*chosen];
}

namespace {


// No count means the whole store is copied, so the words speak of everyone instead of a number.
QString copyWords(std::optional<int> count, const ContactStore& from) {
    if (!count)
        return QStringLiteral("Everyone kept there is copied into the store you pick. Nothing is taken out of ") +
               from.title() + QStringLiteral(".");
    return CopyResult::count(*count) + QStringLiteral(" copied into the store you pick.");
}

}  // namespace

// `targets` must hold at least one store and `first` must be an index into it, because
// showChosen() looks the store up before the constructor ends. The parameter is moved from, so the
// code below reads targets_.
CopyDialogBody::CopyDialogBody(std::optional<int> count, const ContactStore& from, QList<ContactStore> targets,
                               int first, QWidget* parent)
    : QWidget(parent), targets_(std::move(targets)), chosen_(first) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    QVBoxLayout* column = flushColumn(this);

    column->addWidget(VeltoDialogFrame::words(copyWords(count, from), this));
    column->addSpacing(theme.metrics.spacing.l);

    auto* targetLabel = new QLabel(QStringLiteral("Copy to"), this);
    theme.text.labelMedium.withColour(theme.mutedText()).applyTo(targetLabel);
    targetLabel->setAlignment(Qt::AlignLeft);
    column->addWidget(targetLabel);
    column->addSpacing(theme.metrics.spacing.xs);
    std::vector<DropdownEntry> entries;
    // Each entry carries its index in targets_, which the callback stores in chosen_ and choice()
    // turns back into a store.
    for (qsizetype i = 0; i < targets_.size(); ++i) entries.push_back({targets_[i].title(), int(i)});
    auto* target = new VeltoDropdown(int(chosen_), std::move(entries),
                                     [this](const QVariant& value) {
                                         chosen_ = value.toInt();
                                         showChosen();
                                     },
                                     QStringLiteral("Copy to"), this);
    // Each store's icon beside its title, in the primary colour as the store sheets draw them.
    for (qsizetype i = 0; i < targets_.size(); ++i)
        if (const QString icon = iconNameOf(targets_[i]); !icon.isEmpty())
            target->box()->setItemIcon(int(i), VeltoIcons::icon(icon, 18, s.primary));
    // The width is taken from a minimum of 12 characters and the icon, not from the longest title,
    // so a long store name does not widen the dialog.
    target->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    target->box()->setMinimumContentsLength(12);
    column->addWidget(target);

    auto* note = new QLabel(
        QStringLiteral("Velto Rorid Cloud keeps a new backup: what it had, and these added. Earlier backups stay as they were."),
        this);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    note->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    // showChosen() uses this pointer, so it has to be set before the call at the end of the
    // constructor.
    cloudNote_ = note;
    column->addWidget(note);
    column->addSpacing(theme.metrics.spacing.l);

    column->addLayout(skipKnownRow(theme));
    // Sets the note for the store chosen at the start; the drop-down's callback does it for later
    // choices.
    showChosen();
}

// Whether people with a number the target already has are left out.
QHBoxLayout* CopyDialogBody::skipKnownRow(const Theme& theme) {
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Leave out people already there"), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(label);
    texts->addWidget(label);
    auto* subtitle = new QLabel(QStringLiteral("Anyone with a number it already has."), this);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignLeft);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // The switch starts from skipKnown_ and writes back to it, so choice() is right even when it
    // is never touched.
    auto* skip = new ToggleSwitch(skipKnown_, this);
    skip->setAccessibleName(QStringLiteral("Leave out people already there"));
    connect(skip, &ToggleSwitch::toggled, this, [this](bool on) { skipKnown_ = on; });
    row->addWidget(skip, 0, Qt::AlignVCenter);
    return row;
}

// The note speaks of backups, so it shows only while the chosen target is the cloud.
void CopyDialogBody::showChosen() { cloudNote_->setVisible(targets_[chosen_].isCloud()); }

CopyTargets copyTargetsOf(const QList<ContactStore>& all, const ContactStore& from, const ContactStores& stores,
                          const std::optional<ContactStore>& to) {
    CopyTargets targets;
    for (const ContactStore& store : all)
        if (!(store == from) && stores.canReceive(store)) targets.offered.push_back(store);
    // With phone and cloud offered and the cloud wanted, first is 1. A wanted store that is not
    // offered gives -1 from indexOf, raised to 0, the first one. With nothing offered first is 0
    // too, so callers test for an empty list before using it.
    if (to) targets.first = std::max<qsizetype>(0, targets.offered.indexOf(*to));
    return targets;
}

QCoro::Task<std::optional<CopyChoice>> askCopyTarget(const QWidget* context, std::optional<int> count,
                                                     ContactStore from, ContactStores& stores,
                                                     std::optional<ContactStore> to) {
    QPointer<const QWidget> page(context);
    auto listing = stores.all();
    const CopyTargets targets = copyTargetsOf(co_await listing, from, stores, to);
    if (!page) co_return std::nullopt;
    // Checked here because the dialog's body cannot be built over an empty list.
    if (targets.offered.isEmpty()) {
        NotificationBar::show(page, QStringLiteral("There is no other store to copy them to."));
        co_return std::nullopt;
    }
    auto choosing = showCopyDialog(page, count, from, targets);
    co_return co_await std::move(choosing);
}

QCoro::Task<std::optional<CopyChoice>> showCopyDialog(const QWidget* context, std::optional<int> count,
                                                      ContactStore from, CopyTargets targets) {
    QPointer<const QWidget> page(context);
    // The body goes with the dialog, so Copy reads the choice from it before it closes.
    auto chosen = std::make_shared<std::optional<CopyChoice>>();
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = QStringLiteral("content_copy")};
    parts.title = QStringLiteral("Copy from ") + from.title();
    // The builder holds its own copies, so it does not depend on this function's parameters when
    // the dialog calls it.
    parts.content = [count, from, targets](QWidget* parent) -> QWidget* {
        return new CopyDialogBody(count, from, targets.offered, targets.first, parent);
    };
    // Cancel closes with false and Copy with true.
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                     DialogAction{QStringLiteral("Copy"), DialogButtonKind::filled, [chosen](QWidget* button) {
                                      // The body sits beside the buttons in the dialog's frame.
                                      for (QWidget* up = button; up; up = up->parentWidget())
                                          if (auto* body = up->findChild<CopyDialogBody*>()) {
                                              *chosen = body->choice();
                                              // The search climbs from the button and stops at the
                                              // nearest ancestor that contains a body.
                                              break;
                                          }
                                      Navigator::close(button, true);
                                  }}};
    auto asking = veltoDialog<bool>(page, std::move(parts));
    const std::optional<bool> copy = co_await std::move(asking);
    // Three ways to end without a choice: dismissed, cancelled, or the page closed while the
    // dialog was open.
    if (!copy || !*copy || !page) co_return std::nullopt;
    co_return *chosen;
}

// Runs the question, the copy and the report in turn. `stores` is held by reference across the
// waits and must outlive them; the other arguments the work needs are copied into it.
QCoro::Task<bool> copyWithDialogs(const QWidget* context, ContactStore from, ContactStores& stores,
                                  CopyRequest request) {
    QPointer<const QWidget> page(context);
    std::optional<int> count;
    // Left empty for a whole store, which the dialog words differently from a count.
    if (request.people) count = int(request.people->size());
    auto asking = askCopyTarget(context, count, from, stores, request.to);
    const std::optional<CopyChoice> choice = co_await std::move(asking);
    if (!choice || !page) co_return false;
    const ContactStore to = choice->to;
    try {
        std::function<QCoro::Task<CopyResult>(ContactStores::Progress)> work =
            [&stores, from, people = request.people, skip = choice->skipKnown, to](ContactStores::Progress progress) {
                return stores.copy(from, people, skip, to, std::move(progress));
            };
        auto copying = withProgress<CopyResult>(page, QStringLiteral("Copying to ") + to.title(), std::move(work));
        const CopyResult result = co_await std::move(copying);
        // Only the banner depends on the page: the result is returned even if the page closed
        // during the copy.
        if (page) NotificationBar::show(page, result.describe(to));
        // A copy that ends without an error but adds nobody gives false, which tells the caller
        // there is nothing to read again.
        co_return result.copied > 0;
    } catch (...) {
        // std::current_exception() is valid only inside the handler, so the sentence is made here.
        if (page) NotificationBar::show(page, QStringLiteral("Could not copy them: ") + problemOf(std::current_exception()));
    }
    co_return false;
}

}  // namespace velto
