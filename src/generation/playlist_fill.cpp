/*
 * Turns a pool of candidates into a random playlist: a round draws an index, sizes that file and
 * tests the sum against the budget. A round that goes on has removed its entry, so the loop ends.
 */
#include "generation/playlist_fill.h"
#include "generation/budget.h"

namespace vantoli
{

std::uint64_t FillPlaylist(CandidatePool& pool, StringList& playlist, std::optional<double> budgetMegabytes,
    platform::RandomSource& random, const FileSizer& sizeOf, FillRule rule, std::vector<std::uint64_t>* countedSizes)
{
    const std::optional<double> budgetBytes = BudgetBytes(budgetMegabytes);
    std::uint64_t total = 0;
    std::string path;
    while (pool.count() != 0) {
        const std::size_t drawn = random.Below(pool.count());
        path.assign(pool.item(drawn));
        const std::optional<std::uint64_t> size = sizeOf(path);
        if (!size) {
            pool.removeAt(drawn); // a playlist must never list a file that is not there
            continue;
        }
        // Kept apart from total until the file is taken: with a budget of 100 bytes and 90 used,
        // 20 more is refused and total stays 90.
        const std::uint64_t sum = total + *size;
        if (!budgetBytes || *budgetBytes < static_cast<double>(sum)) {
            // Without a budget no file can fit, so Best stops here too.
            if (rule == FillRule::FirstMisfit || !budgetBytes) {
                break;
            }
            pool.removeAt(drawn);
            continue;
        }
        playlist.push_back(path);
        if (countedSizes != nullptr) {
            countedSizes->push_back(*size);
        }
        pool.removeAt(drawn);
        total = sum;
    }
    return total;
}

} // namespace vantoli
