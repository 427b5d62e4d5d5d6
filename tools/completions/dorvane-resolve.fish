# fish completion for dorvane-resolve. Installed as
# <prefix>/share/fish/vendor_completions.d/dorvane-resolve.fish.
# File names are completed wherever an option takes none.

complete -c dorvane-resolve -s h -l help -d 'Show the options'
complete -c dorvane-resolve -l version -d 'Show the version'
complete -c dorvane-resolve -l demo -d 'Resolve a few stale paths in a temporary folder'
complete -c dorvane-resolve -l parent -r -F -d 'The parent file, in whose directory names are resolved'
complete -c dorvane-resolve -l base -x -a '(__fish_complete_directories)' -d 'Search this directory and every one below it last'
complete -c dorvane-resolve -l choose -x -a 'closest\t"Most of the stale path\'s directories (default)" first\t"First in the search order"' -d 'Which of several files standing for a path is taken'
complete -c dorvane-resolve -l try-extensions -x -d 'Try the name with these extensions (EXT,EXT...) instead of its last'
complete -c dorvane-resolve -l json -d 'One JSON object a line for every path or entry'
complete -c dorvane-resolve -l all -d 'Every file that could stand for each path'
complete -c dorvane-resolve -l explain -d 'Show the place that answered and the files that stood for the path'
complete -c dorvane-resolve -l timeout -x -d 'Stop searching after SECONDS'
complete -c dorvane-resolve -s j -l jobs -x -a 'auto' -d 'How many directories are listed at once (auto or 1 to 256)'
complete -c dorvane-resolve -l progress -d 'Show the progress line even when standard error is no terminal'
complete -c dorvane-resolve -l no-progress -d 'Never show the progress line'
complete -c dorvane-resolve -l relink -d 'Repair each LIST file in place'
complete -c dorvane-resolve -l newest -d 'With --relink: move existing entries to their highest version'
complete -c dorvane-resolve -l backup -d 'With --relink: keep the original as LIST~ (--backup=SUFFIX: LIST and SUFFIX)'
complete -c dorvane-resolve -l unique -d 'With --relink: leave entries that several directories could answer'
complete -c dorvane-resolve -l dry-run -d 'With --relink: write nothing, show what would change'
