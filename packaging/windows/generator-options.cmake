# Read by cpack once for each generator: the installer is named as one, the ZIP keeps the plain name.
if(CPACK_GENERATOR STREQUAL "NSIS")
    string(APPEND CPACK_PACKAGE_FILE_NAME -setup)
endif()
