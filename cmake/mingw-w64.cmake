# Cross-builds the whole program for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix), linked to the Qt, libzip and zlib DLLs and the static tinyxml2
# that tools/build-windows-deps.sh builds, and runs what it builds under Wine (tools/wine-run.sh):
#   cmake --preset windows -DM47_WINDOWS_DEPS="$(tools/build-windows-deps.sh | tail -1)" \
#       -DM47_WINDOWS_TINYXML2="$(tools/build-windows-deps.sh --print-tinyxml2)"
# tools/build-windows.sh does all of it and gathers the program with its DLLs for the installer.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT M47_WINDOWS_DEPS AND DEFINED ENV{M47_WINDOWS_DEPS})
    set(M47_WINDOWS_DEPS $ENV{M47_WINDOWS_DEPS})
endif()
# tinyxml2 has a folder of its own, so that it never makes Qt's folder stale.
if(NOT M47_WINDOWS_TINYXML2 AND DEFINED ENV{M47_WINDOWS_TINYXML2})
    set(M47_WINDOWS_TINYXML2 $ENV{M47_WINDOWS_TINYXML2})
endif()
# try_compile projects read this file again: they get the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES M47_WINDOWS_DEPS M47_WINDOWS_TINYXML2)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(NOT M47_WINDOWS_DEPS)
    message(FATAL_ERROR "M47_WINDOWS_DEPS names no folder: run tools/build-windows.sh, or pass "
                        "-DM47_WINDOWS_DEPS=<the folder tools/build-windows-deps.sh prints>.")
endif()
if(NOT M47_WINDOWS_TINYXML2)
    message(FATAL_ERROR "M47_WINDOWS_TINYXML2 names no folder: run tools/build-windows.sh, or pass "
                        "-DM47_WINDOWS_TINYXML2=<the folder tools/build-windows-deps.sh --print-tinyxml2 prints>.")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${M47_WINDOWS_DEPS} ${M47_WINDOWS_TINYXML2})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and test discovery run the programs through Wine, with the DLLs of this build on its path.
get_filename_component(m47_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${m47_source_dir}/tools/wine-run.sh --deps=${M47_WINDOWS_DEPS})

# GoogleTest from Debian's sources (package googletest), built with this compiler.
set(M47_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources built with the project")

# Qt's code generators (moc, rcc, uic) are the host's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Host Qt for the code generators")
execute_process(COMMAND gcc -print-multiarch OUTPUT_VARIABLE m47_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${m47_multiarch}/cmake CACHE PATH "CMake packages of the host Qt")
# pkg-config finds the Windows libzip and tinyxml2, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${M47_WINDOWS_DEPS}/lib/pkgconfig:${M47_WINDOWS_TINYXML2}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
