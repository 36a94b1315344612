# The install report and the system report.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/UsageReports.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/UsageReports_test.cpp)
if(PELBO_WINDOWS)
    # The analytics endpoint: the demo web host unless a release build passes its own.
    set(PELBO_ANALYTICS_ADDRESS "${PELBO_WEB_HOST}" CACHE STRING
        "Analytics endpoint of the install report (http://host[:port])")
    target_sources(pelbo_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/UsageReports_win.cpp)
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/UsageReports_win.cpp
        TARGET_DIRECTORY pelbo_win PROPERTIES
        COMPILE_DEFINITIONS "PELBO_ANALYTICS_ADDRESS=L\"${PELBO_ANALYTICS_ADDRESS}\"")
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/UsageReports_win_test.cpp)
