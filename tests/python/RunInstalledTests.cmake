# Installs the build into a fresh prefix and runs the pytest tests beside this file with
# PYTHON against the Python package installed there: PYTHONPATH names that package's
# folder and nothing else, and no DORVANE_LIBRARY is set. Skipped where PYTHON or its pytest
# is missing, and for a build with sanitizers, whose library an uninstrumented interpreter
# cannot load.
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, PYTHON, PACKAGE_DIR (where the package is
# installed, relative to the prefix or absolute), SANITIZED.
if(SANITIZED)
    message("SKIPPED: the library is built with sanitizers")
    return()
endif()
if(NOT EXISTS "${PYTHON}")
    message("SKIPPED: ${PYTHON} is not installed")
    return()
endif()
execute_process(COMMAND "${PYTHON}" -c "import pytest"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    message("SKIPPED: ${PYTHON} has no pytest (Debian: apt-get install python3-pytest)")
    return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${out}\n${err}")
endif()
if(NOT IS_ABSOLUTE "${PACKAGE_DIR}")
    set(PACKAGE_DIR "${prefix}/${PACKAGE_DIR}")
endif()

# No bytecode and no cache in the source tree.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DORVANE_LIBRARY
        "PYTHONPATH=${PACKAGE_DIR}" "DORVANE_SOURCE_DIR=${SOURCE_DIR}"
        PYTHONDONTWRITEBYTECODE=1
        "${PYTHON}" -m pytest -p no:cacheprovider -v "${SOURCE_DIR}/tests/python"
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pytest failed (${result})")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
