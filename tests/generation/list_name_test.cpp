/*
 * Runs CheckListName over a table of names, each paired with the verdict it must give: keep the
 * name, reset it silently, or refuse and reset it.
 */
#include "generation/list_name.h"

#include <gtest/gtest.h>

namespace vantoli
{
namespace
{

// Only the empty name resets silently; three blanks are kept as a name. One dot anywhere, a slash
// of either kind, or a control byte such as 0x01, 0x1f or 0x7f is enough to refuse, while
// characters like * ? < > | pass.
TEST(ListName, RefusesExtensionsPathPartsAndControlCharactersAndResetsEmptyNames)
{
    const struct
    {
        const char* name;
        ListNameVerdict verdict;
    } cases[] = {
        {"vantoli", ListNameVerdict::Keep},
        {"   ", ListNameVerdict::Keep},
        {"Road Trip 2026", ListNameVerdict::Keep},
        {"", ListNameVerdict::ResetSilently},
        {"mix.m3u", ListNameVerdict::RefuseAndReset},
        {".hidden", ListNameVerdict::RefuseAndReset},
        {"trailing.", ListNameVerdict::RefuseAndReset},
        {"a\\b", ListNameVerdict::RefuseAndReset},
        {"../../etc/evil", ListNameVerdict::RefuseAndReset},
        {"a/b", ListNameVerdict::RefuseAndReset},
        {"a.b\\c", ListNameVerdict::RefuseAndReset},
        {"caf\xc3\xa9 \xe9", ListNameVerdict::Keep}, // bytes from 0x80 up are letters of some encoding
        {"~!@#$%^&*()_+{}|:<>?", ListNameVerdict::Keep},
        {"a\nb", ListNameVerdict::RefuseAndReset},
        {"a\rb", ListNameVerdict::RefuseAndReset},
        {"tab\there", ListNameVerdict::RefuseAndReset},
        {"\x1b[31mred", ListNameVerdict::RefuseAndReset},
        {"\x01", ListNameVerdict::RefuseAndReset},
        {"\x1f", ListNameVerdict::RefuseAndReset},
        {"del\x7f", ListNameVerdict::RefuseAndReset},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so the quoted name tells which row failed.
        EXPECT_EQ(CheckListName(c.name), c.verdict) << '"' << c.name << '"';
    }
}

} // namespace
} // namespace vantoli
