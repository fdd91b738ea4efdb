/*
 * Redirects two environment variables into the test's tree through scoped members, so destroying
 * the object brings the old values back.
 */
#include "support/fake_desktop.h"

namespace vantoli::testing
{

FakeDesktop::FakeDesktop(const TempTree& tree, std::string_view config)
    : m_home("HOME", tree.path("home"))
    , m_config("XDG_CONFIG_HOME", tree.path(config))
    , m_folder(tree.path("home/Desktop"))
{ }

std::string FakeDesktop::playlist(std::string_view listName) const
{
    return m_folder + "/" + std::string(listName) + ".m3u";
}

} // namespace vantoli::testing
