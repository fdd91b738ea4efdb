/*
 * Generates the bash and zsh completion scripts as text from the option table. Both generators
 * walk the table through forEachOption, which leaves out options this build lacks, and ask valueOf
 * what follows each option. The bash one gathers a list of names and a list of case branches, then
 * sets both into a fixed function. The zsh one writes one quoted specification per option, with
 * the table's help and argument texts passed through zshText.
 */
#include "companion/completion.h"

#include "companion/options.h"

#include <string_view>

namespace vantoli::companion
{
namespace
{

// What a shell completes after an option.
enum class Value
{
    None, // a flag
    Directory,
    File,
    Words,
    Typed, // a number or a name only the user knows
};

Value valueOf(const OptionDeclaration& declared)
{
    if (declared.argument.empty()) {
        return Value::None;
    }
    // Tested before the argument's name, so an option with a fixed set of words offers those even
    // if its argument is called DIR or FILE.
    if (!declared.words.empty()) {
        return Value::Words;
    }
    if (declared.argument == "DIR") {
        return Value::Directory;
    }
    return declared.argument == "FILE" ? Value::File : Value::Typed;
}

// The options this build takes, as the help lists them.
template <typename Each> void forEachOption(Each each)
{
    for (const OptionDeclaration& declared : OptionTable()) {
        if (!declared.needsMedia || MediaBuilt()) {
            each(declared);
        }
    }
}

// Text of the option table in an option's line of zsh's _arguments, inside its single quotes: brackets would end
// the description, a colon would start the next field.
std::string zshText(std::string_view text)
{
    std::string quoted;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') {
            quoted += '\\';
        }
        // A single quote cannot be escaped inside single quotes, so it ends the string, adds an
        // escaped quote and opens the string again: it's becomes it'\''s. A line feed becomes a
        // blank to keep the specification on one line.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c == '\n' ? ' ' : c);
    }
    return quoted;
}

} // namespace

std::string BashCompletion()
{
    std::string names;
    std::string cases;
    forEachOption([&](const OptionDeclaration& declared) {
        names.append(names.empty() ? "" : " ").append(declared.name);
        if (!declared.shortName.empty()) {
            names.append(" ").append(declared.shortName);
        }
        // The case pattern matches either spelling as the previous word, for example -o beside
        // --output as "--output|-o)".
        std::string head = "        " + std::string(declared.name);
        if (!declared.shortName.empty()) {
            head.append("|").append(declared.shortName);
        }
        switch (valueOf(declared)) {
        case Value::None:
            // A flag gets no branch, so the word after it falls through the case to the list of
            // option names.
            return;
        case Value::Directory:
            // compopt makes bash treat the results as file names, which adds the slash after a
            // directory and quotes special characters.
            cases += head
                + ")\n            compopt -o filenames\n"
                  "            COMPREPLY=($(compgen -d -- \"$cur\"))\n            return ;;\n";
            return;
        case Value::File:
            cases += head
                + ")\n            compopt -o filenames\n"
                  "            COMPREPLY=($(compgen -f -- \"$cur\"))\n            return ;;\n";
            return;
        case Value::Words:
            cases += head + ")\n            COMPREPLY=($(compgen -W '" + std::string(declared.words)
                + "' -- \"$cur\"))\n            return ;;\n";
            return;
        case Value::Typed:
            // Returning here keeps the option names from being offered where the user must type a
            // value.
            cases += head + ")\n            return ;;\n";
            return;
        }
    });
    return "# bash completion for vantoli-pick, made from the option table of the program it came with\n"
           "_vantoli_pick()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n"
        + cases
        + "    esac\n"
          "    COMPREPLY=($(compgen -W '"
        + names
        + "' -- \"$cur\"))\n"
          "}\n"
          "complete -F _vantoli_pick vantoli-pick\n";
}

std::string ZshCompletion()
{
    std::string optionLines;
    forEachOption([&](const OptionDeclaration& declared) {
        const std::string what = "[" + zshText(declared.help) + "]";
        std::string optionLine = declared.repeatable ? "'*" : "'";
        // The string is left open after the description, so that the argument's fields can still
        // be added. With a short name, the braces must stand outside the quotes for the shell to
        // expand them into one specification per spelling.
        if (declared.shortName.empty()) {
            optionLine += std::string(declared.name) + what;
        } else {
            // Either spelling, each excluding the other.
            optionLine = "'(" + std::string(declared.shortName) + " " + std::string(declared.name) + ")'{"
                + std::string(declared.shortName) + "," + std::string(declared.name) + "}'" + what;
        }
        const std::string argument = zshText(declared.argument);
        switch (valueOf(declared)) {
        case Value::None:
            break;
        case Value::Directory:
            optionLine += ":" + argument + ":_files -/";
            break;
        case Value::File:
            optionLine += ":" + argument + ":_files";
            break;
        case Value::Words:
            optionLine += ":" + argument + ":(" + std::string(declared.words) + ")";
            break;
        case Value::Typed:
            // A lone blank as the action tells _arguments that a value is required but has no
            // matches to offer.
            optionLine += ":" + argument + ": ";
            break;
        }
        // Closes the quote left open above and continues the command on the next line; the last
        // continuation leads into "&& return 0".
        optionLines += "    " + optionLine + "' \\\n";
    });
    return "#compdef vantoli-pick\n"
           "# zsh completion for vantoli-pick, made from the option table of the program it came with\n"
           "_arguments -s \\\n"
        + optionLines + "    && return 0\n";
}

} // namespace vantoli::companion
