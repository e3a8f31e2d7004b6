# Warnings and sanitizers live on INTERFACE targets that every target links.
add_library(project_warnings INTERFACE)
if(MSVC)
    message(WARNING "MSVC's long double is a double: numbers read from the files are rounded to 53 bits, "
                    "not 64, and lists can differ in their last digits from other builds. "
                    "Build releases with MinGW-w64.")
    target_compile_options(project_warnings INTERFACE /W4 /utf-8)
    if(M47_WERROR)
        target_compile_options(project_warnings INTERFACE /WX)
    endif()
else()
    target_compile_options(project_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
    if(M47_WERROR)
        target_compile_options(project_warnings INTERFACE -Werror)
    endif()
endif()

add_library(project_options INTERFACE)
if(M47_SANITIZE AND NOT MSVC)
    target_compile_options(project_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# Fuzz builds (clang): every library is instrumented for libFuzzer's coverage; the fuzz targets in
# fuzz/ add the fuzzer's main.
option(M47_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(M47_FUZZ)
    target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                     -fno-omit-frame-pointer)
    target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# The program version, for --version, the window caption and the about box.
configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${PROJECT_BINARY_DIR}/generated/base/Version.h @ONLY)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
