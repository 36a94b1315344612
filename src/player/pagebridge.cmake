# The guide page bridge: play requests and their queue, status and colour scripts, guide
# commands and addresses, cookies and reservations.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/GuidePageBridge.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/GuidePageBridge_test.cpp)
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/GuidePageBridge_test.cpp)
