# The update exchange, downloads with resume, and the hand-over to the updater.
target_sources(pelbo_portable PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Sha256.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PackageSignature.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseVersion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordedPackages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadResume.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateDownload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateInstall.cpp)
# The keys packages must be signed with, built into the client.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/PackageSignature.cpp TARGET_DIRECTORY pelbo_portable
    APPEND PROPERTY
    COMPILE_DEFINITIONS PELBO_UPDATE_KEY="${PELBO_UPDATE_KEY}"
    PELBO_UPDATE_NEXT_KEY="${PELBO_UPDATE_NEXT_KEY}")
# The fakes of the files, shell and window services the update client reaches.
target_sources(pelbo_fakes PRIVATE
    ${PROJECT_SOURCE_DIR}/src/platform/fakes/FakeDownloadFiles.cpp)

set(updater_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/Sha256_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PackageSignature_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateSigning_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DownloadResume_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateFolder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateExchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateDownload_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateInstall_test.cpp)
pelbo_unit_tests(${updater_tests})
pelbo_win_tests(${updater_tests})

if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE
        ${PROJECT_SOURCE_DIR}/src/platform/DownloadFiles_win.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UpdatePrompt_win.cpp)
endif()
pelbo_win_tests(
    ${CMAKE_CURRENT_LIST_DIR}/tests/DownloadFiles_win_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdatePrompt_win_test.cpp)

if(PELBO_WINDOWS)
    # The client in the update scenarios: the check and downloads with the Win32 services,
    # built next to win_tests, where the scenarios start it.
    add_executable(update_client ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateClient_win.cpp)
    pelbo_flags(update_client)
    target_link_libraries(update_client PRIVATE pelbo_win)
    target_link_options(update_client PRIVATE ${PELBO_STATIC_LINK} -municode)
    set_target_properties(update_client PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:win_tests>)
    add_dependencies(win_tests update_client)
    pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/UpdateScenario_win_test.cpp)
endif()
