# The local error page goes into the program folder's Resource\Info, its retry link
# pointing at the guide of the web host the client is built for.
if(PELBO_WINDOWS)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/Info/err404.html
                   ${PELBO_PROGRAM_DIR}/Resource/Info/err404.html @ONLY)
endif()
