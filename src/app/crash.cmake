# Crash guard: the texts that describe a crash, crash records and the process-wide guard.
target_sources(pelbo_portable PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CrashText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashRecord.cpp)
pelbo_unit_tests(
    ${CMAKE_CURRENT_LIST_DIR}/tests/CrashText_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CrashRecord_test.cpp)

if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/CrashRecord_win.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CrashGuard_win.cpp)

    # The program the guard tests crash on purpose. A GUI program like the client, so
    # that the run-time would tell its user in a message box if the guard failed; it is
    # built next to win_tests.exe, where the tests look for it.
    add_executable(crash_child WIN32 ${CMAKE_CURRENT_LIST_DIR}/tests/CrashChild_win.cpp)
    pelbo_flags(crash_child)
    target_link_libraries(crash_child PRIVATE pelbo_win)
    target_link_options(crash_child PRIVATE ${PELBO_STATIC_LINK} -municode)
    set_target_properties(crash_child PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:win_tests>)
    add_dependencies(win_tests crash_child)
    pelbo_win_tests(
        ${CMAKE_CURRENT_LIST_DIR}/tests/CrashGuard_win_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/CrashRecord_win_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/CrashTestFolder_win.cpp)
endif()
