#pragma once

#include "companion/track_tags.h"
#include "generation/candidate_pool.h"
#include "generation/playlist_fill.h"
#include "platform/random_source.h"
#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantoli::companion
{

// The tags of the files a run looks at, each file read once.
class TagCache
{
public:
    const std::optional<TrackTags>& of(const std::string& path);
    // Who a file is by: its artist tag without regard to ASCII letter case, or, without one, the
    // file itself, an artist of its own.
    std::string artistKey(const std::string& path);

private:
    std::map<std::string, std::optional<TrackTags>> m_tags;
};

// What a drawn file counts against the budget.
struct FillCosts
{
    // The bytes the file itself brings (its blocks, its entries, its playlist lines); nothing when it
    // cannot be read.
    std::function<std::optional<std::uint64_t>(const std::string& path)> fileBytes;
    // What the file at that place of the list (from 0) brings besides, such as a folder it opens.
    std::function<std::uint64_t(std::size_t place)> placeBytes;
};

struct FillRequest
{
    FillRule rule = FillRule::FirstMisfit;
    double budgetBytes = 0;
    std::optional<std::size_t> maxPerArtist;
    bool albums = false;
    bool spreadArtists = false;
    std::set<std::string> recent; // drawn only once every other file is used up
    // Of a later round of one playlist: the files each artist (by TagCache::artistKey) has in it
    // already, which count against maxPerArtist, and the artist of its last file, which the spread
    // keeps away from the round's first.
    std::map<std::string, std::size_t> perArtistBefore;
    std::optional<std::string> artistBefore;
};

struct DrawnFiles
{
    StringList files; // in play order
    std::vector<std::uint64_t> fileBytes; // what each file itself brings, as FillCosts::fileBytes
    std::uint64_t total = 0; // the files' bytes and their places'
};

// Draws from the pool (in the order the draws count it) as the request asks. The same pool,
// request, costs, tags and random stream give the same files.
DrawnFiles DrawFiles(const CandidatePool& pool, const FillRequest& request, const FillCosts& costs, TagCache& tags,
    platform::RandomSource& random);

} // namespace vantoli::companion
