"""The Contacts place in the real program: the member opens it, picks a vCard file in the
computer's file dialog, and the list shows its contacts under the panel of Velto One members;
the Storage tab backs them up through the backups page (from the file picked before, the phone
list's source here), which shows the new backup. A second road walks Duplicates, a contact
added to the cloud, the comparison of the last two backups and the list's sort order."""

import unittest

from velto_driver import (UiTestCase, choose_file, log_in_to_home, names_of, press, register_member, start_keyring,
                          type, wait_for, wait_for_alert, wait_for_starting, write_cards)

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

# Ann and Zed share a number; by last name Zed Adams comes first.
SHARING_CARDS = """BEGIN:VCARD
VERSION:3.0
N:Lee;Ann;;;
FN:Ann Lee
TEL;TYPE=CELL:+1 555 010 0001
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Young;Bob;;;
FN:Bob Young
TEL;TYPE=CELL:+1 555 010 0002
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Adams;Zed;;;
FN:Zed Adams
TEL;TYPE=CELL:+1 555 010 0001
END:VCARD
"""


def listed_people(window):
    """The names of the contacts list's rows, in the order the list shows them."""
    return [name.split(",")[0] for name in names_of(window, "list item") if "," in name]


class ContactsPlaceTest(UiTestCase):
    time_limit = 240

    def test_picked_contacts_are_listed_and_backed_up(self):
        cards = write_cards(self, CARDS)

        start_keyring(self)
        service = self.start_service()
        member = register_member(service, "anna")
        app = self.start_app(service)
        window = log_in_to_home(app, member)

        press(wait_for(window, "push button", "Contacts"))
        # No backup yet, so the list asks for a contacts file.
        name_field = wait_for(app.accessible(), "text", "File name:")
        type(name_field, cards)
        press(wait_for(app.accessible(), "push button", "Compare these contacts"))

        wait_for(window, "list item", "Bob Young, +1 (555) 010-0002")
        wait_for(window, "list item", "Cara Lee, +1 (555) 010-0003")
        wait_for(window, "label", "Velto One members")
        wait_for(window, "push button", "Phone contacts")

        press(wait_for(window, "page tab", "Storage"))
        # A row's subtitle is drawn text, which the bus calls a filler.
        wait_for(window, "label", "3 contacts")
        wait_for(window, "label", "0 contacts · no backup yet")
        press(wait_for(window, "push button", "Backups"))
        press(wait_for(window, "push button", "Back up"))
        press(wait_for(window, "push button", "Backup history"))
        wait_for(window, "label", "No backups yet. Backup Now makes the first.")
        press(wait_for(window, "push button", "Back up now"))
        # Backing up reads the phone list again, from the file picked above: no second dialog.
        wait_for(window, "label", "3 contacts · by you · Velto Rorid Cloud now")

    def test_duplicates_a_compared_backup_and_the_sort_order(self):
        cards = write_cards(self, SHARING_CARDS)
        start_keyring(self)
        service = self.start_service()
        member = register_member(service, "anna")
        app = self.start_app(service)
        window = log_in_to_home(app, member)

        press(wait_for(window, "push button", "Contacts"))
        choose_file(app, cards, "Compare these contacts")
        wait_for(window, "list item", "Zed Adams, +1 (555) 010-0001")
        self.assertEqual(listed_people(window), ["Ann Lee", "Bob Young", "Zed Adams"])

        # The two who share a number are listed as a pair, each with its delete button.
        press(wait_for(window, "page tab", "Duplicates"))
        wait_for(window, "push button", "Delete Ann Lee")
        wait_for(window, "push button", "Delete Zed Adams")

        # A first backup, then a contact added to the cloud: a second backup holding one more.
        press(wait_for(window, "page tab", "Storage"))
        press(wait_for(window, "push button", "Backups"))
        press(wait_for(window, "push button", "Back up"))
        press(wait_for(window, "push button", "Backup history"))
        wait_for(window, "label", "No backups yet. Backup Now makes the first.")
        press(wait_for(window, "push button", "Back up now"))
        wait_for(window, "label", "3 contacts · by you · Velto Rorid Cloud now")
        press(wait_for(window, "push button", "Back"))
        press(wait_for(window, "push button", "More of Velto Rorid Cloud"))
        press(wait_for(app.accessible(), "push button", "Add new contact"))
        type(wait_for(app.accessible(), "text", "Name"), "Cleo Hart")
        type(wait_for(app.accessible(), "text", "Phone number"), "+1 555 010 0009")
        press(wait_for(app.accessible(), "push button", "Add"))
        wait_for_alert(window, "Added Cleo Hart to Velto Rorid Cloud.")

        press(wait_for(window, "push button", "Backups"))
        press(wait_for(window, "push button", "Compare the last two backups"))
        # Only the newer backup, the cloud, holds the contact added since.
        press(wait_for(window, "push button", "Only in B: Velto Rorid Cloud (1)"))
        wait_for_starting(window, "Only in A: Backup of ")
        wait_for(window, "label", "Cleo Hart")

        # Back to the list, whose settings sort it by last name.
        press(wait_for(window, "push button", "Back"))
        wait_for(window, "push button", "Compare the last two backups")
        press(wait_for(window, "push button", "Back"))
        press(wait_for(window, "page tab", "Contacts"))
        press(wait_for(window, "push button", "Settings"))
        press(wait_for(window, "push button", "The list"))
        press(wait_for(window, "radio button", "Sort by last name"))
        press(wait_for(window, "push button", "Back"))
        wait_for(window, "list item", "Zed Adams, +1 (555) 010-0001")
        # The phone list now reads the cloud's newest backup, Cleo Hart included.
        self.assertEqual(listed_people(window), ["Zed Adams", "Cleo Hart", "Ann Lee", "Bob Young"])


if __name__ == "__main__":
    unittest.main()
