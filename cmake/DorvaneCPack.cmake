# Packages, made by cpack from a build (the package presets run it, see README):
# - on Linux, Debian packages, one for each install component:
#     libdorvane1      libs    the shared libraries
#     libdorvane-dev   dev     headers, .so links, CMake and pkg-config files
#     dorvane-tools    tools   dorvane-resolve, its manual page and shell completions
#     python3-dorvane  python  the Python module, which loads the system's library
# - on Windows, one zip: the DLLs, dorvane-resolve.exe, headers, the MinGW import
#   libraries and, for MSVC hosts of the C interface, dorvane.def and dorvane.lib.
# cpack says at the end where it put them (PackagesWritten.cmake).
option(DORVANE_DEBIAN_PACKAGES
    "Build for Debian packages: install each package's copyright and changelog" OFF)
set(DORVANE_PACKAGE_CONTACT "The Dorvane developers <dorvane@example.org>" CACHE STRING
    "The maintainer named in the packages")

set(DORVANE_PACKAGE_OUTPUT_DIR "${PROJECT_BINARY_DIR}/packages" CACHE PATH
    "Where cpack puts the packages (the package presets: build/package/out)")

set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_OUTPUT_FILE_PREFIX "${DORVANE_PACKAGE_OUTPUT_DIR}")
set(CPACK_PACKAGE_VENDOR "The Dorvane developers")
set(CPACK_PACKAGE_CONTACT "${DORVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL libs dev tools python)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagesWritten.cmake)

if(WIN32)
    # The C interface for linkers other than MinGW's: a module-definition file naming
    # every function that <dorvane.h> declares, and an import library made from it in the
    # format MSVC's link reads. On 32-bit Windows the functions are __cdecl and the DLL
    # exports them undecorated; the import library maps the decorated names MSVC
    # compilers emit (_dorvane_resolve) onto those. llvm-dlltool (Debian: llvm) writes
    # the short import format of MSVC's own tools; MinGW's dlltool serves for 64-bit
    # only, as MSVC's linker refuses its 32-bit objects (no safe exception handlers).
    find_program(DORVANE_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool)
    set(dlltool "${DORVANE_DLLTOOL}")
    if(NOT dlltool AND CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(dlltool "${CMAKE_DLLTOOL}")
    endif()
    if(dlltool)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            set(machine i386:x86-64)
        else()
            set(machine i386)
        endif()
        set(header ${PROJECT_SOURCE_DIR}/resolver/include/dorvane.h)
        set(def ${PROJECT_BINARY_DIR}/dorvane.def)
        set(lib ${PROJECT_BINARY_DIR}/dorvane.lib)
        add_custom_command(OUTPUT ${def} ${lib}
            COMMAND ${CMAKE_COMMAND} -DHEADER=${header} -DDEF=${def}
                -DDLL=$<TARGET_FILE_NAME:Dorvane>
                -P ${CMAKE_CURRENT_LIST_DIR}/WriteModuleDefinition.cmake
            COMMAND ${dlltool} -m ${machine} -d ${def}
                -D $<TARGET_FILE_NAME:Dorvane> -l ${lib}
            DEPENDS ${header} ${CMAKE_CURRENT_LIST_DIR}/WriteModuleDefinition.cmake
            COMMENT "Writing dorvane.def and the MSVC import library dorvane.lib"
            VERBATIM)
        add_custom_target(dorvane_msvc_import_library ALL DEPENDS ${def} ${lib})
        install(FILES ${def} ${lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
    else()
        message(STATUS "No llvm-dlltool (Debian: apt-get install llvm): "
                       "no dorvane.lib for MSVC hosts")
    endif()

    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(DORVANE_WINDOWS_WIDTH 64)
    else()
        set(DORVANE_WINDOWS_WIDTH 32)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
        ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt
        COPYONLY)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
        DESTINATION . COMPONENT libs)

    # One zip with every component, its files below one folder of the zip's name.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME
        "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win${DORVANE_WINDOWS_WIDTH}")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Depends: from dpkg-shlibdeps for what the binaries load, and each package's own
    # version of libdorvane1 for the others.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
    # dpkg-shlibdeps runs in each component's staging folder; the libraries that the
    # program needs lie in the libs component's, beside it.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../libs${CMAKE_INSTALL_FULL_LIBDIR})
    set(CPACK_COMPONENT_DEV_DEPENDS libs)
    set(CPACK_COMPONENT_TOOLS_DEPENDS libs)
    set(CPACK_COMPONENT_PYTHON_DEPENDS libs)
    # A shlibs file, so that other packages built against the libraries depend on this
    # version or a later one.
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    set(CPACK_DEBIAN_LIBS_PACKAGE_NAME libdorvane1)
    set(CPACK_DEBIAN_LIBS_PACKAGE_SECTION libs)
    # The loader's cache learns of the libraries through dpkg's ldconfig trigger.
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/libdorvane1.triggers
        ${PROJECT_BINARY_DIR}/debian/libdorvane1/triggers COPYONLY)
    set(CPACK_DEBIAN_LIBS_PACKAGE_CONTROL_EXTRA
        ${PROJECT_BINARY_DIR}/debian/libdorvane1/triggers)
    set(CPACK_DEBIAN_LIBS_DESCRIPTION
"library that resolves stale file paths to files that exist
Dorvane turns a file path that may have gone stale into the path of a file
that exists. A host gives it a path, and optionally a parent file in whose
setting names are resolved; the library looks for the file in four places
and, in each, prefers the newest numbered version of it.
.
This package holds the shared libraries libDorvane (the resolver, with a C++
and a C interface) and libVeskUtility (its string and list classes).")

    set(CPACK_DEBIAN_DEV_PACKAGE_NAME libdorvane-dev)
    set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
    set(CPACK_DEBIAN_DEV_DESCRIPTION
"development files of the Dorvane path resolver
Dorvane turns a file path that may have gone stale into the path of a file
that exists, looking in four places and preferring the newest numbered
version of a file.
.
This package holds the headers <Dorvane/Dorvane.h> (C++) and <dorvane.h> (C),
the links to the shared libraries, the CMake package (find_package(Dorvane))
and the pkg-config files (dorvane, veskutility).")

    set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME dorvane-tools)
    set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_TOOLS_DESCRIPTION
"relink stale file paths and repair playlists
dorvane-resolve prints, for each file path that may have gone stale, the path
of the file that exists for it, looking in the path's own directory, the
parent file's, the current one and every directory below, and preferring the
newest numbered version. With --relink it repairs the entries of playlists
and lists of paths (M3U, M3U8, PLS, XSPF, WPL, ASX, CUE) in place.
.
This package holds the program, its manual page and completions for bash, zsh
and fish.")

    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-dorvane)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any")
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION
"Python 3 module of the Dorvane path resolver
Dorvane turns a file path that may have gone stale into the path of a file
that exists, looking in four places and preferring the newest numbered
version of a file.
.
This package holds the Python module dorvane, a pure-Python binding (ctypes)
of the library's C interface, which loads the system's libDorvane.so.1.")

    # The module's bytecode is compiled when the package is configured and removed with
    # it, as for Debian's own Python packages, so that none stays behind.
    set(DORVANE_PYTHON_PACKAGE_PATH "/usr/${DORVANE_PYTHON_INSTALL_DIR}/dorvane")
    foreach(script postinst prerm)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/python3-dorvane.${script}.in
            ${PROJECT_BINARY_DIR}/debian/python3-dorvane/${script} @ONLY)
        list(APPEND CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
            ${PROJECT_BINARY_DIR}/debian/python3-dorvane/${script})
    endforeach()

    if(DORVANE_DEBIAN_PACKAGES)
        # Every package carries the licence (as a Debian copyright file) and a changelog
        # in its own /usr/share/doc folder.
        file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence)
        set(DORVANE_DEBIAN_LICENCE "")
        foreach(line IN LISTS licence)
            if(line STREQUAL "")
                string(APPEND DORVANE_DEBIAN_LICENCE " .\n")
            else()
                string(APPEND DORVANE_DEBIAN_LICENCE " ${line}\n")
            endif()
        endforeach()
        string(TIMESTAMP DORVANE_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
        set(debian ${PROJECT_BINARY_DIR}/debian)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
            ${debian}/copyright @ONLY)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
            ${debian}/changelog.Debian @ONLY)
        find_program(DORVANE_GZIP gzip REQUIRED)
        add_custom_command(OUTPUT ${debian}/changelog.Debian.gz
            COMMAND ${DORVANE_GZIP} -9 -n -f -k ${debian}/changelog.Debian
            DEPENDS ${debian}/changelog.Debian
            VERBATIM)
        add_custom_target(dorvane_debian_changelog ALL DEPENDS ${debian}/changelog.Debian.gz)
        foreach(component libs dev tools python)
            string(TOUPPER ${component} upper)
            set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
            install(FILES ${debian}/copyright ${debian}/changelog.Debian.gz
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
                COMPONENT ${component})
            # These packages are built outside Debian's archive: no bug of Debian's
            # asks for them, so their first changelog entry closes none.
            file(WRITE ${debian}/${package}/lintian-overrides
                "# Not uploaded to Debian: there is no request for packaging to close.\n"
                "${package}: initial-upload-closes-no-bugs\n")
            install(FILES ${debian}/${package}/lintian-overrides
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
                RENAME ${package} COMPONENT ${component})
        endforeach()
    endif()
endif()

include(CPack)
