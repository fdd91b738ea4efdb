/*
 * Checks the ASCII that AsciiName gives for UTF-8 names, with each test walking its own table of
 * cases. Composed and decomposed spellings must agree, combining marks must join a letter or stay
 * apart from it as expected, and ligatures and typographic signs must come out as plain letters
 * and signs. A mismatch does not end the loop, so one run reports each failing row by its
 * description.
 */
#include "companion/ascii_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoli::companion
{
namespace
{

// Each name in its composed form (as most systems write names) and in its decomposed one (as macOS
// writes them: a letter, then its combining marks), which must give the same ASCII.
TEST(AsciiName, DecomposedLettersGiveWhatComposedOnesGive)
{
    const struct
    {
        const char* what;
        // A hex escape swallows the hex digits that follow it, so a literal is split before a
        // letter from a to f: unsplit, the bytes for ó and the d after them would end in the
        // single escape \xb3d.
        std::string composed;
        std::string decomposed;
        std::string ascii;
    } cases[] = {
        {"one mark each",
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba M\xc3\xbcller", // Łódź Müller
            "\xc5\x81o\xcc\x81"
            "dz\xcc\x81 Mu\xcc\x88ller",
            "Lodz Muller"},
        {"a capital and a cedilla",
            "\xc3\x87"
            "a \xc3\x89t\xc3\xa9",
            "C\xcc\xa7"
            "a E\xcc\x81te\xcc\x81",
            "Ca Ete"},
        {"two marks of one letter (u, diaeresis, macron)", "\xc7\x96", "u\xcc\x88\xcc\x84", "u"},
        {"a mark below and one above (Vietnamese)", "Vi\xe1\xbb\x87t", "Vie\xcc\xa3\xcc\x82t", "Viet"},
        {"ogonek and macron", "\xc7\xad", "o\xcc\xa8\xcc\x84", "o"},
        {"Vietnamese letters", "M\xe1\xbb\xb9 T\xc3\xa2m", "My\xcc\x83 Ta\xcc\x82m", "My Tam"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiName(c.composed), c.ascii) << c.what;
        EXPECT_EQ(AsciiName(c.decomposed), c.ascii) << c.what << ", decomposed";
    }
}

TEST(AsciiName, MarksComposeAsUnicodeComposesThem)
{
    const struct
    {
        const char* what;
        std::string name;
        // A mark that joins its letter vanishes with the accent, and one left over costs an
        // underscore. An overline has the acute's combining class and blocks it, so both are left:
        // "a__". The tilde overlay has a lower class, so the acute still reaches the a and only
        // the overlay is left: "a_".
        std::string ascii;
    } cases[] = {
        {"marks in either order (dot below written after the circumflex)", "ve\xcc\x82\xcc\xa3t", "vet"},
        {"a mark no letter takes stays a character of its own", "x\xcc\x81", "x_"},
        {"a mark that begins the name",
            "\xcc\x81"
            "a",
            "_a"},
        {"a mark of the same class between a letter and its accent keeps them apart (overline, acute)",
            "a\xcc\x85\xcc\x81", "a__"},
        {"a mark of a lower class does not (tilde overlay, acute)", "a\xcc\xb4\xcc\x81", "a_"},
        {"a mark after a letter outside Latin", "\xd0\xb8\xcc\x86", "__"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiName(c.name), c.ascii) << c.what;
    }
}

TEST(AsciiName, LigaturesAndTypographyAreSpeltOut)
{
    const struct
    {
        const char* what;
        std::string name;
        // Letters keep the case of the ligature, so one capital sign gives two capitals. Fullwidth
        // forms lie 0xFEE0 above their ASCII twins (U+FF46 gives 0x66, "f"), but the wide space
        // U+3000 is outside that range and needs its own mapping.
        std::string ascii;
    } cases[] = {
        {"fi and fl", "\xef\xac\x81sh \xef\xac\x82ow", "fish flow"},
        {"ff, ffi, ffl, long s t, st", "\xef\xac\x80 \xef\xac\x83 \xef\xac\x84 \xef\xac\x85 \xef\xac\x86",
            "ff ffi ffl st st"},
        {"AE, OE and IJ, with and without accents", "\xc3\x86 \xc7\xbd \xc5\x93 \xc4\xb3", "AE ae oe ij"},
        {"capital sharp s",
            "STRA\xe1\xba\x9e"
            "E",
            "STRASSE"},
        {"AA, AO, AV, OO", "\xea\x9c\xb2 \xea\x9c\xb5 \xea\x9c\xb9 \xea\x9d\x8e", "AA ao av OO"},
        {"hyphens, bars and angle quotes",
            "a\xe2\x80\x90"
            "b\xe2\x80\x91"
            "c\xe2\x80\x92"
            "d\xe2\x80\x95"
            "e \xe2\x80\xb9x\xe2\x80\xba",
            "a-b-c-d-e <x>"},
        {"fullwidth letters, digits and marks",
            "\xef\xbd\x86\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c\xe3\x80\x80\xef\xbc\xa1\xef\xbc\x91\xef\xbc\x81",
            "full A1!"},
        {"typographic spaces",
            "a\xe2\x80\x83"
            "b\xe2\x80\xaf"
            ":",
            "a b :"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiName(c.name), c.ascii) << c.what;
    }
}

} // namespace
} // namespace vantoli::companion
