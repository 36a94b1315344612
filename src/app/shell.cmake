# Start-up, single instance, command line and companion modules.
target_sources(pelbo_portable PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CompanionModules.cpp)
pelbo_unit_tests(
    ${CMAKE_CURRENT_LIST_DIR}/tests/CompanionModules_test.cpp)

if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/TamriPlayerApp_win.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ModuleRegistrar_win.cpp)

    set(res ${PROJECT_SOURCE_DIR}/src/res)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/resource-ids.stamp
        COMMAND ${CMAKE_COMMAND} -DHEADER=${res}/resource.h
                -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/resource-ids.stamp
                -P ${res}/CheckResourceIds.cmake
        DEPENDS ${res}/resource.h ${res}/CheckResourceIds.cmake
        COMMENT "Checking resource ids")
    add_custom_target(resource_ids DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/resource-ids.stamp)

    add_executable(Pelbo-Tamrix WIN32
        ${CMAKE_CURRENT_LIST_DIR}/main_win.cpp
        ${res}/Pelbo-Tamrix.rc)
    pelbo_flags(Pelbo-Tamrix)
    add_dependencies(Pelbo-Tamrix resource_ids)
    # The web host of the update texts, as a narrow string in a header: the resource
    # compiler takes UTF-8 only in narrow strings and loses the quotes of a -D value.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/WebHost.rc.h
        CONTENT "#define PELBO_WEB_HOST_NARROW \"${PELBO_WEB_HOST}\"\n")
    set_source_files_properties(${res}/Pelbo-Tamrix.rc PROPERTIES
        OBJECT_DEPENDS "${res}/resource.h;${res}/Pelbo-Tamrix.ico;${res}/ForceUpdate.bmp;${res}/Pelbo-Tamrix.manifest;${CMAKE_BINARY_DIR}/generated/WebHost.rc.h")
    target_include_directories(Pelbo-Tamrix PRIVATE ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(Pelbo-Tamrix PRIVATE pelbo_win)
    target_link_options(Pelbo-Tamrix PRIVATE ${PELBO_STATIC_LINK} -municode)
    set_target_properties(Pelbo-Tamrix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PELBO_PROGRAM_DIR})

    # The release client beside the development one, in a program folder of its own
    # (release-check/): the development hooks are left out of it as PELBO_RELEASE leaves
    # them out, so the tests can check that it holds none. It is never shipped from here.
    if(NOT PELBO_RELEASE)
        set(release_check ${CMAKE_BINARY_DIR}/release-check)
        add_executable(release_client WIN32
            ${CMAKE_CURRENT_LIST_DIR}/main_win.cpp
            ${PROJECT_SOURCE_DIR}/src/mainwnd/GuideScripts_win.cpp
            ${res}/Pelbo-Tamrix.rc)
        pelbo_flags(release_client)
        # Its own copy of the hooks' file, compiled without them, comes before the library's.
        target_compile_definitions(release_client PRIVATE PELBO_DEVELOPMENT_HOOKS=0)
        add_dependencies(release_client resource_ids program_folder)
        target_include_directories(release_client PRIVATE ${CMAKE_BINARY_DIR}/generated)
        target_link_libraries(release_client PRIVATE pelbo_win)
        target_link_options(release_client PRIVATE ${PELBO_STATIC_LINK} -municode)
        set_target_properties(release_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${release_check}/bin)
        add_custom_command(TARGET release_client POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_directory ${PELBO_PROGRAM_DIR} ${release_check}/Pelbo-Tamrix
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:release_client>
                    ${release_check}/Pelbo-Tamrix/Pelbo-Tamrix.exe
            VERBATIM)
        find_package(Python3 REQUIRED COMPONENTS Interpreter)
        add_test(NAME Release.ClientHoldsNoHooks
            COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-hooks.py
                    --development $<TARGET_FILE:Pelbo-Tamrix>
                    --release ${release_check}/Pelbo-Tamrix/Pelbo-Tamrix.exe)
        set_tests_properties(Release.ClientHoldsNoHooks PROPERTIES LABELS win)
    endif()

    # The Windows tests use the program's resources (dialog templates, strings, version).
    target_sources(win_tests PRIVATE ${res}/Pelbo-Tamrix.rc)
    target_include_directories(win_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)
    add_dependencies(win_tests Pelbo-Tamrix)
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/TamriPlayerApp_win_test.cpp)
