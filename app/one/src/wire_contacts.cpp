// The contacts model's slot: a vCard file is picked through the platform's open dialog.
#include "device/src/vcard_contacts_repository.h"
#include "media/src/ui/open_file_dialog.h"
#include "one/src/service_wiring.h"

namespace velto {

SubsystemWiring contactsWiring() {
    using wiring::set;
    return {QStringLiteral("contacts model"),
            {
                set(VELTO_SLOT(VCardContactsRepository::hooks.openFile), OpenFileDialog::Chooser(OpenFileDialog::chooseOne)),
            }};
}

}  // namespace velto
