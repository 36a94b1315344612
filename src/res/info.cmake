# The local error page goes into the program folder's Resource\Info.
if(PELBO_WINDOWS)
    set(info_source ${CMAKE_CURRENT_LIST_DIR}/Info)
    file(GLOB info_files CONFIGURE_DEPENDS ${info_source}/*)
    set(info_stamp ${CMAKE_CURRENT_BINARY_DIR}/info-files.stamp)
    add_custom_command(OUTPUT ${info_stamp}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${info_source}
                ${PELBO_PROGRAM_DIR}/Resource/Info
        COMMAND ${CMAKE_COMMAND} -E touch ${info_stamp}
        DEPENDS ${info_files}
        COMMENT "Copying the local pages into the program folder")
    add_custom_target(info_files DEPENDS ${info_stamp})
    add_dependencies(win_tests info_files)
    # The program folder's target is made once every source folder is in; join it then.
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
        CALL add_dependencies program_folder info_files)
endif()
