"""The moderation console in the real program window: Ann reports a post of Ben's from a headless
device of her own; the moderator opens Settings, then "Moderation", opens the report, presses
"Take down", answers the question, and the service records the take-down."""

import unittest

from velto_driver import (UiTestCase, call_service, choose_in_profile_menu, click, find_all, log_in_to_home, press,
                          register_member, start_keyring, type, wait_for, wait_for_alert, wait_for_starting, wait_until)


class ModerationTest(UiTestCase):
    time_limit = 240

    def test_a_moderator_takes_down_a_reported_post(self):
        start_keyring(self)
        service = self.start_service()
        moderator = register_member(service, "mod")
        ben = register_member(service, "ben")
        call_service(service, "/test/moderation/moderator", {"userId": moderator.user_id, "isModerator": True})

        ann = self.start_client_driver(service)
        ann.start()
        ann.sign_up("ann")
        ann.run("report_post", {"userId": ben.user_id, "statusId": "501", "reason": "spam",
                                "content": "Cheap watches"}, wanted="reported")

        app = self.start_app(service)
        # A program that ended on its own leaves the end of its log for the failure.
        self.addCleanup(lambda: print(app.log()[-3000:]) if app.process.poll() is not None else None)
        window = log_in_to_home(app, moderator)
        choose_in_profile_menu(window, "Velto One Settings")
        wait_for(window, "label", "Settings")
        press(wait_for(window, "push button", "Moderation"))

        tile = wait_for_starting(window, f"Velto #{ben.user_id}  Post · Spam or scams")
        click(tile)
        press(wait_for(window, "push button", "Take down"))
        type(wait_for(window, "text", "Why (they are told)"), "Selling fakes")
        # The question's button comes after the page's in reading order.
        wait_until(lambda: len(find_all(window, "push button", "Take down")) >= 2, "the question's Take down")
        press(find_all(window, "push button", "Take down")[-1])
        wait_for_alert(window, "Taken down.")

        taken = call_service(service, "/test/moderation/actions").get("takedowns", [])
        self.assertEqual(taken, [{"subject": "status:501", "reason": "Selling fakes", "reportId": 1}])


if __name__ == "__main__":
    unittest.main()
