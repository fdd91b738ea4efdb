/*
 * Scans the name and value pairs of /proc/self/io for rchar; if it is absent, the running test
 * fails and gets 0.
 */
#include "support/bytes_read.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vantoli::testing
{

std::uint64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

} // namespace vantoli::testing
