# Run at build time: writes the module-definition file DEF of the DLL named DLL, which
# exports every function that the C header HEADER declares
# (DORVANE_C_API <type> DORVANE_CALL <name>(...);), in the order declared.
file(READ "${HEADER}" text)
set(name "[A-Za-z_][A-Za-z0-9_]*")
string(REGEX MATCHALL "DORVANE_C_API[^;{}()#]*DORVANE_CALL[ \t\r\n]+${name}[ \t\r\n]*\\("
    declarations "${text}")
set(names "")
foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE ".*DORVANE_CALL[ \t\r\n]+(${name})[ \t\r\n]*\\($" "\\1"
        function "${declaration}")
    list(APPEND names ${function})
endforeach()
list(REMOVE_DUPLICATES names)
if(NOT names)
    message(FATAL_ERROR "${HEADER} declares no DORVANE_C_API function")
endif()
list(JOIN names "\n    " exports)
file(WRITE "${DEF}" "LIBRARY ${DLL}\nEXPORTS\n    ${exports}\n")
