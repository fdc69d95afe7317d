"""The device contacts screens in the real program: after a vCard file is picked, the Contacts
place lists its contacts and a search narrows them; the menu key on a row opens the phone-number
menu, whose "Copy number" copies; Enter opens the contact page, whose "Colour" opens the colour
sheet, where a swatch colours the contact, and "Palettes" then "New palette" open the palette
editor, where a palette with a second colour is saved as new; the palette list shows it, a click
on another palette's name picks that one, and a palette line pasted from the clipboard is kept.
With contacts in several countries, the card of contacts by area code shows a country's view
from its legend row, and its breakdown opens down to a contact's page."""

import base64
import json
import os
import subprocess
import tempfile
import unittest

from velto_driver import (UiTestCase, _accessibility, click, find_all, log_in_to_home, press,
                          register_member, start_keyring, type, wait_for, wait_for_alert, wait_gone, wait_until)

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

COUNTRIES = """BEGIN:VCARD
VERSION:3.0
FN:Ann Lee
TEL;TYPE=CELL:+1 212 555 0001
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Ida Penn
TEL;TYPE=CELL:+1 215 555 0002
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Cy Lake
TEL;TYPE=CELL:+1 416 555 0003
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Una Kerr
TEL;TYPE=CELL:+44 20 7946 0958
END:VCARD
"""

# The X key symbols of the keyboard's menu key and Return.
MENU_KEY = 0xFF67
RETURN_KEY = 0xFF0D
ESCAPE_KEY = 0xFF1B
BOB = "Bob Young, +1 (555) 010-0002"
# A palette as a post carries it: its line is "BWPAL1 " and the base64 of its compact JSON.
SEA = {"n": "Sea glass", "c": [["Foam", "B2DFDB", "00695C"], ["Kelp", "C5E1A5", "33691E"]]}
SEA_LINE = "BWPAL1 " + base64.urlsafe_b64encode(json.dumps(SEA, separators=(",", ":")).encode()).decode()


def checked(control):
    """Whether a radio button is on."""
    pyatspi = _accessibility()
    return control.getState().contains(pyatspi.STATE_CHECKED)


def put_on_clipboard(text):
    """Holds the text on the display's clipboard (xclip serves it from the background)."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), check=True, timeout=10)


def key(symbol):
    """Presses one key where the keyboard focus is."""
    pyatspi = _accessibility()
    pyatspi.Registry.generateKeyboardEvent(symbol, None, pyatspi.KEY_SYM)


class DeviceContactsTest(UiTestCase):
    time_limit = 240

    def test_list_menu_contact_page_and_colours(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-device-contacts-")
        self.addCleanup(folder.cleanup)
        cards = os.path.join(folder.name, "phone.vcf")
        with open(cards, "w", encoding="utf-8") as out:
            out.write(CARDS)

        start_keyring(self)
        service = self.start_service()
        member, app, window = self.member_at_home(service, "dina")

        press(wait_for(window, "push button", "Contacts"))
        type(wait_for(app.accessible(), "text", "File name:"), cards)
        press(wait_for(app.accessible(), "push button", "Compare these contacts"))
        wait_for(window, "list item", "Ann Lee, +1 (555) 010-0001")
        wait_for(window, "list item", BOB)

        search = wait_for(window, "text", "Search contacts")
        type(search, "lee")
        wait_for(window, "list item", "Cara Lee, +1 (555) 010-0003")
        wait_gone(window, "list item", BOB)
        type(search, "")
        row = wait_for(window, "list item", BOB)

        # A secondary click makes the row the current one and gives the list the keyboard (the
        # bus cannot focus a list); Escape closes the menu it opens.
        click(row, 3)
        wait_for(app.accessible(), "push button", "Copy number")
        key(ESCAPE_KEY)
        wait_gone(app.accessible(), "push button", "Copy number")
        key(MENU_KEY)
        press(wait_for(app.accessible(), "push button", "Copy number"))
        wait_for_alert(window, "Copied +1 (555) 010-0002.")

        click(row, 3)
        wait_for(app.accessible(), "push button", "Copy number")
        key(ESCAPE_KEY)
        wait_gone(app.accessible(), "push button", "Copy number")
        key(RETURN_KEY)
        wait_for(window, "push button", "Open in Contacts")
        press(wait_for(window, "push button", "Colour"))
        swatch = wait_for(app.accessible(), "push button", "Ruby")
        press(swatch)
        wait_gone(app.accessible(), "push button", "Ruby")  # choosing a colour closes the sheet

        press(wait_for(window, "push button", "Colour"))
        press(wait_for(app.accessible(), "push button", "Palettes"))
        press(wait_for(app.accessible(), "push button", "New palette"))
        save = wait_for(app.accessible(), "push button", "Save as new")

        # A palette of two colours, saved as new, is the palette in use in the list.
        type(wait_for(app.accessible(), "text", "Palette name"), "Garden")
        press(wait_for(app.accessible(), "push button", "Add a colour"))
        press(wait_for(app.accessible(), "push button", "Done"))
        wait_until(lambda: len(find_all(app.accessible(), "text", "Colour name")) == 2, "a second colour in the editor")
        press(save)
        wait_for_alert(window, "Garden saved, and in use.")
        garden = wait_for(app.accessible(), "radio button", "Garden")
        wait_until(lambda: checked(garden), "Garden in use")

        # A click on another palette's row (its name and dots are the row) picks it.
        ocean = wait_for(app.accessible(), "radio button", "Ocean")
        click(ocean)
        wait_until(lambda: checked(ocean) and not checked(garden), "Ocean in use")

        # A palette line on the clipboard is kept under its name and put in use.
        put_on_clipboard("Colours for the lake\n" + SEA_LINE)
        press(wait_for(app.accessible(), "push button", "Paste a palette"))
        wait_for_alert(window, "Sea glass is your palette now.")
        sea = wait_for(app.accessible(), "radio button", "Sea glass")
        wait_until(lambda: checked(sea), "Sea glass in use")

    def test_contacts_by_area_code(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-area-codes-")
        self.addCleanup(folder.cleanup)
        cards = os.path.join(folder.name, "phone.vcf")
        with open(cards, "w", encoding="utf-8") as out:
            out.write(COUNTRIES)

        start_keyring(self)
        service = self.start_service()
        member = register_member(service, "ezra")
        app = self.start_app(service)
        window = log_in_to_home(app, member)

        press(wait_for(window, "push button", "Contacts"))
        type(wait_for(app.accessible(), "text", "File name:"), cards)
        press(wait_for(app.accessible(), "push button", "Compare these contacts"))
        press(wait_for(window, "push button", "Contacts by area code"))
        press(wait_for(window, "push button", "United States, 2, 50%"))
        wait_for(window, "label", "United States · 2 contacts")
        press(wait_for(window, "push button", "New York"))
        press(wait_for(window, "push button", "New York City"))
        press(wait_for(window, "push button", "Ann Lee"))
        wait_for(window, "push button", "Open in Contacts")


if __name__ == "__main__":
    unittest.main()
