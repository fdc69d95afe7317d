"""Two members in two real program windows on one local test service: Anna presses "Attach file"
in the composer's Actions tray, takes "Any file" in the attach sheet, picks a picture in the computer's file dialog, writes a
caption in the photo dialog and sends it, and Ben's window shows the picture with its caption."""

import os
import tempfile
import unittest

from test_chat_send import png
from velto_driver import (bring_to_front, click, press, pressable, type, UiTestCase, wait_for, wait_for_starting)

ROW = "list item"


class ChatAttachTest(UiTestCase):
    time_limit = 280

    def test_a_picked_picture_with_its_caption_reaches_the_friend(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-attach-")
        self.addCleanup(folder.cleanup)
        picture = os.path.join(folder.name, "harbour.png")
        with open(picture, "wb") as out:
            out.write(png(64, 48, (30, 140, 120)))

        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        bring_to_front(anna_app)
        click(wait_for_starting(anna, ben_member.pin, ROW))
        # The conversation page is up once its message box is.
        wait_for(anna, "text", "Message")
        # "Attach file" sits in the composer's Actions tray; its sheet offers the kinds of file.
        press(wait_for(anna, "push button", "Actions"))
        click(wait_for(anna, "check box", "Attach file"))
        click(pressable(anna, "Any file"))

        # The computer's file dialog: the picture's path in its name field, then its Attach.
        name_field = wait_for(anna_app.accessible(), "text", "File name:")
        type(name_field, picture)
        press(wait_for(anna_app.accessible(), "push button", "Attach"))

        # The photo dialog asks for a caption before the picture waits in the composer.
        wait_for(anna, "label", "Attach this photo?")
        type(wait_for(anna, "text", "Caption"), "The harbour at dusk")
        press(wait_for(anna, "push button", "Attach"))
        press(wait_for(anna, "push button", "Send"))

        # Ben's chat with Anna ends with her picture and its caption.
        wait_for_starting(ben, f"{anna_member.pin}, ", ROW)
        wait_for_starting(ben, f"{anna_member.pin}, The harbour at dusk", ROW)


if __name__ == "__main__":
    unittest.main()
