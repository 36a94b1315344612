# Reminders of reserved programmes: when each falls due, the balloon and the play request.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ReminderSchedule.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/ReminderSchedule_test.cpp)
