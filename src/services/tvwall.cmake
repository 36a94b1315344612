# The TV-wall poller and the programme-data module it loads.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TvWall.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/TvWall_test.cpp)
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/TvWall_test.cpp)
if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProgrammeModule_win.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvWallPoller_win.cpp)
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/ProgrammeModule_win_test.cpp)
