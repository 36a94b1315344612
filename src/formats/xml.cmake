# The XML reader: service replies and theme files.
target_sources(pelbo_portable PRIVATE XmlReader.cpp)

pelbo_unit_tests(tests/XmlReader_test.cpp)
pelbo_win_tests(tests/XmlReader_test.cpp tests/XmlReader_win_test.cpp)

if(PELBO_WINDOWS)
    # A module whose only content is an HTML-type resource, for "res://" documents.
    add_library(xml_fixture SHARED tests/XmlFixture_win.cpp tests/XmlFixture.rc)
    pelbo_flags(xml_fixture)
    target_link_options(xml_fixture PRIVATE ${PELBO_STATIC_LINK})
    set_target_properties(xml_fixture PROPERTIES PREFIX ""
        RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:win_tests>)
    add_dependencies(win_tests xml_fixture)
endif()
