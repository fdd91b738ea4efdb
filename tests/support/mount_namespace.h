#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vantoli::testing
{

// The calling process's mounts from here on in a mount namespace of its own, private: they vanish
// with the process, even when it crashes, and the machine's never see them. A user who is not root
// gets a user namespace around it. False, with the reason, where neither works. For a child of
// RunInChild, or for a test program that runs as root.
bool EnterOwnMountNamespace(std::string& why);

// Why this machine cannot give a child a mount namespace with a tmpfs in it, or nothing when it can.
const std::optional<std::string>& WhyNoMounts();

// Mounts a tmpfs of `bytes` at the directory `path`, inside the process's own mount namespace.
bool MountTmpfs(const std::string& path, std::size_t bytes, std::string& why);
// Makes that tmpfs read-only.
bool RemountReadOnly(const std::string& path, std::string& why);

// Runs `body` as RunInChild does, in a child whose own mount namespace holds a tmpfs of `bytes` at
// `path`; the report is the child's, or why it could not have the tmpfs.
std::string RunInOwnTmpfs(const std::string& path, std::size_t bytes, const std::function<std::string()>& body,
    std::chrono::seconds limit = std::chrono::seconds(60));

} // namespace vantoli::testing
