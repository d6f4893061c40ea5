// The shell completions of bash, zsh and fish, written from the option table.
#include "completions.h"

#include "optiontable.h"

namespace quorvella {

namespace {

std::string text(std::string_view view) { return std::string(view); }

// The parts one after the other.
std::string cat(std::initializer_list<std::string_view> parts)
{
    std::string whole;
    for (std::string_view part : parts)
        whole.append(part);
    return whole;
}

// The option's help up to its first full stop: enough beside a candidate.
std::string firstSentence(const Option &option)
{
    const std::string help = helpLine(option);
    const size_t end = help.find(". ");
    return end == std::string::npos ? help : help.substr(0, end + 1);
}

// Single-quoted for bash and zsh.
std::string shellQuoted(std::string_view raw)
{
    std::string quoted = "'";
    for (char c : raw)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The names an option is typed as. Qt reads "-find" as "--find" too.
std::vector<std::string> typedNames(std::string_view name, char letter, bool singleDashToo)
{
    std::vector<std::string> names;
    if (letter != 0)
        names.push_back(std::string("-") + letter);
    names.push_back(cat({"--", name}));
    if (singleDashToo)
        names.push_back(cat({"-", name}));
    return names;
}

// The option names, every way they are typed, that take a file's name
// (`file`) or another value, as Qt's own options do.
std::vector<std::string> takingValue(bool file)
{
    std::vector<std::string> names;
    for (const Option &option : options()) {
        if (option.value != OptionValue::None && (option.value == OptionValue::File) == file) {
            for (const std::string &name : typedNames(option.name, option.letter, true))
                names.push_back(name);
        }
    }
    for (std::string_view name : file ? std::span<const std::string_view>() : kQtOptionsWithValue) {
        for (const std::string &typed : typedNames(name, 0, true))
            names.push_back(typed);
    }
    return names;
}

std::string joined(const std::vector<std::string> &names, std::string_view separator)
{
    std::string line;
    for (const std::string &name : names)
        line.append(line.empty() ? "" : separator).append(name);
    return line;
}

// A zsh _arguments spec for one name of the option.
std::string zshSpec(const Option &option, const std::string &name)
{
    const std::vector<std::string> names = typedNames(option.name, option.letter, false);
    std::string spec = option.repeats ? "*" : cat({"(", joined(names, " "), ")"});
    std::string description;
    for (char c : firstSentence(option))
        description += c == ']' || c == '[' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    // "--common=LIST" as well as "--common LIST", as Qt reads both.
    spec += name + (option.value != OptionValue::None && name.starts_with("--") ? "=" : "") + "[" + description + "]";
    if (option.value != OptionValue::None)
        spec += cat({":", option.valueName, option.value == OptionValue::File ? ":_files" : ": "});
    return shellQuoted(spec);
}

// Single-quoted for fish, whose quotes escape backslashes too.
std::string fishQuoted(std::string_view raw)
{
    std::string quoted = "'";
    for (char c : raw)
        quoted += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string bashCompletion()
{
    std::vector<std::string> offered;
    for (const Option &option : options()) {
        for (const std::string &name : typedNames(option.name, option.letter, false))
            offered.push_back(name);
    }
    return "# bash completion for quorvella, made from its table of options.\n"
           "_quorvella()\n"
           "{\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "    local i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        if [[ ${words[i]} == -- ]]; then\n"
           "            _filedir\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "    case $prev in\n"
           "        " + joined(takingValue(true), " | ") + ")\n"
           "            _filedir\n"
           "            return\n"
           "            ;;\n"
           "        " + joined(takingValue(false), " | ") + ")\n"
           "            return\n"
           "            ;;\n"
           "    esac\n"
           "    $split && return\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W " + shellQuoted(joined(offered, " ")) + " -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    _filedir\n"
           "} &&\n"
           "    complete -F _quorvella quorvella\n";
}

std::string zshCompletion()
{
    std::string script = "#compdef quorvella\n"
                         "# zsh completion for quorvella, made from its table of options.\n"
                         "_arguments -S \\\n";
    for (const Option &option : options()) {
        for (const std::string &name : typedNames(option.name, option.letter, false))
            script += "  " + zshSpec(option, name) + " \\\n";
    }
    // Qt's options: understood, so that their values are not taken for FILE, and not offered.
    for (std::string_view name : kQtOptionsWithValue)
        script += "  '!-" + text(name) + ":value: ' \\\n";
    for (std::string_view name : kQtFlags)
        script += "  '!-" + text(name) + "' \\\n";
    return script + "  " + shellQuoted(cat({":", kFileOperand.name, ":_files"})) + "\n";
}

std::string fishCompletion()
{
    std::string script = "# fish completion for quorvella, made from its table of options.\n";
    // One-character names as fish's old-style options, which it does not run
    // together as -0h: Qt reads that as one unknown option.
    for (const Option &option : options()) {
        script += "complete -c quorvella";
        if (option.letter != 0)
            script += std::string(" -o ") + option.letter;
        script += " -l " + text(option.name);
        if (option.value == OptionValue::File)
            script += " -r -F";
        else if (option.value != OptionValue::None)
            script += " -x";
        script += " -d " + fishQuoted(firstSentence(option)) + "\n";
    }
    // Qt's options take a value too, where no file goes.
    std::vector<std::string> qt;
    for (std::string_view name : kQtOptionsWithValue)
        qt.push_back(cat({"-", name}));
    return script + "complete -c quorvella -n '__fish_prev_arg_in " + joined(qt, " ") + "' -f\n";
}

} // namespace quorvella
