# Runs PROGRAM with ARGUMENTS (separated by commas) under EMULATOR when the locale
# LOCALE_FILE has been made, else says so in a line that the test reports as skipped:
# without its locale, Wine would take the code page from the locale's name alone but read
# the file system's UTF-8 names in another character set, and the run would show nothing.
# LOCPATH and LC_ALL come from the test's environment.
# Variables: EMULATOR, PROGRAM, ARGUMENTS, LOCALE_FILE.
if(NOT EXISTS "${LOCALE_FILE}")
    message("SKIPPED: the locale ${LOCALE_FILE} is not made (install the package locales)")
    return()
endif()
string(REPLACE "," ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed (${result})")
endif()
