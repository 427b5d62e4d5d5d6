# The README quotes FILE whole, as a fenced block of LANGUAGE, so that the host the tests
# build and run is the one the README shows.
# Variables: README, FILE, LANGUAGE.
file(READ "${README}" readme)
file(READ "${FILE}" text)
string(FIND "${readme}" "```${LANGUAGE}\n${text}```\n" at)
if(at LESS 0)
    message(FATAL_ERROR "${README} does not quote ${FILE} whole in a ```${LANGUAGE} block")
endif()
message(STATUS "${README} quotes ${FILE} whole")
