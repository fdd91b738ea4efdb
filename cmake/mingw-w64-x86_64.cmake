# Cross-builds for 64-bit Windows with Debian's mingw-w64, and runs what it builds under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the default win32 one of GCC 12 has no std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Appended, so that a Qt 6 for Windows given as -DCMAKE_FIND_ROOT_PATH=<its folder> is searched too.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that no libstdc++, libgcc or winpthread DLL has to be found beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# What this build runs, it runs under wine, in a wine prefix inside the build folder.
set(VANTOLI_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The wine prefix that the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-env" "${VANTOLI_WINEPREFIX}" wine)
# The media libraries' DLLs, where a build has them, are found by the programs through wine's PATH
# (drive Z: is the root of the Linux file system), as an installed program finds them beside itself.
if(VANTOLI_WINDOWS_MEDIA_DIR)
    string(REPLACE "/" "\\" media_dlls "Z:${VANTOLI_WINDOWS_MEDIA_DIR}/bin")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/wine-env" "${VANTOLI_WINEPREFIX}" env "WINEPATH=${media_dlls}" wine)
endif()
