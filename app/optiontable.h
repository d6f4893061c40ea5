// The program's options, each declared once: the parser, --help and the shell completions are made from this table.
#pragma once

#include "commandline.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvella {

// A search, or the window when none is asked for; also --help and --version.
using Search = CommandLine::Action;

// What follows an option: nothing, a whole number, a word (a pattern, the
// letters, a phrase), or a file's name.
enum class OptionValue { None, Number, Word, File };

// The searches an option may be given with, in the order its messages name them.
class SearchList
{
public:
    constexpr SearchList() = default;
    constexpr SearchList(std::initializer_list<Search> searches)
    {
        for (Search search : searches)
            items_[size_++] = search;
    }
    constexpr std::span<const Search> items() const { return {items_.data(), size_}; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr bool holds(Search search) const
    {
        for (Search item : items())
            if (item == search)
                return true;
        return false;
    }

private:
    std::array<Search, 5> items_{};
    size_t size_ = 0;
};

// Where the parser puts an option's value in the CommandLine.
using OptionTarget = std::variant<std::monostate, bool CommandLine::*, quint64 CommandLine::*, QString CommandLine::*,
                                  QStringList CommandLine::*>;

struct Option
{
    // The long name, without its dashes, and the one-character name, if any.
    std::string_view name;
    char letter = 0;
    OptionValue value = OptionValue::None;
    // The value as --help names it: PATTERN, N, WORD, LIST.
    std::string_view valueName = {};
    // What the option asks for: a search, --help or --version; Window for an
    // option that only tunes one.
    Search action = Search::Window;
    // The searches it may be given with; it may also be given with the option
    // `orWith` (--common with --best). Neither: with anything.
    SearchList goesWith = {};
    std::string_view orWith = {};
    // Its values add up, each time it is given; otherwise the last counts.
    bool repeats = false;
    // The largest number a Number takes.
    quint64 most = UINT64_MAX;
    OptionTarget into = {};
    // Its help, after the "With --phrases: " that goesWith and orWith make.
    std::string_view help = {};
};

// The program's own options, in the order --help lists them.
std::span<const Option> options();
// The option of that long name, or null.
const Option *findOption(std::string_view name);
// The options that ask for a search (--find, --within, --phrases, --groups).
std::vector<const Option *> searchOptions();
// "--a", "--a or --b", "--a, --b or --c"; with "and" likewise.
std::string listOptions(const std::vector<const Option *> &list, std::string_view conjunction);
// What the option goes with, as "--within or --phrases"; empty when it goes with anything.
std::string goesWithText(const Option &option);
// The option's whole help: "With --phrases: " and its own text.
std::string helpLine(const Option &option);

// The operand: the word list.
struct Operand
{
    std::string_view name;
    std::string_view syntax;
    std::string_view help;
};
extern const Operand kFileOperand;

// Qt's options, which QGuiApplication, QApplication and the platforms take
// out of the arguments: accepted so that they are not unknown options, and
// neither listed nor offered.
extern const std::span<const std::string_view> kQtOptionsWithValue;
extern const std::span<const std::string_view> kQtFlags;

} // namespace quorvella
