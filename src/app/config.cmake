# The configuration store: registry values, INI files, cookies and reservation lists.
target_sources(pelbo_portable PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConfigStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReservationList.cpp)
pelbo_unit_tests(
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigStore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ReservationList_test.cpp)
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/ConfigStore_win_test.cpp)
