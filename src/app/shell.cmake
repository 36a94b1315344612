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

    # pelbo_client(<target> <version> <folder> [RELEASE]): the client built with this version
    # in its version resource, into that folder; RELEASE leaves the development hooks out as
    # PELBO_RELEASE does. The build's own client is the program folder's; the installer
    # scenarios build release clients to upgrade from and to.
    function(pelbo_client target version folder)
        cmake_parse_arguments(PARSE_ARGV 3 client "RELEASE" "" "")
        set(res ${PROJECT_SOURCE_DIR}/src/res)
        string(REPLACE "." "," numbers ${version})
        set(generated ${CMAKE_BINARY_DIR}/generated/${target})
        # The web host of the update texts, as a narrow string in a header: the resource
        # compiler takes UTF-8 only in narrow strings and loses the quotes of a -D value.
        file(CONFIGURE OUTPUT ${generated}/WebHost.rc.h
            CONTENT "#define PELBO_WEB_HOST_NARROW \"${PELBO_WEB_HOST}\"\n#define PELBO_VERSION_NUMBERS ${numbers}\n#define PELBO_VERSION_TEXT \"${version}\"\n")
        # Each client compiles the one resource script with its own header folder.
        add_executable(${target} WIN32 ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/main_win.cpp
            ${res}/Pelbo-Tamrix.rc)
        pelbo_flags(${target})
        add_dependencies(${target} resource_ids)
        set_property(SOURCE ${res}/Pelbo-Tamrix.rc APPEND PROPERTY OBJECT_DEPENDS
            ${generated}/WebHost.rc.h)
        target_include_directories(${target} PRIVATE ${generated})
        target_link_libraries(${target} PRIVATE pelbo_win)
        target_link_options(${target} PRIVATE ${PELBO_STATIC_LINK} -municode)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder}
            OUTPUT_NAME Pelbo-Tamrix)
        if(client_RELEASE)
            # Its own copy of the hooks' file, compiled without them, comes before the library's.
            target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/mainwnd/GuideScripts_win.cpp)
            target_compile_definitions(${target} PRIVATE PELBO_DEVELOPMENT_HOOKS=0)
        endif()
    endfunction()
    set_source_files_properties(${res}/Pelbo-Tamrix.rc PROPERTIES
        OBJECT_DEPENDS "${res}/resource.h;${res}/Pelbo-Tamrix.ico;${res}/ForceUpdate.bmp;${res}/Pelbo-Tamrix.manifest")
    pelbo_client(Pelbo-Tamrix ${PELBO_VERSION} ${PELBO_PROGRAM_DIR})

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
        target_include_directories(release_client PRIVATE ${CMAKE_BINARY_DIR}/generated/Pelbo-Tamrix)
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
    target_include_directories(win_tests PRIVATE ${CMAKE_BINARY_DIR}/generated/Pelbo-Tamrix)
    add_dependencies(win_tests Pelbo-Tamrix)
endif()
pelbo_win_tests(${CMAKE_CURRENT_LIST_DIR}/tests/TamriPlayerApp_win_test.cpp)
