#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli::testing
{

// Runs `body` in a forked child, so that it may change its namespaces, mounts and user without
// touching the test program. The child's report comes back: empty when all its checks held. A child
// that crashes, or is still running after `limit` (a hang), is killed and reported as a failure.
std::string RunInChild(const std::function<std::string()>& body, std::chrono::seconds limit = std::chrono::seconds(60));

// Adds `what` to a child's report unless `ok`.
void Check(std::string& report, bool ok, std::string_view what);

// Inside such a child: a mount namespace of its own, private, so that its mounts vanish with it. A
// user who is not root gets a user namespace around it. False, with the reason, where neither works.
bool EnterOwnMountNamespace(std::string& why);

// Inside such a child: root becomes the unprivileged user "nobody", for whom permissions hold; any
// other user already is unprivileged. False, with the reason, when root cannot drop its rights.
bool DropRootRights(std::string& why);

// Why this machine cannot give a child a mount namespace with a tmpfs in it, or nothing when it can.
const std::optional<std::string>& WhyNoMounts();

// Mounts a tmpfs of `bytes` at the directory `path`, inside the child's own mount namespace.
bool MountTmpfs(const std::string& path, std::size_t bytes, std::string& why);
// Makes that tmpfs read-only.
bool RemountReadOnly(const std::string& path, std::string& why);

} // namespace vantoli::testing
