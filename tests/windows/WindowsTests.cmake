# The checks that only a Windows build has: the DLL images, read from the files without
# running them, and the set-up of the emulator that runs the test programs.

# dorvane_emulated_test(test): prepares a test that runs a Windows program under
# CMAKE_CROSSCOMPILING_EMULATOR. Under Wine the tests share a prefix of their own in the
# build folder, made once before the first of them; the server is gone after the last.
# Where Wine cannot run here, the test reports itself skipped (RunUnderWine.sh).
function(dorvane_emulated_test test)
    if(DORVANE_WINE_ENVIRONMENT)
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "${DORVANE_WINE_ENVIRONMENT}"
            FIXTURES_REQUIRED wine
            SKIP_RETURN_CODE ${DORVANE_WINE_SKIPPED})
    endif()
endfunction()

# dorvane_code_page_932_test(target filter): under Wine, runs the tests of target that
# filter selects once more, with the ANSI code page 932, whose double-byte characters
# and invalid byte sequences the usual code page 1252 cannot show. The run reports
# itself skipped where the locale could not be made.
function(dorvane_code_page_932_test target filter)
    if(NOT DORVANE_WINE_ENVIRONMENT)
        return()
    endif()
    add_test(NAME ${target}_cp932
        COMMAND ${CMAKE_COMMAND}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DPROGRAM=$<TARGET_FILE:${target}>
            -DARGUMENTS=--gtest_filter=${filter}
            -DLOCALE_FILE=${DORVANE_LOCALE_DIR}/ja_JP.UTF-8
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunWithLocale.cmake)
    set_tests_properties(${target}_cp932 PROPERTIES
        ENVIRONMENT "${DORVANE_WINE_ENVIRONMENT};LOCPATH=${DORVANE_LOCALE_DIR};LC_ALL=ja_JP.UTF-8"
        FIXTURES_REQUIRED "wine;cp932_locale"
        SKIP_REGULAR_EXPRESSION "SKIPPED: |no code page 932 here"
        TIMEOUT 900)
endfunction()

if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    # A tree with link cycles and a tree of paths longer than MAX_PATH, laid out
    # natively, and their names under Wine, whose drive Z: is the root of the file
    # system. The long tree is also the share \\localhost\dorvane-long-tree: Wine finds
    # a share as a link in the prefix's dosdevices/unc.
    set(winePrefix ${CMAKE_BINARY_DIR}/wine-prefix)
    set(linkedTree ${CMAKE_BINARY_DIR}/linked-tree)
    set(longTree ${CMAKE_BINARY_DIR}/long-tree)
    string(REPLACE "/" "\\" linkedTreeOnZ "Z:${linkedTree}")
    string(REPLACE "/" "\\" longTreeOnZ "Z:${longTree}")
    set(DORVANE_WINE_ENVIRONMENT "WINEPREFIX=${winePrefix}" "WINEDEBUG=-all"
        "DORVANE_LINKED_TREE=${linkedTreeOnZ}" "DORVANE_LONG_TREE=${longTreeOnZ}"
        "DORVANE_LONG_TREE_SHARE=\\\\localhost\\dorvane-long-tree")
    set(DORVANE_LOCALE_DIR ${CMAKE_BINARY_DIR}/locales)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine)
    get_filename_component(wineDirectory ${wine} DIRECTORY)
    find_program(DORVANE_WINESERVER wineserver HINTS ${wineDirectory})

    # Every Windows program of the tests starts through RunUnderWine.sh, which reports the
    # test skipped, with the reason, where this machine cannot run the loader: the 32-bit
    # one needs wine32 and a kernel that runs 32-bit programs. This variable shadows the
    # cache entry for the test programs made below it. Configuring says it at once.
    set(DORVANE_WINE_SKIPPED 77)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_CURRENT_LIST_DIR}/RunUnderWine.sh ${CMAKE_CROSSCOMPILING_EMULATOR})
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --version
        RESULT_VARIABLE result OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
    if(result EQUAL DORVANE_WINE_SKIPPED)
        message(WARNING "${answer}The tests that run Windows programs will report "
                        "themselves skipped.")
    endif()

    add_test(NAME wine_prefix_ready COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
    set_tests_properties(wine_prefix_ready PROPERTIES
        ENVIRONMENT "${DORVANE_WINE_ENVIRONMENT}" FIXTURES_SETUP wine TIMEOUT 300
        SKIP_RETURN_CODE ${DORVANE_WINE_SKIPPED})
    add_test(NAME linked_tree_ready
        COMMAND ${CMAKE_COMMAND} -DROOT=${linkedTree}
            -P ${CMAKE_CURRENT_LIST_DIR}/MakeLinkedTree.cmake)
    set_tests_properties(linked_tree_ready PROPERTIES FIXTURES_SETUP wine)
    # After the prefix, which holds the share's link.
    add_test(NAME long_tree_ready
        COMMAND ${CMAKE_COMMAND} -DROOT=${longTree}
            -DSHARE_LINK=${winePrefix}/dosdevices/unc/localhost/dorvane-long-tree
            -P ${CMAKE_CURRENT_LIST_DIR}/MakeLongTree.cmake)
    set_tests_properties(long_tree_ready PROPERTIES
        FIXTURES_SETUP wine DEPENDS wine_prefix_ready)
    add_test(NAME cp932_locale_ready
        COMMAND ${CMAKE_COMMAND} -DLOCALE=ja_JP -DLOCALE_DIR=${DORVANE_LOCALE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/MakeLocale.cmake)
    set_tests_properties(cp932_locale_ready PROPERTIES FIXTURES_SETUP cp932_locale)
    # Waits until the server has gone, which it does a few seconds after the last
    # program, so that the test step leaves nothing running.
    # Without a server program Wine is not installed, and no server ever started.
    if(DORVANE_WINESERVER)
        add_test(NAME wine_server_gone COMMAND ${DORVANE_WINESERVER} -w)
        set_tests_properties(wine_server_gone PROPERTIES
            ENVIRONMENT "${DORVANE_WINE_ENVIRONMENT}" FIXTURES_CLEANUP wine TIMEOUT 120)
    endif()

    # The installed DLLs as a host of this width uses them: built with the cross
    # compilers against the installed headers and import libraries, run under Wine.
    add_test(NAME installed_dlls_serve_their_hosts
        COMMAND ${CMAKE_COMMAND}
            -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installed-dlls-check
            -DCC=${CMAKE_C_COMPILER}
            -DCXX=${CMAKE_CXX_COMPILER}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstalledDlls.cmake)
    set_tests_properties(installed_dlls_serve_their_hosts PROPERTIES
        ENVIRONMENT "${DORVANE_WINE_ENVIRONMENT}" FIXTURES_REQUIRED wine TIMEOUT 300
        SKIP_REGULAR_EXPRESSION "SKIPPED: ")
endif()

# The DLL images, read without running them: what a host's loader and GetProcAddress
# rely on, checked even where no Windows program can run.
get_filename_component(objdumpName ${CMAKE_OBJDUMP} NAME)
string(REPLACE "objdump" "c++filt" cxxfiltName ${objdumpName})
find_program(DORVANE_CXXFILT NAMES ${cxxfiltName} c++filt REQUIRED)
foreach(library Dorvane VeskUtility)
    set(imports "")
    set(members "")
    set(cHeader "")
    if(library STREQUAL "Dorvane")
        set(imports VeskUtility.dll)
        set(members ${CMAKE_CURRENT_LIST_DIR}/CDorvaneMembers.txt)
        set(cHeader ${PROJECT_SOURCE_DIR}/resolver/include/dorvane.h)
    endif()
    add_test(NAME ${library}_dll_image
        COMMAND ${CMAKE_COMMAND}
            -DDLL=$<TARGET_FILE:${library}>
            -DOBJDUMP=${CMAKE_OBJDUMP}
            -DCXXFILT=${DORVANE_CXXFILT}
            -DIMPORTS=${imports}
            -DMEMBERS_FILE=${members}
            -DC_HEADER=${cHeader}
            -DVERSION=1.0.0.0
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckDllImage.cmake)
endforeach()
