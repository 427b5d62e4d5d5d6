# Every option that PROGRAM --help shows must appear in FILE, read as KIND:
#   man   a roff manual page (\- is -, font escapes dropped)
#   bash  a bash completion script
#   zsh   a zsh completion function
#   fish  fish completions (-l NAME is --NAME, -s X is -X)
# so that a new option cannot be left out of the manual page or the completions.
# Variables: PROGRAM, FILE, KIND.
execute_process(COMMAND "${PROGRAM}" --help
    RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${error}")
endif()
# An option: one or two dashes and a name, not inside a word (one-line, re-read).
# Brackets and semicolons would upset CMake's lists; they are no part of a name.
string(REGEX REPLACE "[][;]" " " help "${help}")
string(REGEX MATCHALL "(^|[^A-Za-z0-9_-])--?[a-z][a-z0-9-]*" found "${help}")
set(options "")
foreach(match IN LISTS found)
    string(REGEX REPLACE "^[^-]" "" option "${match}")
    string(REGEX REPLACE "-+$" "" option "${option}")
    list(APPEND options "${option}")
endforeach()
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 10)
    message(FATAL_ERROR "found only ${count} options in ${PROGRAM} --help: ${options}")
endif()

file(READ "${FILE}" text)
string(REGEX REPLACE "[][;]" " " text "${text}")
if(KIND STREQUAL "man")
    string(REGEX REPLACE "\\\\f(\\[[^]]*\\]|\\(..|.)" "" text "${text}")
    string(REPLACE "\\-" "-" text "${text}")
    string(REPLACE "\\&" "" text "${text}")
elseif(KIND STREQUAL "fish")
    string(REGEX REPLACE "(^|[ \t])-l[ \t]+" "\\1--" text "${text}")
    string(REGEX REPLACE "(^|[ \t])-s[ \t]+" "\\1-" text "${text}")
elseif(NOT KIND MATCHES "^(bash|zsh)$")
    message(FATAL_ERROR "KIND is '${KIND}', not man, bash, zsh or fish")
endif()

set(missing "")
foreach(option IN LISTS options)
    string(REPLACE "-" "\\-" pattern "${option}")
    if(NOT text MATCHES "(^|[^A-Za-z0-9_-])${pattern}([^A-Za-z0-9_-]|$)")
        list(APPEND missing "${option}")
    endif()
endforeach()
if(missing)
    list(JOIN missing " " missing)
    message(FATAL_ERROR "${FILE} (${KIND}) lacks options that --help shows: ${missing}")
endif()
list(JOIN options " " options)
message(STATUS "${FILE} (${KIND}) names every option of --help: ${options}")
