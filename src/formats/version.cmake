# Version information of the program's files.
target_sources(pelbo_portable PRIVATE FileVersionReader.cpp PeResources.cpp VersionBlock.cpp)
if(PELBO_WINDOWS)
    target_sources(pelbo_win PRIVATE FileVersionReader_win.cpp)
endif()

pelbo_unit_tests(tests/FileVersionReader_test.cpp tests/TestPeImage.cpp)
pelbo_win_tests(tests/FileVersionReader_test.cpp tests/TestPeImage.cpp
    tests/FileVersionReader_win_test.cpp)

if(PELBO_WINDOWS)
    # A program with a version resource of known content, built next to win_tests.exe,
    # where the tests look for it (win_tests.exe carries the client's own resource).
    add_executable(version_fixture tests/VersionFixture_win.cpp tests/VersionFixture.rc)
    pelbo_flags(version_fixture)
    target_link_options(version_fixture PRIVATE ${PELBO_STATIC_LINK})
    set_target_properties(version_fixture PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:win_tests>)
    add_dependencies(win_tests version_fixture)
endif()
