# The guide page's navigation: error page, finished documents, item clicks.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PageNavigation.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/PageNavigation_test.cpp)
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/GuardedGuideCalls.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/GuardedGuideCalls_test.cpp)
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ShownDocuments.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/ShownDocuments_test.cpp)
