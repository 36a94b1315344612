# The play request message: reading its record without trusting the pointer.
if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PlayRequestRecord_win.cpp)
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/PlayRequestRecord_win_test.cpp)
