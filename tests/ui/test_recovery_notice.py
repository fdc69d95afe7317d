"""The recovery PIN notice of a new account, as the window driver meets it. The program backs
the new keys up with the default PIN on its own and reads the backup a few seconds later: found
kept, no notice comes. When the service refused that first backup, the read finds none and the
notice asks; keeping the default backs the keys up."""

import unittest

import velto_driver
from velto_driver import (UiTestCase, call_service, log_in, register_member, service_requests, start_keyring,
                          use_default_recovery_pin, wait_for_alert, wait_for_home)

BACKUP = "/api/device/key-backup"


class RecoveryNoticeTest(UiTestCase):
    def setUp(self):
        super().setUp()
        # The driver's waits would answer the notice themselves: here the helper must meet it.
        velto_driver.answer_recovery_notice = False
        self.addCleanup(setattr, velto_driver, "answer_recovery_notice", True)

    def logged_in(self, service, member):
        start_keyring(self)
        window = self.start_app(service).window()
        log_in(window, member)
        wait_for_home(window)
        return window

    def test_a_backup_kept_by_the_time_it_is_read_brings_no_notice(self):
        service = self.start_service()
        anna = register_member(service, "anna")
        window = self.logged_in(service, anna)
        answered = use_default_recovery_pin(window, service, anna)
        reads = [read["status"] for read in service_requests(service, "GET", BACKUP)
                 if read.get("userId") == anna.user_id and read["status"]]
        # A loaded machine may read the backup before its upload is in: then, and only then,
        # the notice comes.
        if answered:
            self.assertTrue(reads and reads[0] != 200, f"the notice came without a read that found no backup: {reads}")
        else:
            self.assertIn(200, reads)

    def test_a_backup_the_service_refused_brings_the_notice_and_the_default_keeps_it(self):
        service = self.start_service()
        anna = register_member(service, "anna")
        call_service(service, "/test/fault", {"method": "PUT", "path": BACKUP, "kind": "status", "status": 500,
                                              "count": 1})
        window = self.logged_in(service, anna)
        self.assertTrue(use_default_recovery_pin(window, service, anna))
        wait_for_alert(window, "Your keys are backed up.")
        writes = [write["status"] for write in service_requests(service, "PUT", BACKUP)]
        self.assertEqual(writes, [500, 200])
        self.assertIsNotNone(call_service(service, BACKUP, token=anna.token))


if __name__ == "__main__":
    unittest.main()
