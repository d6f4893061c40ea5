// The program's options, each declared once: the parser, --help and the shell completions are made from this table.
#include "optiontable.h"

#include "phrasequery.h"

namespace quorvella {

namespace {

using enum OptionValue;

// The order here is the one searchOptions() and --help follow. Fields left out keep the defaults
// of Option: without an action an entry only tunes a search, and without goesWith and orWith it
// goes with anything. The member named by into has to suit the value: a flag for none, a number
// for Number, a string for Word or File, a list where repeats is set. Help begins in lower case
// where helpLine() puts "With ...: " before it.
const Option kOptions[] = {
    {.name = "help", .letter = 'h', .action = Search::Help, .help = "Show this help and exit."},
    {.name = "version", .letter = 'v', .action = Search::Version, .help = "Show the version and exit."},
    {.name = "find",
     .value = Word,
     .valueName = "PATTERN",
     .action = Search::Find,
     .into = &CommandLine::pattern,
     .help = "Print the words of FILE that match PATTERN, one a line, and open no window. Exit status: 0 when a word "
             "was found, 1 when none was, 2 on an error."},
    {.name = "within",
     .value = Word,
     .valueName = "LETTERS",
     .action = Search::Within,
     .into = &CommandLine::pattern,
     .help = "Print the words of FILE made of some of LETTERS, each letter used once ('?' is a blank), longest first. "
             "Words of 256 characters or more are left out."},
    {.name = "phrases",
     .value = Word,
     .valueName = "PHRASE",
     .action = Search::Phrases,
     .into = &CommandLine::pattern,
     .help = "Print the combinations of words of FILE whose letters together are those of PHRASE, one a line: fewer "
             "words first. Words of 256 characters or more are left out."},
    {.name = "groups",
     .action = Search::Groups,
     .help = "Print every set of two or more words of FILE that are anagrams of each other, one set a line."},
    {.name = "null",
     .letter = '0',
     .goesWith = {Search::Find, Search::Within, Search::Phrases, Search::Groups},
     .into = &CommandLine::nullEnded,
     .help = "end each result (a word, a phrase, a set) with a NUL byte instead of a line end, as grep -Z and "
             "find -print0 do."},
    {.name = "min-length",
     .value = Number,
     .valueName = "N",
     .goesWith = {Search::Within, Search::Phrases},
     .into = &CommandLine::minLength,
     .help = "words of at least N characters (default: 2)."},
    {.name = "max-words",
     .value = Number,
     .valueName = "N",
     .goesWith = {Search::Phrases},
     .most = PhraseQuery::kMostWords,
     .into = &CommandLine::maxWords,
     .help = "at most N words a phrase, up to 255 (default: 3)."},
    {.name = "with",
     .value = Word,
     .valueName = "WORD",
     .goesWith = {Search::Phrases},
     .repeats = true,
     .into = &CommandLine::with,
     .help = "only phrases that hold WORD; may be given more than once."},
    {.name = "without",
     .value = Word,
     .valueName = "WORD",
     .goesWith = {Search::Phrases},
     .repeats = true,
     .into = &CommandLine::without,
     .help = "only phrases that do not hold WORD; may be given more than once."},
    // With --within, only beside --best, which goes with --within.
    {.name = "limit",
     .value = Number,
     .valueName = "N",
     .goesWith = {Search::Phrases},
     .orWith = "best",
     .into = &CommandLine::limit,
     .help = "at most N phrases. With --best: the N best (default: 20)."},
    {.name = "best",
     .goesWith = {Search::Phrases, Search::Within},
     .into = &CommandLine::best,
     .help = "the results whose words are the most common first; of words equally common, the longer. How common "
             "words are comes from the English lists of the scowl package, or from --common."},
    {.name = "common",
     .value = File,
     .valueName = "LIST",
     .orWith = "best",
     .into = &CommandLine::common,
     .help = "how common words are, from LIST: words in order of commonness, the most common first, the first word "
             "of each line (a count after it is left aside)."},
};

// Each of these takes the argument after it as its value. A name missing here but listed as a flag
// would leave that value to be read as the FILE operand. Names stand without their dash, as the
// parser wants them.
const std::string_view kQtWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                         "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session",
                                         "style", "stylesheet", "display", "name", "visual", "qmljsdebugger"};
const std::string_view kQtFlagNames[] = {"reverse", "testability", "widgetcount", "dograb", "nograb"};

} // namespace

const Operand kFileOperand = {
    "FILE", "[FILE]", "The word list (default: dict.txt in the current folder; '-' is standard input)."};
// The spans take their lengths from the arrays above, so a name added there needs no change here.
const std::span<const std::string_view> kQtOptionsWithValue = kQtWithValue;
const std::span<const std::string_view> kQtFlags = kQtFlagNames;

std::span<const Option> options() { return kOptions; }

// Expects the name without dashes and compares it whole: "best" is found, "--best" and "bes" give
// null. The pointer leads into the static table, so it stays valid and must not be deleted.
const Option *findOption(std::string_view name)
{
    for (const Option &option : kOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

std::vector<const Option *> searchOptions()
{
    std::vector<const Option *> list;
    for (const Option &option : kOptions) {
        // Tuning options carry the default action Window, so this test leaves the entries that
        // start a search, in table order. An entry with a new action would count as a search too.
        if (option.action != Search::Window && option.action != Search::Help && option.action != Search::Version)
            list.push_back(&option);
    }
    return list;
}

std::string listOptions(const std::vector<const Option *> &list, std::string_view conjunction)
{
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        // The last name is tested for first, so two names get the conjunction and no comma. Of
        // three, the second gets ", " and the third " or ". The conjunction is passed bare, its
        // spaces added here; an empty list gives an empty text.
        if (i > 0 && i + 1 == list.size())
            text.append(" ").append(conjunction).append(" ");
        else if (i > 0)
            text.append(", ");
        text.append("--").append(list[i]->name);
    }
    return text;
}

std::string goesWithText(const Option &option)
{
    // orWith is named only when there is no goesWith: --common gives "--best", while --limit,
    // which has both, gives "--phrases" and speaks of --best in its own help.
    if (option.goesWith.empty())
        return option.orWith.empty() ? std::string() : "--" + std::string(option.orWith);
    std::vector<const Option *> list;
    // The outer loop runs over goesWith, so the names come in the order written there, not in the
    // table's: --best gives "--phrases or --within" though --within stands earlier in the table.
    for (Search search : option.goesWith.items()) {
        for (const Option *candidate : searchOptions()) {
            if (candidate->action == search)
                list.push_back(candidate);
        }
    }
    return listOptions(list, "or");
}

std::string helpLine(const Option &option)
{
    const std::string with = goesWithText(option);
    // For --max-words this makes "With --phrases: at most N words a phrase, ..."; --find goes with
    // anything, so its help is returned unchanged.
    return with.empty() ? std::string(option.help) : "With " + with + ": " + std::string(option.help);
}

} // namespace quorvella
