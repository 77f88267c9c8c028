# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
#   cmake --preset windows      (CMakePresets.json; GoogleTest for MinGW: scripts/test-windows)
# Programs are linked statically, so they run under Wine or on Windows
# without the compiler's DLLs beside them (except the window's, below).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QXR_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model: std::thread and std::mutex exist in it (GoogleTest
# and the standard library's file and time functions rely on them).
find_program(CMAKE_C_COMPILER NAMES ${QXR_MINGW_PREFIX}-gcc-posix ${QXR_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QXR_MINGW_PREFIX}-g++-posix ${QXR_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QXR_MINGW_PREFIX}-windres)

# QXR_WINDOWS_QT: a Qt built for Windows (scripts/windows-qt), searched as a
# second root beside MinGW's own.
set(CMAKE_FIND_ROOT_PATH /usr/${QXR_MINGW_PREFIX} ${QXR_WINDOWS_QT})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QXR_WINDOWS_QT QXR_MINGW_LAUFZEIT_DLLS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The window program links Qt's DLLs, which use the compiler's run-time
# DLLs; it takes the same ones (QXR_MINGW_LAUFZEIT_DLLS=ON, shipped beside it)
# so that one C++ run-time serves both.
if(NOT QXR_MINGW_LAUFZEIT_DLLS)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Test programs run under Wine when CTest starts them on Linux.
find_program(QXR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QXR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QXR_WINE})
endif()
