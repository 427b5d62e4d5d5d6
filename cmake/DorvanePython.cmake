# The Python module: cmake --install puts the package python/dorvane into
# <prefix>/${DORVANE_PYTHON_INSTALL_DIR}, and beside it _installed.py, which holds the path
# of the library installed with it relative to the package, so that the package loads
# that library before any other, wherever the prefix is moved.
set(DORVANE_PYTHON_INSTALL_DIR "lib/python3/site-packages" CACHE STRING
    "Where cmake --install puts the Python package dorvane (relative: below the prefix)")
# A distribution's package puts the library where the system's loader finds it by name
# (libDorvane.so.1), so the module needs no path to it: without _installed.py it loads
# the library DORVANE_LIBRARY names, else the system's.
option(DORVANE_PYTHON_SYSTEM_LIBRARY
    "The installed Python module loads the system's library, not one at a path beside it" OFF)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/dorvane
    DESTINATION ${DORVANE_PYTHON_INSTALL_DIR}
    COMPONENT python
    FILES_MATCHING PATTERN "*.py"
    PATTERN "__pycache__" EXCLUDE
    PATTERN "_installed.py" EXCLUDE)

if(NOT DORVANE_PYTHON_SYSTEM_LIBRARY)
    # The library as a program loads it: the DLL in bin/ on Windows, else the name the
    # loader knows it by (libDorvane.so.1).
    if(WIN32)
        set(DORVANE_PYTHON_LIBRARY "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Dorvane>")
    else()
        set(DORVANE_PYTHON_LIBRARY
            "${CMAKE_INSTALL_LIBDIR}/$<TARGET_SONAME_FILE_NAME:Dorvane>")
    endif()
    install(CODE "
        set(DORVANE_PYTHON_PACKAGE \"${DORVANE_PYTHON_INSTALL_DIR}/dorvane\")
        set(DORVANE_PYTHON_LIBRARY \"${DORVANE_PYTHON_LIBRARY}\")
    " COMPONENT python)
    install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WritePythonLocation.cmake COMPONENT python)
endif()
