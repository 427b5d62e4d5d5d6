# dorvane-resolve --relink: the rules of entries, URIs and lines, built from the program's
# own sources, and fixture lists repaired by the program itself, compared byte for byte.
add_executable(dorvane_relink_tests
    RelinkEntryTest.cpp
    RelinkFixtureTest.cpp
    RelinkFormatTest.cpp)
target_link_libraries(dorvane_relink_tests PRIVATE dorvane_relink_formats dorvane_test_support
    GTest::gtest_main)
target_compile_definitions(dorvane_relink_tests PRIVATE
    "DORVANE_RESOLVE_PROGRAM=\"$<TARGET_FILE:dorvane-resolve>\""
    "DORVANE_RELINK_LISTS=\"${CMAKE_CURRENT_SOURCE_DIR}/relink-lists\"")
if(NOT WIN32)
    # Faults that only POSIX can stage (permissions, a full file system, named pipes), and
    # what the program says, read the way the POSIX test runner reads it.
    target_sources(dorvane_relink_tests PRIVATE RelinkFaultTest.cpp RelinkReportTest.cpp
        RelinkClosestTest.cpp RelinkRunTest.cpp)
endif()
add_dependencies(dorvane_relink_tests dorvane-resolve)
dorvane_set_warnings(dorvane_relink_tests)
dorvane_add_test_binary(dorvane_relink_tests)
