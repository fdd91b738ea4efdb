// The shell completion scripts the build writes from the option table: sourced in bash they offer
// the options, the words an option takes and directories where one is wanted; each word is one the
// parser takes.
#include "companion/options.h"
#include "run_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::TempTree;

// What the completion offers for the words of a command line, the last one being completed.
std::vector<std::string> offered(const TempTree& tree, const std::vector<std::string>& words)
{
    std::string array;
    for (const std::string& word : words) {
        array += " '" + word + "'";
    }
    const std::string script = "cd '" + tree.root() + "' && source '" VANTOLI_BASH_COMPLETION "' && COMP_WORDS=("
        + array + ") && COMP_CWORD=" + std::to_string(words.size() - 1)
        + " && { _vantoli_pick; printf '%s\\n' \"${COMPREPLY[@]}\"; }";
    const Outcome outcome = run(tree, {"bash", "--norc", "--noprofile", "-c", script});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> found = lines(outcome.out);
    std::erase(found, "");
    return found;
}

TEST(Completion, BashCompletesTheOptionsTheirWordsAndDirectories)
{
    TempTree tree;
    tree.dir("music/rock");
    tree.dir("mobile");
    tree.file("mixtape.vtl");
    const std::string registration = "source '" VANTOLI_BASH_COMPLETION "' && complete -p vantoli-pick";
    const Outcome registered = run(tree, {"bash", "--norc", "--noprofile", "-c", registration});
    EXPECT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out, "complete -F _vantoli_pick vantoli-pick\n");

    const struct
    {
        std::vector<std::string> words;
        std::vector<std::string> expected; // in the order compgen gives them
    } cases[] = {
        {{"vantoli-pick", "--pl"}, {"--playlist", "--playlist-paths"}},
        {{"vantoli-pick", "--per"}, {"--per-folder"}},
        {{"vantoli-pick", "--search", "/music", "--dry"}, {"--dry-run"}},
        {{"vantoli-pick", "--fill", ""}, {"first-misfit", "best"}},
        {{"vantoli-pick", "--fill", "b"}, {"best"}},
        {{"vantoli-pick", "--playlist", "m3u"}, {"m3u", "m3u8"}},
        {{"vantoli-pick", "--separator", ""}, {"slash", "backslash"}},
        {{"vantoli-pick", "--search", "m"}, {"mobile", "music"}}, // directories, not mixtape.vtl
        {{"vantoli-pick", "--set", "mi"}, {"mixtape.vtl"}},
        {{"vantoli-pick", "--size", "1"}, {}}, // a number only the user knows
        {{"vantoli-pick", "--frob"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found = offered(tree, c.words);
        if (c.words[c.words.size() - 2] == "--search") {
            std::sort(found.begin(), found.end());
        }
        EXPECT_EQ(found, c.expected) << c.words.back();
    }

    // "-" offers every option the parser takes, long and short, and nothing else.
    std::vector<std::string> all = offered(tree, {"vantoli-pick", "-"});
    std::vector<std::string> declared;
    for (const companion::OptionDeclaration& option : companion::OptionTable()) {
        declared.emplace_back(option.name);
        if (!option.shortName.empty()) {
            declared.emplace_back(option.shortName);
        }
    }
    std::sort(all.begin(), all.end());
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(all, declared);
    EXPECT_TRUE(std::find(all.begin(), all.end(), "-n") != all.end());
}

TEST(Completion, EveryWordOfferedIsOneTheParserTakes)
{
    std::size_t words = 0;
    for (const companion::OptionDeclaration& option : companion::OptionTable()) {
        std::string_view list = option.words;
        while (!list.empty()) {
            const std::string word(list.substr(0, list.find(' ')));
            list.remove_prefix(std::min(list.size(), word.size() + 1));
            const std::string name(option.name);
            const char* argv[]
                = {"vantoli-pick", "--search", "/lib", "--copy-to", "/stick", name.c_str(), word.c_str()};
            const companion::ParsedArguments parsed = companion::ParseArguments(7, argv);
            EXPECT_TRUE(std::holds_alternative<companion::PickOptions>(parsed)) << name << " " << word;
            ++words;
        }
    }
    EXPECT_GE(words, 9U); // the words of --fill alone are two
}

} // namespace
} // namespace vantoli::companiontest
