/* <dorvane.h> compiles as C89 with -pedantic-errors: no line comments, no bool, no
   <stdint.h>, nothing beyond <stddef.h>. This file is compiled and never run. */
#include <dorvane.h>

int dorvane_header_check(void);

int dorvane_header_check(void) {
    dorvane_progress progress;
    progress.directories = 0;
    progress.settled = 0;
    progress.total = 0;
    return DORVANE_VERSION_NUMBER + (int)progress.total;
}
