# The player's event dispatch: command words, open and play states, the mini-mode drag.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PlayerEventDispatch.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/PlayerEventDispatch_test.cpp)
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/PlayerEventDispatch_test.cpp)
