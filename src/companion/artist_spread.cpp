/*
 * Builds the order greedily from one queue of file indices per artist. Each round scans all the
 * queues, takes the front of the best one and bars that artist from the next round. Emptied queues
 * stay in the map, so the pointers kept to its keys remain valid.
 */
#include "companion/artist_spread.h"

#include <deque>
#include <map>

namespace vantoli::companion
{

std::vector<std::size_t> SpreadOrder(const std::vector<std::string>& artists, const std::optional<std::string>& before)
{
    std::map<std::string, std::deque<std::size_t>> left; // each artist's files in draw order
    for (std::size_t i = 0; i < artists.size(); ++i) {
        left[artists[i]].push_back(i);
    }
    std::vector<std::size_t> order;
    order.reserve(artists.size());
    const std::string* previous = before ? &*before : nullptr;
    // Artists A, A, B, A give 0, 2, 1, 3: A has most left, B must follow, then A twice as nothing
    // else remains.
    while (order.size() < artists.size()) {
        const std::pair<const std::string, std::deque<std::size_t>>* best = nullptr;
        for (const auto& artist : left) {
            if (artist.second.empty() || (previous != nullptr && artist.first == *previous)) {
                continue;
            }
            if (best == nullptr || artist.second.size() > best->second.size()
                || (artist.second.size() == best->second.size() && artist.second.front() < best->second.front())) {
                best = &artist;
            }
        }
        // Not reached with previous null, since files remain and no artist would have been barred.
        if (best == nullptr) {
            best = &*left.find(*previous); // only the artist just placed has files left
        }
        auto& files = left[best->first];
        order.push_back(files.front());
        files.pop_front();
        previous = &best->first;
    }
    return order;
}

} // namespace vantoli::companion
