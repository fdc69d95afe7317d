"""The Contacts place in the real program: the member opens it, picks a vCard file in the
computer's file dialog, and the list shows its contacts under the panel of Velto One members;
the Storage tab backs them up through the backups page (from the file picked before, the phone
list's source here), which shows the new backup."""

import os
import tempfile
import unittest

from velto_driver import UiTestCase, log_in_to_home, press, register_member, start_keyring, type, wait_for

CARDS = """BEGIN:VCARD
VERSION:3.0
FN:Ann Lee
TEL;TYPE=CELL:+1 555 010 0001
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Bob Young
TEL;TYPE=CELL:+1 555 010 0002
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Cara Lee
TEL;TYPE=CELL:+1 555 010 0003
END:VCARD
"""


class ContactsPlaceTest(UiTestCase):
    time_limit = 240

    def test_picked_contacts_are_listed_and_backed_up(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-contacts-")
        self.addCleanup(folder.cleanup)
        cards = os.path.join(folder.name, "phone.vcf")
        with open(cards, "w", encoding="utf-8") as out:
            out.write(CARDS)

        start_keyring(self)
        service = self.start_service()
        member = register_member(service, "anna")
        app = self.start_app(service)
        window = log_in_to_home(app, member)

        press(wait_for(window, "push button", "Contacts", timeout=20))
        # No backup yet, so the list asks for a contacts file.
        name_field = wait_for(app.accessible(), "text", "File name:", timeout=20)
        type(name_field, cards)
        press(wait_for(app.accessible(), "push button", "Compare these contacts"))

        wait_for(window, "list item", "Bob Young, +1 (555) 010-0002", timeout=20)
        wait_for(window, "list item", "Cara Lee, +1 (555) 010-0003")
        wait_for(window, "label", "Velto One members")
        wait_for(window, "push button", "Phone contacts")

        press(wait_for(window, "page tab", "Storage"))
        # A row's subtitle is drawn text, which the bus calls a filler.
        wait_for(window, "label", "3 contacts", timeout=20)
        wait_for(window, "label", "0 contacts · no backup yet", timeout=20)
        press(wait_for(window, "push button", "Backups"))
        press(wait_for(window, "push button", "Back up", timeout=20))
        press(wait_for(window, "push button", "Backup history"))
        wait_for(window, "label", "No backups yet. Backup Now makes the first.", timeout=20)
        press(wait_for(window, "push button", "Back up now"))
        # Backing up reads the phone list again, from the file picked above: no second dialog.
        wait_for(window, "label", "3 contacts · by you · Velto Rorid Cloud now", timeout=30)


if __name__ == "__main__":
    unittest.main()
