/*
 * Draws files, or whole albums, at random into a byte budget, those not played recently first.
 * DrawFiles splits the candidates into a fresh and a recent pool, and fillFreshFirst runs
 * FillPlaylist over them with a sizer that looks at what is drawn so far, since an item's cost
 * depends on the place it would take. Both ways give the files in order with their own bytes,
 * while the total also counts what their places cost. Tags come through the TagCache, which keeps
 * them by path.
 */
#include "companion/fill_plan.h"

#include "companion/artist_spread.h"
#include "generation/budget.h"
#include "platform/ascii_case.h"
#include "platform/path_rules.h"

#include <algorithm>

namespace vantoli::companion
{
namespace
{

// Fills from the fresh candidates, then, once every one of them is drawn or out of the draw (it
// cannot be read, or its artist has had its share), from the recent ones: a recent file never takes
// room that a fresh one too large for it leaves.
std::uint64_t fillFreshFirst(CandidatePool& fresh, CandidatePool& recent, StringList& drawn, const FillRequest& request,
    platform::RandomSource& random, const FileSizer& sizeOf, std::vector<std::uint64_t>& counted)
{
    const std::size_t freshFiles = fresh.count();
    const std::size_t drawnBefore = drawn.size();
    std::size_t outOfTheDraw = 0;
    // Counts the files the sizer refuses, so that they can be told from those that were merely too
    // large for the room left.
    const FileSizer freshSize = [&](const std::string& item) {
        std::optional<std::uint64_t> bytes = sizeOf(item);
        if (!bytes) {
            ++outOfTheDraw;
        }
        return bytes;
    };
    std::uint64_t total = FillPlaylist(
        fresh, drawn, request.budgetBytes / kBytesPerMegabyte, random, freshSize, request.rule, &counted);
    // With 10 fresh files, 7 drawn and 3 refused let the recent ones in; 7 drawn, 2 refused and 1
    // too large do not. With no fresh file at all, the recent ones get the whole budget.
    if (recent.count() != 0 && drawn.size() - drawnBefore + outOfTheDraw == freshFiles) {
        const double left = std::max(0.0, request.budgetBytes - static_cast<double>(total));
        total += FillPlaylist(recent, drawn, left / kBytesPerMegabyte, random, sizeOf, request.rule, &counted);
    }
    return total;
}

// An album's files in track order: by track number where the tags give one, then by path.
std::vector<std::string> inTrackOrder(std::vector<std::string> files, TagCache& tags)
{
    const auto trackOf = [&tags](const std::string& path) {
        const std::optional<TrackTags>& found = tags.of(path);
        // A file without a track number sorts after the numbered ones. Files with equal numbers
        // keep the order they came in, as the sort is stable.
        return found && found->track > 0 ? found->track : 1 << 30;
    };
    std::stable_sort(files.begin(), files.end(),
        [&](const std::string& a, const std::string& b) { return trackOf(a) < trackOf(b); });
    return files;
}

// An album is the files that share a parent folder. The folders' paths are what is drawn, and the
// drawn ones are turned back into files at the end. The limit per artist and the spreading of
// artists play no part here.
DrawnFiles drawAlbums(const CandidatePool& pool, const FillRequest& request, const FillCosts& costs, TagCache& tags,
    platform::RandomSource& random)
{
    std::map<std::string, std::vector<std::string>> albumFiles;
    StringList albumOrder;
    for (std::size_t k = 0; k < pool.count(); ++k) {
        const std::string path(pool.item(k));
        std::vector<std::string>& files = albumFiles[std::string(platform::ParentOf(path))];
        // An empty list means that the folder is new, so albumOrder follows the pool and not the
        // map's sorting.
        if (files.empty()) {
            albumOrder.push_back(std::string(platform::ParentOf(path)));
        }
        files.push_back(path);
    }
    CandidatePool fresh;
    CandidatePool recent;
    for (const std::string& album : albumOrder) {
        // One recently played file makes the whole album recent.
        const bool played = std::ranges::any_of(
            albumFiles[album], [&request](const std::string& file) { return request.recent.count(file) != 0; });
        (played ? recent : fresh).add(album);
    }
    // An album counts its files that can be read, at the places they would take.
    struct Sized
    {
        std::vector<std::string> files;
        std::vector<std::uint64_t> bytes;
    };
    std::map<std::string, Sized> sized;
    StringList drawnAlbums;
    std::size_t placesTaken = 0;
    std::size_t albumsCounted = 0;
    const FileSizer sizeOf = [&](const std::string& album) -> std::optional<std::uint64_t> {
        // Albums drawn since the last call are added first: after albums of 12 and 10 files, the
        // next one's files are counted from place 22 on.
        for (; albumsCounted < drawnAlbums.size(); ++albumsCounted) {
            placesTaken += sized[drawnAlbums[albumsCounted]].files.size();
        }
        Sized entry;
        std::uint64_t total = 0;
        for (const std::string& file : inTrackOrder(albumFiles[album], tags)) {
            if (const std::optional<std::uint64_t> bytes = costs.fileBytes(file)) {
                total += *bytes + costs.placeBytes(placesTaken + entry.files.size());
                entry.files.push_back(file);
                // The file's bytes are kept without its place's cost, which goes into the total
                // alone.
                entry.bytes.push_back(*bytes);
            }
        }
        if (entry.files.empty()) {
            return std::nullopt;
        }
        // Kept for the count of places above and for the list of files below, both of which look
        // up drawn albums here.
        sized[album] = std::move(entry);
        return total;
    };
    std::vector<std::uint64_t> counted;
    DrawnFiles drawn;
    drawn.total = fillFreshFirst(fresh, recent, drawnAlbums, request, random, sizeOf, counted);
    for (const std::string& album : drawnAlbums) {
        const Sized& files = sized[album];
        drawn.files.insert(drawn.files.end(), files.files.begin(), files.files.end());
        drawn.fileBytes.insert(drawn.fileBytes.end(), files.bytes.begin(), files.bytes.end());
    }
    return drawn;
}

} // namespace

const std::optional<TrackTags>& TagCache::of(const std::string& path)
{
    auto found = m_tags.find(path);
    if (found == m_tags.end()) {
        // A failed read is kept as well, so the file is not tried again.
        found = m_tags.emplace(path, ReadTrackTags(path)).first;
    }
    return found->second;
}

std::string TagCache::artistKey(const std::string& path)
{
    const std::optional<TrackTags>& tags = of(path);
    std::string artist = tags ? tags->artist : std::string();
    // For a name of blanks alone both searches find nothing: the first erase empties it, and the
    // second then starts at 0, which is allowed on an empty string.
    artist.erase(0, artist.find_first_not_of(' '));
    artist.erase(artist.find_last_not_of(' ') + 1);
    if (artist.empty()) {
        // The path makes the key the file's own, so files without an artist do not share one
        // limit.
        return std::string(1, '\0') + path; // no tag holds a NUL, so no artist is named so
    }
    return platform::LowerAsciiText(artist);
}

DrawnFiles DrawFiles(const CandidatePool& pool, const FillRequest& request, const FillCosts& costs, TagCache& tags,
    platform::RandomSource& random)
{
    if (request.albums) {
        return drawAlbums(pool, request, costs, tags, random);
    }
    CandidatePool fresh;
    CandidatePool recent;
    for (std::size_t k = 0; k < pool.count(); ++k) {
        (request.recent.count(std::string(pool.item(k))) != 0 ? recent : fresh).add(pool.item(k));
    }
    DrawnFiles drawn;
    std::map<std::string, std::size_t> perArtist = request.perArtistBefore; // of the files drawn so far
    std::size_t artistsCounted = 0;
    const FileSizer sizeOf = [&](const std::string& path) -> std::optional<std::uint64_t> {
        if (request.maxPerArtist) {
            // Brings the artists' counts up to the files drawn since the last call. With a limit
            // of 2, one file from before and one drawn now, the artist's next file is refused.
            for (; artistsCounted < drawn.files.size(); ++artistsCounted) {
                ++perArtist[tags.artistKey(drawn.files[artistsCounted])];
            }
            if (perArtist[tags.artistKey(path)] >= *request.maxPerArtist) {
                return std::nullopt; // that artist has had its share: out of the draw for good
            }
        }
        const std::optional<std::uint64_t> bytes = costs.fileBytes(path);
        if (!bytes) {
            return std::nullopt;
        }
        // The file would land after those already drawn, so their number is its place.
        return *bytes + costs.placeBytes(drawn.files.size());
    };
    std::vector<std::uint64_t> counted;
    drawn.total = fillFreshFirst(fresh, recent, drawn.files, request, random, sizeOf, counted);
    // Takes each place's cost off again, leaving the file's own bytes. This must come before the
    // spreading, which moves files to other places while the counts are in drawing order.
    for (std::size_t place = 0; place < counted.size(); ++place) {
        drawn.fileBytes.push_back(counted[place] - costs.placeBytes(place));
    }
    if (request.spreadArtists) {
        std::vector<std::string> artists;
        for (const std::string& file : drawn.files) {
            artists.push_back(tags.artistKey(file));
        }
        // Files and bytes move by the same index, so they stay matched.
        DrawnFiles spread{{}, {}, drawn.total};
        for (const std::size_t k : SpreadOrder(artists, request.artistBefore)) {
            spread.files.push_back(drawn.files[k]);
            spread.fileBytes.push_back(drawn.fileBytes[k]);
        }
        return spread;
    }
    return drawn;
}

} // namespace vantoli::companion
