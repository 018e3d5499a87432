# The test cases that start threads, by test executable and gtest filter; the
# ThreadSanitizer build runs these (cmake/NelumoThreadTests.cmake). A new test that starts a
# thread, or drives code that does, joins here.

# The poll thread against list editing and the failure box; the event log written from two
# threads, while its failure box is open, and by its writer thread.
nelumo_add_thread_test(monitoring_tests
    "PollTest.*:EventLogTest.TheLockIsFree*:EventLogTest.TwoThreads*:EventLogTest.InTheBackground*")
# The window thread's hand-off to a waiting worker, and its cancellation.
nelumo_add_thread_test(platform_tests "QtUiThread.*")
# Every main window starts the poll thread, the membership keeper and the event log's writer,
# and stops them on the way out, whichever way that is.
nelumo_add_thread_test(app_tests "MainWindow.*:MonitorWindow.*")
