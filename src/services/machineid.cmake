# The machine identifier: drive identity and processor signature.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MachineId.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/MachineId_test.cpp)
if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MachineId_win.cpp)
endif()
