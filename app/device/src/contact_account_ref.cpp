/*
 * Turns the account type a phone reports into a service name people recognise, and builds the text
 * shown for the place where a contact is saved. The lowercased type is looked up among exact types
 * first, then searched for telltale parts in a fixed order; a type that nothing matches is shown
 * as it came. The longer description starts from that service name and adds the account's own name
 * when it says more.
 */
#include "device/src/contact_account_ref.h"

#include <QHash>
#include <initializer_list>
#include <utility>

namespace velto {

namespace {

const QString thisDevice = QStringLiteral("This device");

// Account types that phones and messengers report, exactly as they report them (lower case).
const QHash<QString, QString>& knownTypes() {
    // Lookups use the lowercased type, so a key with a capital would never match. Entries here win
    // over the rules: "com.whatsapp.w4b" gives "WhatsApp Business", where the rules alone would
    // say "WhatsApp".
    static const QHash<QString, QString> types = {
        {"org.thoughtcrime.securesms", "Signal"},
        {"com.whatsapp", "WhatsApp"},
        {"com.whatsapp.w4b", "WhatsApp Business"},
        {"org.telegram.messenger", "Telegram"},
        {"com.viber.voip", "Viber"},
        {"com.facebook.auth.login", "Facebook"},
        {"com.facebook.messenger", "Messenger"},
        {"com.skype.contacts.sync", "Skype"},
        {"com.skype.raider", "Skype"},
        {"com.linkedin.android", "LinkedIn"},
        {"com.microsoft.office.outlook.user_account", "Outlook"},
        {"com.samsung.android.coreapps", "Samsung"},
        {"com.motorola.blur.service.bsutils.motorola", "Motorola"},
        {"com.android.huawei.phone", thisDevice},
        {"com.htc.android.pcsc", thisDevice},
        {"com.sonyericsson.localcontacts", thisDevice},
        {"com.lge.sync", thisDevice},
        {"com.zte.account", thisDevice},
        {"com.oppo.contacts.device", thisDevice},
        {"com.coloros.contacts", thisDevice},
        {"com.xiaomi", "Mi account"},
        {"com.google.android.gm.exchange", "Exchange"},
        {"com.android.exchange", "Exchange"},
        {"org.quillmarsh.cloud", "Velto Rorid Cloud"},
    };
    return types;
}

// The list only refers to its strings; they stay valid because the rules are initialised in place
// at namespace scope.
struct Rule {
    std::initializer_list<const char*> parts;
    const char* service;
};

// Tried in order on types that are not known exactly; the first whose part the type holds decides.
const Rule rules[] = {
    {{"exchange", "com.microsoft", "outlook"}, "Exchange"},
    {{"sim"}, "SIM card"},
    {{"local", "vnd.sec.contact.phone", ".phone"}, "This device"},
    {{"whatsapp"}, "WhatsApp"},
    {{"telegram"}, "Telegram"},
    {{"viber"}, "Viber"},
    {{"signal"}, "Signal"},
    {{"skype"}, "Skype"},
    {{"facebook"}, "Facebook"},
    {{"linkedin"}, "LinkedIn"},
    {{"samsung", "com.osp.app.signin"}, "Samsung account"},
    {{"xiaomi"}, "Mi account"},
    {{"huawei"}, "Huawei ID"},
    {{"icloud", "apple"}, "iCloud"},
};

}  // namespace

QString ContactAccountRef::service() const {
    const QString lower = type.toLower();
    if (lower.isEmpty()) return thisDevice;
    if (auto known = knownTypes().constFind(lower); known != knownTypes().constEnd()) return *known;
    if (lower == QLatin1String("com.google")) return QStringLiteral("Google Contacts");
    // Order matters when a type holds parts of two rules: "com.whatsapp.local" gives "This
    // device", since "local" is tried before "whatsapp".
    for (const Rule& rule : rules)
        for (const char* part : rule.parts)
            if (lower.contains(QLatin1String(part))) return QString::fromLatin1(rule.service);
    return type;
}

QString ContactAccountRef::describe() const {
    const QString shown = service();
    const QString trimmed = name.trimmed();
    const QString lower = trimmed.toLower();
    // A name that only repeats the type or the service, in whatever case, is left out: "whatsapp"
    // under "com.whatsapp" gives "WhatsApp", while " Ada " gives "WhatsApp · Ada".
    if (!trimmed.isEmpty() && lower != type.toLower() && lower != shown.toLower())
        return shown + QStringLiteral(" · ") + trimmed;
    return shown;
}

// Hashes the same two fields that equality compares, untrimmed and with their case, so equal
// places share a hash.
size_t qHash(const ContactAccountRef& place, size_t seed) { return qHashMulti(seed, place.name, place.type); }

}  // namespace velto
