# Lays out, natively, the paths longer than MAX_PATH that the tests under Wine read, so
# that the tree does not depend on the Windows calls under test. In Wine's form ROOT is
# "Z:" followed by ROOT with backslashes; every length below is counted in that form.
#
#   long/ + six components of 60 "d" (DEEP, about 400 characters):
#     index.lst, report.txt, report.txt.3, ärger.txt, sub/deeper/notes.txt.2,
#     ωmega/keep           a directory that code page 1252 cannot spell,
#     表/report.txt.1      表 is 0x95 0x5C in code page 932: its second byte is "\",
#     ・d/report.txt       ・ is 0x81 0x45 in code page 932;
#   edge/<N - 13 - length of ROOT "p">/ab.txt for N = 259, 260, 261: the directory,
#     with its final "\", has N - 6 characters, so that the file and the search
#     pattern "<directory>*.txt*" have N (none when ROOT is too long for it).
#
# Variables: ROOT; SHARE_LINK, optional: a link to ROOT made there (under Wine, a share
# is a link dosdevices/unc/<server>/<share> in the prefix).
file(REMOVE_RECURSE "${ROOT}")

string(REPEAT "d" 60 component)
set(deep "${ROOT}/long")
foreach(level RANGE 1 6)
    string(APPEND deep "/${component}")
endforeach()
foreach(file index.lst report.txt report.txt.3 ärger.txt sub/deeper/notes.txt.2 ωmega/keep
        表/report.txt.1 ・d/report.txt)
    file(WRITE "${deep}/${file}" "${file}\n")
endforeach()

string(LENGTH "Z:${ROOT}" rootLength)
foreach(length 259 260 261)
    math(EXPR padding "${length} - 13 - ${rootLength}")
    if(padding GREATER 0 AND padding LESS 256)
        string(REPEAT "p" ${padding} name)
        file(WRITE "${ROOT}/edge/${name}/ab.txt" "${length}\n")
    endif()
endforeach()

if(SHARE_LINK)
    get_filename_component(shareParent "${SHARE_LINK}" DIRECTORY)
    file(MAKE_DIRECTORY "${shareParent}")
    file(REMOVE "${SHARE_LINK}")
    file(CREATE_LINK "${ROOT}" "${SHARE_LINK}" SYMBOLIC)
endif()
