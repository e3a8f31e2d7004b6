# Holds every #include of the project's folders to the arrows their README.md allows.
#
#   cmake -DROOT=<tree> -P CheckIncludes.cmake
#
# A folder takes part when its README.md has a line "May use: `a`, `b`" (folders in backquotes; the
# word Qt on that line allows Qt's headers). Its files may include their own folder and the folders
# named there, each include naming its folder ("core/CoordFormat.h"); anything else is reported
# with the file and the include, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<tree> -P CheckIncludes.cmake")
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB readmes RELATIVE ${ROOT} ${ROOT}/*/README.md)
set(faults 0)
set(checked 0)
foreach(readme IN LISTS readmes)
    get_filename_component(folder ${readme} DIRECTORY)
    file(STRINGS ${ROOT}/${readme} rule REGEX "^May use:")
    if(NOT rule)
        continue()
    endif()
    string(REGEX MATCHALL "`[A-Za-z0-9_]+`" allowed "${rule}")
    string(REPLACE "`" "" allowed "${allowed}")
    list(APPEND allowed ${folder})
    set(qt_allowed FALSE)
    if(rule MATCHES "[ ,]Qt([ ,.;]|$)")
        set(qt_allowed TRUE)
    endif()

    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.in)
    # Fixtures are data, not the folder's code.
    list(FILTER sources EXCLUDE REGEX "^[^/]+/data/")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            set(fault "")
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                set(name ${CMAKE_MATCH_1})
                if(name MATCHES "\\.moc$")
                    # moc's output for this very file
                elseif(name MATCHES "^([^/]+)/")
                    set(used ${CMAKE_MATCH_1})
                    if(NOT used IN_LIST allowed)
                        set(fault "${folder}/README.md does not allow ${used}/")
                    endif()
                else()
                    set(fault "the include names no folder")
                endif()
            elseif(line MATCHES "#[ \t]*include[ \t]*<Q" AND NOT qt_allowed)
                set(fault "${folder}/README.md does not allow Qt")
            endif()
            if(fault)
                string(STRIP "${line}" line)
                message("${source}: ${line}: ${fault}")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) against the folders' rules")
endif()
message("includes: ${checked} files follow their folders' rules")
