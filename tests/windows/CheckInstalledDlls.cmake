# Installs the Windows build into a fresh prefix and builds, as the README shows, hosts
# that know nothing but that prefix: examples/c-host/main.c with the C compiler against
# <dorvane.h> and libDorvane.dll.a, examples/host/main.cpp with the C++ compiler against
# both import libraries. Each gets the installed DLLs beside it and, run under EMULATOR,
# must resolve the stale reference of the trace, given in Windows form on drive Z:
#   <work>\old\data\table.dat beside the parent <work>\proj\index.lst
# into <work>\proj\table.dat.3; so must the installed dorvane-resolve.exe.
# Where EMULATOR cannot run programs here, the hosts are still built and the runs report
# themselves skipped.
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, CC, CXX, EMULATOR (a list).
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(hostDir "${WORK_DIR}/hosts")

# run(command...): runs the command, its output shown; the check fails with it.
macro(run)
    execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endmacro()

# on_drive_z(path out): the path as Wine shows a native one, on drive Z: with backslashes.
function(on_drive_z path out)
    string(REPLACE "/" "\\" path "Z:${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(file proj/index.lst proj/table.dat.1 proj/table.dat.3 proj/other.dat)
    file(WRITE "${WORK_DIR}/${file}" "${file}\n")
endforeach()

file(MAKE_DIRECTORY "${hostDir}")
file(GLOB dlls "${prefix}/bin/*.dll")
file(COPY ${dlls} DESTINATION "${hostDir}")
run(${CC} "${SOURCE_DIR}/examples/c-host/main.c" -I${prefix}/include
    ${prefix}/lib/libDorvane.dll.a -o "${hostDir}/resolve-one-c.exe")
run(${CXX} -static "${SOURCE_DIR}/examples/host/main.cpp" -I${prefix}/include
    ${prefix}/lib/libDorvane.dll.a ${prefix}/lib/libVeskUtility.dll.a
    -o "${hostDir}/resolve-one.exe")

on_drive_z("${WORK_DIR}/old/data/table.dat" request)
on_drive_z("${WORK_DIR}/proj/index.lst" parent)
on_drive_z("${WORK_DIR}/proj/table.dat.3" expected)
foreach(command
        "${hostDir}/resolve-one-c.exe|${request}|${parent}"
        "${hostDir}/resolve-one.exe|${request}|${parent}"
        "${prefix}/bin/dorvane-resolve.exe|--parent|${parent}|${request}")
    string(REPLACE "|" ";" command "${command}")
    execute_process(COMMAND ${EMULATOR} ${command}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(out MATCHES "^SKIPPED: ")
        message("${out}")
        return()
    endif()
    if(NOT result EQUAL 0 OR NOT out STREQUAL expected)
        message(FATAL_ERROR "${command} resolved to '${out}' (exit ${result}, ${err}), "
                            "expected '${expected}'")
    endif()
    message(STATUS "${command}\n   resolved the trace to ${out}")
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
