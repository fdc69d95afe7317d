"""An own post's roads in the real program: Anna and Ben are friends; Anna posts from her Feed
tab and Ben opens it from his device; on her post in the feed, the owner menu's Edit changes its
title, the viewers sheet names Ben, Post again from now posts it anew and Delete takes it away,
each checked at the test service."""

import unittest

from velto_driver import (UiTestCase, call_service, press, pressable, start_keyring, texts, type, wait_for,
                          wait_for_alert, wait_for_starting, wait_gone, wait_until)

TITLE, TEXT, NEW_TITLE = "Picnic on the hill", "Blankets and lemonade.", "Picnic by the river"


def own_posts(service, member):
    return call_service(service, "/api/statuses/mine", token=member.token)["statuses"]


class PostsOwnerTest(UiTestCase):
    time_limit = 280

    def open_owner_menu(self, window, entry):
        press(wait_for(window, "push button", "More"))
        press(pressable(window, entry))

    def test_edit_viewers_post_again_and_delete_on_an_own_post(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member, anna_app, anna = self.friends_with_anna_at_home(service)
        press(pressable(anna, "Feed"))
        press(wait_for(anna, "push button", "New post"))
        type(wait_for(anna, "text", "Title"), TITLE)
        type(wait_for(anna, "text", "What is happening?"), TEXT)
        press(wait_for(anna, "push button", "Post"))
        wait_for_starting(anna, "Seen by 0", "push button")
        posted = own_posts(service, anna_member)[0]
        # Ben opens it on his device.
        call_service(service, f"/api/statuses/{posted['id']}/view", {}, token=ben_member.token)

        # Edit: the new title reaches the service, and the sync after it brings Ben's view.
        self.open_owner_menu(anna, "Edit")
        title = wait_for(anna, "text", "Title")
        type(title, NEW_TITLE)
        press(wait_for(anna, "push button", "Save changes"))
        wait_for_alert(anna, "Post changed.")
        self.assertEqual(own_posts(service, anna_member)[0]["title"], NEW_TITLE)

        # The viewers sheet names Ben.
        press(wait_for_starting(anna, "Seen by 1", "push button"))
        wait_until(lambda: any(text.startswith((ben_member.pin, ben_member.handle)) for text in texts(anna)),
                   "Ben's row in the viewers sheet")
        press(pressable(anna, "Dismiss"))

        # Post again from now: the service holds the post made anew.
        self.open_owner_menu(anna, "Post again from now")
        press(wait_for(anna, "push button", "Post again from now"))
        wait_for_alert(anna, "Posted again.")
        again = own_posts(service, anna_member)[0]
        self.assertEqual(again["id"], posted["id"])
        self.assertGreater(again["createdAt"], posted["createdAt"])

        # Delete, once confirmed: the post leaves the service and the feed.
        self.open_owner_menu(anna, "Delete")
        press(wait_for(anna, "push button", "Delete"))
        wait_for_alert(anna, "Post deleted.")
        self.assertEqual(own_posts(service, anna_member), [])
        wait_gone(anna, "push button", "Seen by 1")


if __name__ == "__main__":
    unittest.main()
