#pragma once

#include <string>

namespace vantoli::companion
{

// Shell completion scripts for vantoli-pick, made from its option table at build time, so that they
// offer what the parser takes in this build: the long and short names, the words an option takes,
// directories after a DIR option and files after a FILE one.

// For bash: a function and the `complete` line, to be sourced, or installed as
// bash-completion/completions/vantoli-pick.
std::string BashCompletion();

// For zsh: an autoloaded function, installed as site-functions/_vantoli-pick.
std::string ZshCompletion();

} // namespace vantoli::companion
