// Writes a shell completion script of vantoli-pick to a file, at build time:
// vantoli-pick-completion bash|zsh FILE
#include "companion/completion.h"

#include <cstdio>
#include <string>
#include <string_view>

// Returns 2 for wrong arguments and 1 when the script could not be written in full, so that a
// build step can fail on either.
int main(int argc, char** argv)
{
    if (argc != 3 || (std::string_view(argv[1]) != "bash" && std::string_view(argv[1]) != "zsh")) {
        std::fputs("usage: vantoli-pick-completion bash|zsh FILE\n", stderr);
        return 2;
    }
    const std::string script = std::string_view(argv[1]) == "bash" ? vantoli::companion::BashCompletion()
                                                                   : vantoli::companion::ZshCompletion();
    std::FILE* file = std::fopen(argv[2], "wb");
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as that of
    // fwrite.
    if (file == nullptr || std::fwrite(script.data(), 1, script.size(), file) != script.size()
        || std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
