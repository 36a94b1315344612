# The player's control site and the window's hold on the player.
if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PropertySite_win.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayerHost_win.cpp)
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/PlayerSite_win_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerHosting_win_test.cpp)
