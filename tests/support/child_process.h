#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::testing
{

// Runs `body` in a forked child, so that it may change its namespaces, mounts and user without
// touching the test program. The child's report comes back: empty when all its checks held. A child
// that crashes, or is still running after `limit` (a hang), is killed and reported as a failure.
std::string RunInChild(const std::function<std::string()>& body, std::chrono::seconds limit = std::chrono::seconds(60));

// Adds `what` to a child's report unless `ok`.
void Check(std::string& report, bool ok, std::string_view what);

// Inside such a child: root becomes the unprivileged user "nobody", for whom permissions hold; any
// other user already is unprivileged. False, with the reason, when root cannot drop its rights.
bool DropRootRights(std::string& why);

// The argument vector that exec and posix_spawn take: pointers into `argv`, which must outlive it,
// ended by a null one.
std::vector<char*> ExecArguments(const std::vector<std::string>& argv);

} // namespace vantoli::testing
