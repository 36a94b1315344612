# The page bridge's portable pieces: script texts for the guide page and the guide-origin guard.
target_sources(pelbo_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ScriptText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuideOrigin.cpp)
pelbo_unit_tests(${CMAKE_CURRENT_LIST_DIR}/tests/ScriptText_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/GuideOrigin_test.cpp)
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/ScriptText_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/GuideOrigin_test.cpp)
