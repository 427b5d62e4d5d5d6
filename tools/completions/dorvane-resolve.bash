# bash completion for dorvane-resolve                         -*- shell-script -*-
# Installed as <prefix>/share/bash-completion/completions/dorvane-resolve, where
# bash-completion loads it the first time the command is completed.

_dorvane_resolve()
{
    local cur prev words cword split
    _init_completion -s || return

    # After "--" every word is a PATH or a LIST.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    case $prev in
        --parent)
            _filedir
            return
            ;;
        --base)
            _filedir -d
            return
            ;;
        --choose)
            COMPREPLY=($(compgen -W 'closest first' -- "$cur"))
            return
            ;;
        -j | --jobs)
            COMPREPLY=($(compgen -W 'auto' -- "$cur"))
            return
            ;;
        --timeout | --try-extensions)
            return
            ;;
        --backup)
            # --backup=SUFFIX: any suffix; a bare --backup takes no argument.
            $split && return
            ;;
        -h | --help | --version | --demo)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--parent --base --choose --try-extensions --json --all
            --explain --timeout -j --jobs --progress --no-progress --relink --newest
            --backup --backup= --unique --dry-run --demo -h --help --version --' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
} &&
    complete -F _dorvane_resolve dorvane-resolve

# ex: filetype=sh
