# The HTTP client of the update service and the usage reports.
target_sources(pelbo_portable PRIVATE HttpClient.cpp)

set(http_contract ${PROJECT_SOURCE_DIR}/src/platform/tests/HttpTransportContract.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/tests/HttpTransportFake_test.cpp)
pelbo_unit_tests(tests/HttpClient_test.cpp ${http_contract})
pelbo_win_tests(tests/HttpClient_test.cpp ${http_contract})

if(PELBO_WINDOWS)
    # Windows tests run the WinINet transport against the demo update service, which they
    # start with the build machine's Python; pelbo_demo_update_service(<target>) gives a
    # test program the helper that does it.
    find_program(PELBO_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_program(PELBO_PYTHON3 NAMES python3 NO_CMAKE_FIND_ROOT_PATH)
    # The demo key pair scripts/setup.sh made beside the build trees: the service signs
    # with it, and the development build trusts its public key.
    get_filename_component(demo_signing ${CMAKE_BINARY_DIR}/../signing ABSOLUTE)
    set(PELBO_DEMO_SIGNING_DIR ${demo_signing} CACHE PATH "Folder of the demo signing key pair")
    function(pelbo_demo_update_service target)
        set(helper ${PROJECT_SOURCE_DIR}/tests/services/DemoUpdateService_win.cpp)
        target_sources(${target} PRIVATE ${helper})
        set_source_files_properties(${helper} TARGET_DIRECTORY ${target} PROPERTIES
            COMPILE_DEFINITIONS "PELBO_PYTHON3=\"${PELBO_PYTHON3}\";PELBO_UPDATE_SERVICE_SCRIPT=\"${PROJECT_SOURCE_DIR}/tests/services/update_service.py\";PELBO_PACKAGES_DIR=\"${CMAKE_BINARY_DIR}/packages\";PELBO_SIGNING_DIR=\"${PELBO_DEMO_SIGNING_DIR}\"")
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    endfunction()
    pelbo_win_tests(tests/HttpClient_win_test.cpp)
    pelbo_demo_update_service(win_tests)
endif()

if(PELBO_WINDOWS)
    # The downloader's bench driver (scripts/bench-download.sh), beside the program folder.
    add_executable(download_bench ${PROJECT_SOURCE_DIR}/tests/services/DownloadBench_win.cpp)
    pelbo_flags(download_bench)
    target_link_libraries(download_bench PRIVATE pelbo_win)
    target_link_options(download_bench PRIVATE ${PELBO_STATIC_LINK} -municode)
    set_target_properties(download_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
