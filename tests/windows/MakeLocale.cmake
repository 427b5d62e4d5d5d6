# Makes the locale LOCALE (a definition of /usr/share/i18n, such as ja_JP) with the
# character map UTF-8 in LOCALE_DIR, for programs run with LOCPATH=LOCALE_DIR: Wine takes
# its ANSI code page from the locale. Where the definitions are not installed (the
# package locales), it says so and makes nothing; the runs that need the locale then
# report themselves skipped.
# Variables: LOCALE, LOCALE_DIR.
find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF)
    message(WARNING "no localedef: the locale ${LOCALE} is not made")
    return()
endif()
file(MAKE_DIRECTORY "${LOCALE_DIR}")
execute_process(COMMAND ${LOCALEDEF} -i ${LOCALE} -f UTF-8 "${LOCALE_DIR}/${LOCALE}.UTF-8"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
# localedef answers 1 when it made the locale with warnings.
if(result GREATER 1 OR NOT EXISTS "${LOCALE_DIR}/${LOCALE}.UTF-8")
    message(WARNING "the locale ${LOCALE} is not made (${result}): ${output}")
endif()
