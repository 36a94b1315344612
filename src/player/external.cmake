# The guide page's external object: names, argument counts and coercion.
if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/GuideExternal_win.cpp)
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/GuideExternal_win_test.cpp)
