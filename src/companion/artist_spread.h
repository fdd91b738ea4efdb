#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantoli::companion
{

// An order of the drawn files, given by their artists' keys, in which no two neighbours share an
// artist wherever the counts allow it: at each place the artist with the most files left, not the
// one just placed, puts its next file in draw order; of artists with as many left, the one whose
// next file was drawn first. `before`, where given, is the artist of the file the list follows
// (a later round of one playlist), which the first file avoids likewise. The result lists the files'
// indices.
std::vector<std::size_t> SpreadOrder(
    const std::vector<std::string>& artists, const std::optional<std::string>& before = std::nullopt);

} // namespace vantoli::companion
