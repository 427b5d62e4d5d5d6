// The command line of dorvane-resolve.

#include "CommandLine.h"

#include <cstdint>
#include <utility>

namespace dorvane::tool {

namespace {

// Builds the result every parse failure returns: a Request with default fields, the UsageError
// mode and the one-line problem text. Any paths or options read before the failure are dropped.
Request UsageError(std::string problem) {
    Request request;
    request.mode = Request::Mode::UsageError;
    request.problem = std::move(problem);
    return request;
}

// Builds a Request that carries nothing but its mode, so --help, --version and --demo drop every
// option parsed before them.
Request Only(Request::Mode mode) {
    Request request;
    request.mode = mode;
    return request;
}

// Reads SECONDS: decimal digits with at most one decimal point ("2", "0.05", ".5"), no
// sign, no exponent, nothing around them. The value is rounded up to whole milliseconds,
// so that a limit however small never reads as none. False for anything else, for 0 and
// for more than kMostTimeoutSeconds.
bool ReadTimeout(const std::string& text, unsigned long& milliseconds) {
    // The limit in milliseconds, computed in 64 bits: 4294967 * 1000 = 4294967000, which still
    // fits an unsigned 32-bit value.
    const std::uint64_t most = std::uint64_t{kMostTimeoutSeconds} * 1000u;
    std::uint64_t whole = 0;      // the seconds before the point
    std::uint64_t thousands = 0;  // the first three digits after it
    int fractionDigits = 0;
    bool point = false;
    bool digits = false;
    bool beyondMilliseconds = false;  // a digit other than 0 after the third
    // A second '.' is not taken as the point, so it fails the digit check below and "1.2.3" is
    // refused. A lone "." passes the loop but leaves digits false.
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        digits = true;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (!point) {
            whole = whole * 10 + digit;
            // Checked after every digit, so whole never exceeds kMostTimeoutSeconds before the
            // next multiply, and the product stays far inside 64 bits however long the text is.
            if (whole > kMostTimeoutSeconds) {
                return false;
            }
        } else if (fractionDigits < 3) {
            thousands = thousands * 10 + digit;
            ++fractionDigits;
        } else {
            beyondMilliseconds = beyondMilliseconds || digit != 0;
        }
    }
    // Scales the fraction to thousandths: "0.5" read one digit, 5, and becomes 500, while "2" read
    // none and keeps 0.
    for (; fractionDigits < 3; ++fractionDigits) {
        thousands *= 10;
    }
    // Traces: "0.05" gives 0 + 50 = 50. "0.0001" gives 0 + 0 + 1 = 1, so a tiny limit stays a
    // limit. "4294967.0001" gives 4294967001 and fails the upper bound below.
    const std::uint64_t total = whole * 1000 + thousands + (beyondMilliseconds ? 1 : 0);
    // Empty text and "." have no digits. "0" and "0.000" total 0, which the Request reads as no
    // limit, so both are refused.
    if (!digits || total == 0 || total > most) {
        return false;
    }
    // Here total is at most 4294967000, so the cast keeps every accepted value even where unsigned
    // long is 32 bits.
    milliseconds = static_cast<unsigned long>(total);
    return true;
}

// Reads "auto" or a whole number of jobs from 1 to kMostJobs.
bool ReadJobs(const std::string& text, unsigned& jobs) {
    // "auto" maps to kAutomaticJobs, the all-ones value the header reserves for it, which lies
    // outside 1 to kMostJobs and so cannot clash with a number.
    if (text == "auto") {
        jobs = kAutomaticJobs;
        return true;
    }
    // Three digits at most keep value at or below 999, so the loop cannot overflow. Leading zeros
    // count, so "007" reads as 7, while "0256" is refused by its length.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Bounds: "256" is accepted, "257" and "0" are not.
    if (value == 0 || value > kMostJobs) {
        return false;
    }
    jobs = value;
    return true;
}

Request BadTimeout(const std::string& value) {
    // Shown for an empty value ("--timeout=") as well as for zero, a value above the limit, or
    // text that is not a plain decimal.
    return UsageError("--timeout needs SECONDS above 0 and at most " +
                      std::to_string(kMostTimeoutSeconds) + ", such as 2 or 0.5, not \"" + value +
                      "\"");
}

// Reads --newest, --dry-run, --unique, --backup and --backup=SUFFIX; false for an empty SUFFIX or
// one that holds a separator, which would put the backup elsewhere.
bool ReadRelinkOption(const std::string& argument, Request& request) {
    // Each flag sets only its own field, so repeating one is harmless, and a later --backup form
    // replaces an earlier suffix.
    if (argument == "--newest") {
        request.newest = true;
    } else if (argument == "--dry-run") {
        request.dryRun = true;
    } else if (argument == "--unique") {
        request.unique = true;
    } else if (argument == "--backup") {
        request.backupSuffix = "~";
    } else {
        request.backupSuffix = argument.substr(9);
        return !request.backupSuffix.empty() &&
               request.backupSuffix.find_first_of("/\\") == std::string::npos;
    }
    return true;
}

// Reads "flac,ogg" (or ".flac,.ogg") into extensions; false for an empty one, or one that
// holds a separator.
bool ReadExtensions(const std::string& value, std::vector<std::string>& extensions) {
    // Splits on every comma, including one at either end: "flac," yields "flac" and then an empty
    // piece, which fails. An empty value fails on its only piece, which is empty.
    std::size_t start = 0;
    // Runs while start <= size so that the piece after the last comma, or the whole value when
    // there is none, is read. start passes size only after that piece.
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        end = end == std::string::npos ? value.size() : end;
        std::string extension = value.substr(start, end - start);
        // Strips at most one leading dot, so ".flac" becomes "flac". "..flac" keeps a dot and is
        // refused by the check that follows, as is "tar.gz".
        if (!extension.empty() && extension[0] == '.') {
            extension.erase(0, 1);
        }
        if (extension.empty() || extension.find_first_of("/\\.") != std::string::npos) {
            return false;
        }
        // Appends to what earlier --try-extensions options collected, so two such options give one
        // list in command-line order.
        extensions.push_back(extension);
        start = end + 1;
    }
    return true;
}

// The checks of a --relink run, whose paths are the LISTs, each the parent of its entries.
// readsStandardInput: "-" stood among them before "--".
Request RelinkRequest(Request request, bool relink, bool parentGiven, bool readsStandardInput) {
    // The order of these checks decides which message a user sees when several apply. A
    // relink-only option without --relink is reported before anything else.
    if (!relink) {
        return UsageError("--newest, --dry-run, --unique and --backup go with --relink");
    }
    if (parentGiven) {
        return UsageError("--relink takes no --parent: each LIST is the parent of its entries");
    }
    if (request.explain) {
        return UsageError("--explain does not go with --relink");
    }
    if (request.all) {
        return UsageError(
            "--all does not go with --relink: --unique lists the candidates of "
            "an entry it leaves");
    }
    if (request.paths.empty()) {
        return UsageError("no LIST given");
    }
    // Only a "-" given before "--" counts here. After "--", a "-" is a LIST named "-" and passes.
    if (readsStandardInput) {
        return UsageError("--relink repairs LIST files, not standard input");
    }
    // Options that only a search uses, such as --json, --base, --timeout, --jobs or
    // --try-extensions, pass through unchanged into the relink request.
    request.mode = Request::Mode::Relink;
    return request;
}

}  // namespace

Request ParseCommandLine(const std::vector<std::string>& arguments) {
    // One pass over the arguments fills request and the flags below. The mode is decided only
    // after the loop, where the flags are checked against each other.
    Request request;
    bool demo = false;
    bool parentGiven = false;
    bool resolveOptionGiven = false;  // one that only a search uses
    bool relink = false;
    bool relinkOptionGiven = false;  // one that only --relink uses
    bool optionsEnded = false;
    bool readsStandardInput = false;  // "-" before "--"; after it "-" names a file
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is never an option, and after "--" nothing is, so a second "--" then becomes
        // a path too.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            // The flag is only noted here. "-" stays in paths so that the check after the loop can
            // count it among the other paths.
            readsStandardInput = readsStandardInput || (!optionsEnded && argument == "-");
            request.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Returns at once, so later arguments are never checked, while an error in an argument
            // before it has already ended the parse.
            return Only(Request::Mode::Help);
        } else if (argument == "--version") {
            return Only(Request::Mode::Version);
        } else if (argument == "--demo") {
            demo = true;
        } else if (argument == "--parent") {
            if (i + 1 == arguments.size()) {
                return UsageError("option --parent needs a FILE");
            }
            // Takes the next argument whatever it looks like, so "--parent --json" makes "--json"
            // the parent.
            request.parent = arguments[++i];
            parentGiven = true;
        } else if (argument.compare(0, 9, "--parent=") == 0) {
            request.parent = argument.substr(9);
            parentGiven = true;
        } else if (argument == "--timeout" || argument.compare(0, 10, "--timeout=") == 0) {
            std::string value;
            // "--timeout" is nine characters, so only the "--timeout=" form is longer. The same
            // length test picks the inline form in the --base, --try-extensions and --choose
            // branches.
            if (argument.size() > 9) {
                value = argument.substr(10);
            } else if (i + 1 == arguments.size()) {
                return UsageError("option --timeout needs SECONDS");
            } else {
                value = arguments[++i];
            }
            // On failure the parse ends with the message built from the text as given, so
            // "--timeout=0" and "--timeout abc" report the same range.
            if (!ReadTimeout(value, request.timeoutMilliseconds)) {
                return BadTimeout(value);
            }
            resolveOptionGiven = true;
        } else if (argument == "--base" || argument.compare(0, 7, "--base=") == 0) {
            if (argument.size() > 6) {
                request.base = argument.substr(7);
            } else if (i + 1 == arguments.size()) {
                return UsageError("option --base needs a DIR");
            } else {
                request.base = arguments[++i];
            }
            // An empty DIR, from "--base=" or from an empty next argument, is refused, since an
            // empty base stands for the parent's tree.
            if (request.base.empty()) {
                return UsageError("option --base needs a DIR");
            }
            resolveOptionGiven = true;
        } else if (argument == "--try-extensions" ||
                   argument.compare(0, 17, "--try-extensions=") == 0) {
            std::string value;
            if (argument.size() > 16) {
                value = argument.substr(17);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            }
            if (!ReadExtensions(value, request.tryExtensions)) {
                return UsageError("option --try-extensions needs EXT[,EXT...], such as flac,ogg");
            }
            resolveOptionGiven = true;
        } else if (argument == "--relink") {
            relink = true;
            // --relink counts as a search option too, so "--demo --relink" is refused for its
            // options rather than read as a relink.
            resolveOptionGiven = true;
        } else if (argument == "--newest" || argument == "--dry-run" || argument == "--unique" ||
                   argument == "--backup" || argument.compare(0, 9, "--backup=") == 0) {
            if (!ReadRelinkOption(argument, request)) {
                return UsageError("--backup=SUFFIX needs a SUFFIX without a separator");
            }
            relinkOptionGiven = true;
            resolveOptionGiven = true;
        } else if (argument == "--jobs" || argument == "-j" ||
                   argument.compare(0, 7, "--jobs=") == 0 ||
                   (argument.compare(0, 2, "-j") == 0 && argument.size() > 2)) {
            std::string value;
            // The short forms "-j8" and "-jauto" carry their value after two characters. "--jobs"
            // has '-' as its second character, so, like a bare "-j", it falls through to reading
            // the next argument.
            if (argument.compare(0, 7, "--jobs=") == 0) {
                value = argument.substr(7);
            } else if (argument.size() > 2 && argument[1] == 'j') {
                value = argument.substr(2);
            } else if (i + 1 == arguments.size()) {
                return UsageError("option " + argument + " needs N");
            } else {
                value = arguments[++i];
            }
            // The message echoes the value as given, so "-jx" shows "x" and "--jobs=0" shows "0".
            if (!ReadJobs(value, request.jobs)) {
                return UsageError("--jobs needs auto or N from 1 to " + std::to_string(kMostJobs) +
                                  ", not \"" + value + "\"");
            }
            resolveOptionGiven = true;
        } else if (argument == "--choose" || argument.compare(0, 9, "--choose=") == 0) {
            std::string value;
            if (argument.size() > 8) {
                value = argument.substr(9);
            } else if (i + 1 == arguments.size()) {
                return UsageError("option --choose needs closest or first");
            } else {
                value = arguments[++i];
            }
            if (value != "closest" && value != "first") {
                return UsageError("--choose takes closest or first, not \"" + value + "\"");
            }
            // Any value other than the two names was refused above, so closest is false exactly
            // for "first". A later --choose overrides an earlier one.
            request.closest = value == "closest";
            resolveOptionGiven = true;
        } else if (argument == "--json") {
            request.json = true;
            resolveOptionGiven = true;
        } else if (argument == "--all") {
            request.all = true;
            resolveOptionGiven = true;
        } else if (argument == "--explain") {
            request.explain = true;
            resolveOptionGiven = true;
        } else if (argument == "--progress") {
            request.progress = ProgressLineMode::Always;
            resolveOptionGiven = true;
        } else if (argument == "--no-progress") {
            request.progress = ProgressLineMode::Never;
            resolveOptionGiven = true;
        } else {
            return UsageError("unknown option " + argument);
        }
    }

    // Demo wins over every other mode, then relink, then the plain search. Every option except
    // --parent, --demo, --help, --version and "--" sets resolveOptionGiven, so --demo accepts none
    // of them.
    if (demo) {
        if (parentGiven || !request.paths.empty()) {
            return UsageError("--demo takes no parent and no paths");
        }
        if (resolveOptionGiven) {
            return UsageError("--demo takes no other options");
        }
        return Only(Request::Mode::Demo);
    }
    // A relink-only option without --relink still goes to RelinkRequest, which reports that it
    // needs --relink instead of running a search.
    if (relink || relinkOptionGiven) {
        return RelinkRequest(std::move(request), relink, parentGiven, readsStandardInput);
    }
    if (request.paths.empty()) {
        return UsageError("no PATH given");
    }
    // "-" as the only path switches to reading paths from standard input. paths is emptied so that
    // no later step takes "-" as a file name.
    if (readsStandardInput) {
        if (request.paths.size() != 1) {
            return UsageError("\"-\" must be the only PATH");
        }
        request.paths.clear();
        request.mode = Request::Mode::ResolveStandardInput;
        return request;
    }
    // --all, --explain and --json ride along in the Request unchanged; nothing here rejects
    // combining them outside --relink.
    request.mode = Request::Mode::Resolve;
    return request;
}

// Returns a string literal with static lifetime, so callers may keep the pointer and must not free
// it.
const char* UsageLine() {
    return "usage: dorvane-resolve [--parent FILE] [OPTION...] (PATH... | -) | --relink "
           "[OPTION...] LIST... | --demo | --help | --version";
}

// The limits written in this text (4294967 seconds, 1 to 256 jobs) are literals. Changing
// kMostTimeoutSeconds or kMostJobs leaves them as they are unless they are changed here too.
const char* HelpText() {
    return "usage: dorvane-resolve [--parent FILE] [OPTION...] PATH...\n"
           "       dorvane-resolve [--parent FILE] [OPTION...] -\n"
           "       dorvane-resolve --relink [OPTION...] LIST...\n"
           "       dorvane-resolve --demo | --help | --version\n"
           "\n"
           "Prints, for each PATH that may have gone stale, the path of the file that\n"
           "exists for it, one a line, in the order given. A PATH is looked for in its own\n"
           "directory, the parent file's directory, the current directory, and then every\n"
           "directory below the parent's (or else the PATH's own) directory. In each place\n"
           "the file itself and its numbered versions count, names compared without regard\n"
           "to case, and the highest version wins: table.dat.3 beats table.dat.1 and\n"
           "table.dat. Where several places hold the file (cover.jpg, README), the one\n"
           "whose directory keeps the most of the PATH's directory names is taken: for\n"
           "/home/ann/Old/Music/Artist/Album/01 Intro.mp3, .../Music/A/Artist/Album/ rather\n"
           "than .../Music/B/Band/Album/.\n"
           "\n"
           "  --parent FILE      the parent file, in whose directory names are resolved;\n"
           "                     a bare name is the file in the current directory\n"
           "  -                  read the PATHs from standard input, one a line; blank lines\n"
           "                     are skipped, and a line longer than 131072 bytes (128 KiB)\n"
           "                     is reported with its number and skipped\n"
           "  --                 end of options: what follows is a PATH even if it begins\n"
           "                     with - or is -\n"
           "  --base DIR         search DIR itself and every directory below it last,\n"
           "                     instead of the directories below the parent's directory;\n"
           "                     a DIR that is not a directory is an error\n"
           "  --json             write one JSON object a line on standard output for every\n"
           "                     PATH (see below), and no line for a PATH on standard error\n"
           "  --all              write every file that could stand for each PATH, one a\n"
           "                     line, the answer first: one for each directory that holds\n"
           "                     one, best first (with --choose first, in the order they\n"
           "                     are tried), searching every place and the whole tree;\n"
           "                     with --json, in an \"all\" array\n"
           "  --explain          for each PATH found, show on standard error the place that\n"
           "                     answered and every file that stood for the PATH there with\n"
           "                     the version it was read as, the chosen one marked; with\n"
           "                     closest, every candidate with its score, best first\n"
           "  --choose closest|first\n"
           "                     which file answers where several could: closest (the\n"
           "                     default) searches every place and the whole tree and takes\n"
           "                     the file whose directory keeps the most of the PATH's\n"
           "                     directory names in order, then the one with the fewest\n"
           "                     names of its own beyond those; only NAME.DIGITS is a\n"
           "                     version of NAME, and NAME spelled exactly beats its case\n"
           "                     variants. first takes the first place that holds the file\n"
           "                     and the first directory below the base, as the library's\n"
           "                     ResolveFile does, any last extension read as a version\n"
           "  --timeout SECONDS  stop searching SECONDS after the start (decimals allowed,\n"
           "                     rounded up to milliseconds; above 0, at most 4294967);\n"
           "                     what was not settled by then is reported as stopped\n"
           "  -j, --jobs auto|N  list up to N directories at once (1 to 256): on a share\n"
           "                     or a network file system, where every directory waits\n"
           "                     on a round trip, more reads in flight finish sooner;\n"
           "                     auto, the default, adds reads while they make listings\n"
           "                     arrive faster and keeps few on a local disk; the\n"
           "                     answers are the same for every N\n"
           "  --try-extensions EXT[,EXT...]\n"
           "                     for a file that changed format: when no place holds a\n"
           "                     PATH's (or an entry's) own name, look for the name with\n"
           "                     its last extension replaced by each EXT in turn; the\n"
           "                     first EXT for which any place holds a file answers\n"
           "  --progress         show the progress line even when standard error is not a\n"
           "                     terminal\n"
           "  --no-progress      never show the progress line\n"
           "  --relink           repair each LIST file in place (below)\n"
           "  --newest           with --relink: also move entries whose file exists to its\n"
           "                     highest numbered version beside it (a.mp3 to a.mp3.3,\n"
           "                     never to a.mp3.bak)\n"
           "  --backup[=SUFFIX]  with --relink: keep the original beside the LIST as LIST~\n"
           "                     (or LIST and SUFFIX)\n"
           "  --unique           with --relink: leave an entry that more than one directory\n"
           "                     could answer equally well as it is, and report it with\n"
           "                     those candidates (with --choose first: any entry that\n"
           "                     more than one directory could answer, with every one)\n"
           "  --dry-run          with --relink: write nothing, show each line that would\n"
           "                     change as LIST:LINE: - OLD and LIST:LINE: + NEW\n"
           "  --demo             resolve a few stale paths in a temporary folder, showing\n"
           "                     each request, its parent and its result, and remove the\n"
           "                     folder again\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "Each PATH found is written on standard output; every other PATH is reported as\n"
           "\"not found: PATH\" or, when the search ended before its answer was certain, as\n"
           "\"stopped: PATH\" on standard error, and after them how many directories could\n"
           "not be listed although they are there (the first named, with its reason).\n"
           "While a run takes longer than 0.2 s and standard error is a terminal, a line\n"
           "there shows the directories searched, the PATHs settled of all and the time\n"
           "taken; it is erased before the results are written. Ctrl-C stops the search at\n"
           "the next directory: what was settled is written, the rest reported as stopped;\n"
           "a second Ctrl-C ends the program at once.\n"
           "\n"
           "--json writes, for every PATH in the order given, a line such as\n"
           "  {\"request\":\"a/t.dat\",\"outcome\":\"found\",\"path\":\"b/t.dat.3\"}\n"
           "with the outcome \"found\", \"not found\" or \"stopped\", and \"path\":null unless\n"
           "found; with --all also \"all\", the list of every candidate (for a stopped\n"
           "PATH, those found before the stop). The strings hold the exact bytes of the\n"
           "paths as UTF-8: valid UTF-8 as it is; \", \\ and the control characters\n"
           "escaped; and each byte that is not part of valid UTF-8, 0xXY, as the lone\n"
           "surrogate \\udcXY. In Python,\n"
           "json.loads(line)[\"path\"].encode(\"utf-8\", \"surrogateescape\") gives the bytes.\n"
           "\n"
           "--relink reads each LIST (an M3U or M3U8, PLS, XSPF, WPL or ASX playlist, a CUE\n"
           "sheet, by its extension; any other file as a list of paths, one a line) and\n"
           "resolves every entry whose file does not open, with the LIST as the parent, all\n"
           "of a LIST's entries in one search: in their own directory, the LIST's directory\n"
           "and below it (or the base), never in the current directory, so the answers are\n"
           "the same wherever the run starts. Only an entry's path text is rewritten, in\n"
           "its own form; a LIST that is not what its name says is left as it was. In a\n"
           "list of lines, blank lines and lines that begin with # are kept, and so are\n"
           "URLs but file:// URIs. A relative entry is relative to the LIST's directory and\n"
           "stays relative; an absolute one stays absolute; the entry's separator is kept;\n"
           "a relative entry is checked to open the file from the LIST's directory, through\n"
           "links too. Every other byte stays as it was. A LIST is written only when an\n"
           "entry changed: through a new file beside it, renamed over it, and never when\n"
           "the LIST changed meanwhile. A run locks each LIST: a second run of it at the\n"
           "same time is refused, and the new file of a run that was killed is removed by\n"
           "the next. A line on standard error sums up each LIST: \"road.m3u: 3 relinked,\n"
           "1 not found, 120 kept\". With --json each entry is a line such as\n"
           "  {\"list\":\"road.m3u\",\"line\":4,\"entry\":\"a/x.mp3\",\"outcome\":\"relinked\","
           "\"new\":\"b/x.mp3\"}\n"
           "with the outcome \"kept\", \"relinked\", \"not found\", \"stopped\" or\n"
           "\"ambiguous\" (--unique; with \"candidates\", every file that could stand for it).\n"
           "Directories that could not be listed although they are there are counted on\n"
           "standard error with the first and its reason, and with --json in a line\n"
           "  {\"list\":\"road.m3u\",\"unlisted\":2}\n"
           "\n"
           "Exit status: 130 after Ctrl-C; else 3 when the time limit stopped some PATH;\n"
           "else 1 when some PATH was not found (or a line of input was skipped, or the\n"
           "output could not be written, or a LIST could not be read or written, or an\n"
           "entry stayed ambiguous); else 0.\n"
           "A usage error, a bad SECONDS among them, exits with 2.\n";
}

}  // namespace dorvane::tool
