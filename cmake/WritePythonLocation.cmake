# Run by cmake --install: writes <package>/_installed.py with the path of the library
# relative to the package. DORVANE_PYTHON_PACKAGE and DORVANE_PYTHON_LIBRARY are each
# relative to the prefix or absolute.
foreach(variable DORVANE_PYTHON_PACKAGE DORVANE_PYTHON_LIBRARY)
    if(NOT IS_ABSOLUTE "${${variable}}")
        set(${variable} "${CMAKE_INSTALL_PREFIX}/${${variable}}")
    endif()
endforeach()
file(RELATIVE_PATH relative "${DORVANE_PYTHON_PACKAGE}" "${DORVANE_PYTHON_LIBRARY}")
set(file "$ENV{DESTDIR}${DORVANE_PYTHON_PACKAGE}/_installed.py")
message(STATUS "Installing: ${file}")
file(WRITE "${file}"
    "# Written by cmake --install: the Dorvane library installed with this package,\n"
    "# relative to the package's folder.\n"
    "LIBRARY = \"${relative}\"\n")
