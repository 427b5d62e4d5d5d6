# Read by cpack for each generator. A Debian package's first line of description is
# its own (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION), not the project's summary, which
# cpack would otherwise put before it.
if(CPACK_GENERATOR STREQUAL "DEB")
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
