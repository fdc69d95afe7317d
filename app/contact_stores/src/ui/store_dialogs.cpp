#include "contact_stores/src/ui/store_dialogs.h"

#include "api_client/src/api_exception.h"
#include "contacts_write/src/contacts_writer.h"
#include "device/src/contacts_unavailable.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_menu_sheet.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace velto {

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
    if (total <= 0) return std::nullopt;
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

QString iconNameOf(const ContactStore& store) {
    switch (store.icon()) {
    case ContactStoreIcon::smartphone: return QStringLiteral("smartphone");
    case ContactStoreIcon::cloudDone: return QStringLiteral("cloud_done");
    case ContactStoreIcon::history: return QStringLiteral("history");
    case ContactStoreIcon::none: break;
    }
    return {};
}

ShowMenuSheet storeSheet(const QList<ContactStore>& stores, QString title) {
    ShowMenuSheet sheet;
    sheet.title = std::move(title);
    for (qsizetype i = 0; i < stores.size(); ++i)
        sheet.items.push_back(VeltoMenuItem{.icon = iconNameOf(stores[i]), .title = stores[i].title(), .value = int(i)});
    return sheet;
}

QCoro::Task<std::optional<ContactStore>> askStore(const QWidget* context, ContactStore except, ContactStores& stores,
                                                  QString title) {
    QPointer<const QWidget> page(context);
    auto listing = stores.all();
    QList<ContactStore> offered = co_await listing;
    offered.removeIf([&](const ContactStore& store) { return store == except; });
    if (!page) co_return std::nullopt;
    const std::optional<int> chosen = co_await showVeltoMenuSheet<int>(page, storeSheet(offered, std::move(title)));
    if (!chosen || *chosen < 0 || *chosen >= offered.size()) co_return std::nullopt;
    co_return offered[*chosen];
}

}  // namespace velto
