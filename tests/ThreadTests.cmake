# The test cases that start threads, by test executable and gtest filter; the
# ThreadSanitizer build runs these (cmake/NelumoThreadTests.cmake). A new test that starts a
# thread, or drives code that does, joins here.

# The poll thread against list editing and the failure box; the event log written from two
# threads, while its failure box is open, and by its writer thread.
nelumo_add_thread_test(monitoring_tests
    "PollTest.*:EventLogTest.AFailureWaits*:EventLogTest.TwoThreads*:EventLogTest.InTheBackground*")
# The IGMP membership keeper's thread, told of new settings.
nelumo_add_thread_test(config_tests "MembershipKeeper.*")
# Notices posted from other threads, shown on the window's.
nelumo_add_thread_test(platform_tests "NoticePresenter.*")
# The firmware transfer on its own thread: its timers, its socket and the hand-over of its news.
nelumo_add_thread_test(firmware_tests "ThreadTimers.*:TransferThread.*")
# The Firmware Upgrade window starting, cancelling and closing a transfer on loopback.
nelumo_add_thread_test(firmware_window_tests "FirmwareWindowTest.*")
# Every main window starts the poll thread, the membership keeper and the event log's writer,
# and stops them on the way out, whichever way that is.
nelumo_add_thread_test(app_tests "MainWindow.*:MonitorWindow.*")
# Scrapes on the metrics server's threads while the list changes; the password prompt read on
# a thread of its own while the test types at the terminal.
nelumo_add_thread_test(exporter_tests "ServeMetrics.*")
nelumo_add_thread_test(cli_tests "PasswordTerminal.*")
# nelumo-cli's loop takes steps posted from other threads (the poll thread's notices, the
# firmware transfer's news); a signal sent from a thread while the password prompt waits.
nelumo_add_thread_test(cli_tool_tests "EventLoop.StepsPosted*:CliNotices.*:Interrupt.*")
# The watcher run in the test's process: its poll thread sends through the fake segment while
# the loop reads it, and the test scrapes and signals it from a thread of its own. A roll-out:
# transfers on threads of their own side by side, their news handed to the loop.
nelumo_add_thread_test(cli_in_process_tests
    "CommandsInProcess.TheWatcher*:CommandsInProcess.AFirmwareRollOut")
