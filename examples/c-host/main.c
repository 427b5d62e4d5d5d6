/* resolve-one-c PATH [PARENT]: prints where PATH is found, resolved beside PARENT. */
#include <dorvane.h>
#include <stdio.h>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "";
    char* found = NULL;
    dorvane_resolver* resolver = dorvane_resolver_new();
    int status = dorvane_set_parent(resolver, argc > 2 ? argv[2] : NULL);
    /* Resolving runs only if setting the parent succeeded; otherwise the parent's status is the
       one reported. */
    if (status == DORVANE_OK) {
        status = dorvane_resolve(resolver, path, &found);
    }
    if (status == DORVANE_FOUND) {
        printf("%s\n", found);
    } else {
        fprintf(stderr, "%s: %s\n", path, dorvane_status_text(status));
    }
    /* found stays NULL unless dorvane_resolve set it, and is released whatever the status. */
    dorvane_free(found);
    dorvane_resolver_free(resolver);
    return status == DORVANE_FOUND ? 0 : 1;
}
