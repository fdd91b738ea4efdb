#pragma once

#include "support/temp_tree.h"

#include <string>
#include <string_view>

namespace vantoli::testing
{

// Points the current user's Desktop folder at <tree>/home/Desktop for the scope: HOME at <tree>/home
// and XDG_CONFIG_HOME at <tree>/<config>, where a test may write a user-dirs.dirs. It makes no
// folder: a Desktop that is missing, with its parent, is one of the cases. On Windows the registry
// names the Desktop, and only HOME and the configuration folder change.
class FakeDesktop
{
public:
    explicit FakeDesktop(const TempTree& tree, std::string_view config = "config");

    const std::string& folder() const { return m_folder; }
    // The playlist that a list name gives there.
    std::string playlist(std::string_view listName = "vantoli") const;

private:
    ScopedEnv m_home;
    ScopedEnv m_config;
    std::string m_folder;
};

} // namespace vantoli::testing
