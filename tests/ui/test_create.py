"""The create studio's road in the real program: Anna opens the Create tab, starts a text
screen, writes its words, presses Next and "Send to…", keeps her Feed ticked and adds her friend
Ben, and sends it. The service holds her Feed post of one made picture, Ben's device gets a chat
from her, and back on the tab her draft says "Posted"; her other device lists it in her account
and brings it in."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, call_service, click, go_back, log_in_to_home, make_friends, press, pressable, register_member,
                          start_keyring, type, wait_for, wait_for_alert, wait_for_starting, wait_until)

WORDS = "Sunny at the lake"


class CreateTest(UiTestCase):
    time_limit = 280

    def test_a_text_screen_goes_to_the_feed_and_to_a_friend(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = (register_member(service, name) for name in ("anna", "ben"))
        make_friends(service, anna_member, ben_member)
        ben = self.start_client_driver(service)
        ben.start()
        ben.sign_in(ben_member.number, ben_member.handle, ben_member.password)
        ben.chat_start()

        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        press(pressable(anna, "Create"))
        press(wait_for(anna, "push button", "Text screen"))
        type(wait_for(anna, "text", "Words"), WORDS)
        press(wait_for(anna, "push button", "OK"))
        press(wait_for(anna, "push button", "Next"))
        press(wait_for(anna, "push button", "Send to…", timeout=60))
        click(wait_for_starting(anna, ben_member.pin, "list item"))
        press(wait_for(anna, "push button", "Send (2)"))
        wait_for_alert(anna, "Posted to your Feed.", timeout=60)

        # The post in the service: Anna's, with the one made picture.
        posts = call_service(service, "/api/statuses/mine", token=anna_member.token)["statuses"]
        self.assertEqual(len(posts), 1)
        self.assertEqual([item["mime"] for item in posts[0]["items"]], ["image/png"])
        wait_until(lambda: any(chat["key"] == f"u{anna_member.user_id}" and chat["lines"] > 0
                               for chat in ben.run("chat_list", {}, "chat_list")["conversations"]),
                   "Anna's post reaching Ben as a chat", timeout=60)

        # Back on the tab, the draft says it was posted.
        go_back(anna)
        tile = wait_for(anna, "push button", "Draft 1")
        self.assertTrue(tile.description.startswith("Posted"), tile.description)

        # Her other device finds the draft in her account and brings it in, posted.
        other = self.start_client_driver(service)
        other.start()
        other.sign_in(anna_member.number, anna_member.handle, anna_member.password)
        remote = other.run("create_remote", {}, "create_remote")["remote"]
        self.assertEqual([draft["name"] for draft in remote], ["Draft 1"])
        brought = other.run("create_download", {"server": remote[0]["server"]}, "create_downloaded")
        self.assertEqual((brought["name"], brought["posted"], brought["clips"]), ("Draft 1", True, 1))


if __name__ == "__main__":
    unittest.main()
