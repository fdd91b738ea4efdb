// Builds a synthetic music library for the benchmarks: genre/artist/album folders of about twelve
// MP3 files each, with the covers, notes, lossless albums, hidden files and odd names that real
// collections hold. Every file is sparse, so a million of them take inodes but no disk space. The
// content depends only on the MP3 count: a fixed seed per artist, whatever the number of threads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

// Mixed with each artist's index in planArtist, so changing it gives other names, sizes and album
// counts for the same MP3 count.
constexpr std::uint64_t kSeed = 0x5EED'0F'7A17'0001ULL;
constexpr std::uint64_t kMegabyte = 1024 * 1024;

constexpr std::array<std::string_view, 24> kGenres = {"Alternative", "Ambient", "Blues", "Classical", "Country",
    "Dance", "Electronic", "Folk", "Funk", "Hip-Hop", "Indie", "Jazz", "Latin", "Metal", "Pop", "Punk", "Reggae",
    "Rock", "Soul", "Soundtrack", "Swing", "Techno", "World", "Various Artists"};

constexpr std::array<std::string_view, 32> kWords
    = {"Silver", "Harbor", "Midnight", "Echo", "Paper", "River", "Static", "Golden", "Velvet", "Northern", "Lights",
        "Glass", "Hollow", "Summer", "Ghost", "Radio", "Wild", "Electric", "Stone", "Blue", "Morning", "Fire", "Shadow",
        "Ocean", "Desert", "Neon", "Broken", "Crystal", "Iron", "Garden", "Thunder", "Honey"};

// Names the way taggers and rippers leave them: accents in UTF-8, and now and then a Latin-1 byte
// that is not valid UTF-8 at all.
constexpr std::array<std::string_view, 6> kAccented = {"Caf\xc3\xa9", "Bj\xc3\xb8rn",
    "Stra\xc3\x9f"
    "e",
    "Se\xc3\xb1or", "M\xc3\xb6tley", "Caf\xe9"};

// One artist's source of chance. Each call takes one engine output, so a draw added, dropped or
// moved shifts the draws after it and changes the rest of that artist.
class Draws
{
public:
    explicit Draws(std::uint64_t seed)
        : m_engine(seed)
    { }
    // The engine's raw output is fixed by the standard; the distributions are not, so none is used.
    std::uint64_t below(std::uint64_t n) { return m_engine() % n; }
    // Both ends are included: between(1, 4) is 1 + below(4), which gives 1 to 4. `high` must not
    // be less than `low`.
    std::uint64_t between(std::uint64_t low, std::uint64_t high) { return low + below(high - low + 1); }
    // Counted in thousandths, as in permille: percent(5) holds for the 50 remainders 0 to 49 out
    // of 1000.
    bool percent(std::uint64_t p) { return below(1000) < p * 10; }
    bool permille(std::uint64_t p) { return below(1000) < p; }
    std::string_view word() { return kWords[below(kWords.size())]; }

private:
    std::mt19937_64 m_engine;
};

// A file that is decided on but not yet made; makeSparseFile later turns `size` into the file's
// length.
struct PlannedFile
{
    std::string path; // relative to the library's root
    std::uint64_t size;
};

// Used at three levels: for one artist's plan, for one builder thread's share and for the whole
// library.
struct Counts
{
    // For an artist this covers its own folder, its albums and their discs. The root and the genre
    // folders are added in main.
    std::uint64_t folders = 0;
    std::uint64_t mp3 = 0; // the files a walk for "*.mp3" must find
    std::uint64_t other = 0;
    // Includes the "._" companions, which end in ".mp3" but are kept out of `mp3`.
    std::uint64_t hidden = 0;
};

// Only a plan: making one touches no disk, so main can plan each artist once to count its files
// and again to build it.
struct Artist
{
    std::vector<std::string> folders; // parents before children
    std::vector<PlannedFile> files;
    Counts counts;
};

// Number 7 with the words Echo and Paper gives "07 - Echo Paper". The number keeps the names
// within an album apart, since words may repeat.
std::string trackName(Draws& draws, std::uint64_t number)
{
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02u - ", static_cast<unsigned>(number));
    std::string name = prefix;
    const std::uint64_t words = draws.between(1, 4);
    for (std::uint64_t i = 0; i < words; ++i) {
        name.append(i == 0 ? "" : " ").append(draws.word());
    }
    return name;
}

std::string_view mp3Extension(Draws& draws)
{
    // Rolls 0 to 3 give ".MP3", 4 and 5 give ".Mp3" and the other 94 give ".mp3", so a walk that
    // matches case exactly misses about 6 files in 100.
    const std::uint64_t roll = draws.below(100);
    return roll < 4 ? ".MP3" : roll < 6 ? ".Mp3" : ".mp3";
}

// One artist's folders and files, and no more MP3 files than `mp3Left`.
Artist planArtist(std::uint64_t index, std::uint64_t mp3Left)
{
    // The seed comes from the index alone, so neither the thread nor the order of building
    // matters. `mp3Left` cuts the plan short but does not choose the names before the cut.
    Draws draws(kSeed ^ (index * 0x9E3779B97F4A7C15ULL));
    Artist artist;
    std::string artistName;
    // The last entry of kAccented, the one that is not valid UTF-8, is used just here; the branch
    // below draws from the first five.
    if (draws.permille(2)) {
        artistName = std::string(kAccented[5]) + " " + std::string(draws.word());
    } else if (draws.percent(5)) {
        artistName = std::string(kAccented[draws.below(5)]) + " " + std::string(draws.word());
    } else {
        artistName = std::string(draws.word()) + " " + std::string(draws.word());
        if (draws.percent(20)) {
            artistName.append(" & The ").append(draws.word()).append("s");
        }
    }
    artistName.append(" ").append(std::to_string(index)); // unique within its genre
    // Artists go round the 24 genres in turn: indexes 0 and 24 both land in the first. The genre
    // folder is not in the artist's list, because main makes it before any builder starts.
    const std::string artistDir = std::string(kGenres[index % kGenres.size()]) + "/" + artistName;
    artist.folders.push_back(artistDir);

    // The pointer to member chooses the counter, so a file cannot join the list without being
    // counted.
    auto add = [&artist](std::string path, std::uint64_t size, std::uint64_t Counts::*kind) {
        artist.files.push_back({std::move(path), size});
        ++(artist.counts.*kind);
    };

    const std::uint64_t albums = draws.between(1, 8);
    std::uint64_t year = draws.between(1960, 1995);
    // Lossless albums leave `mp3Left` as it is, so an artist may end with no MP3 file at all.
    for (std::uint64_t album = 0; album < albums && mp3Left != 0; ++album) {
        // The year grows by at least one per album, which keeps the folder names distinct even
        // when the same two words come up again.
        year += draws.between(1, 3);
        const std::string albumDir = artistDir + "/" + std::to_string(year) + " - " + std::string(draws.word()) + " "
            + std::string(draws.word());
        artist.folders.push_back(albumDir);
        const std::uint64_t tracks = draws.between(6, 18);
        const bool lossless = draws.percent(5);
        const bool twoDiscs = tracks >= 10 && draws.percent(3);
        const bool appleDouble = draws.percent(1);
        // These follow the album's own folder in the list, since buildArtist makes the folders in
        // list order.
        if (twoDiscs) {
            artist.folders.push_back(albumDir + "/CD1");
            artist.folders.push_back(albumDir + "/CD2");
        }
        // A lossless album gets all its tracks, while an MP3 album stops at the track that uses up
        // `mp3Left`.
        for (std::uint64_t track = 1; track <= tracks && (lossless || mp3Left != 0); ++track) {
            // With 11 tracks, 11 / 2 is 5: tracks 1 to 5 go to CD1 and 6 to 11 to CD2.
            const std::string dir = twoDiscs ? albumDir + (track <= tracks / 2 ? "/CD1" : "/CD2") : albumDir;
            const std::string name = trackName(draws, track);
            if (lossless) {
                add(dir + "/" + name + ".flac", draws.between(15 * kMegabyte, 45 * kMegabyte), &Counts::other);
                continue;
            }
            add(dir + "/" + name + std::string(mp3Extension(draws)), draws.between(3 * kMegabyte, 12 * kMegabyte),
                &Counts::mp3);
            // Cannot wrap below zero: the loop's condition lets an MP3 track in only while some
            // are left.
            --mp3Left;
            if (appleDouble) {
                add(dir + "/._" + name + ".mp3", 4096, &Counts::hidden);
            }
        }
        add(albumDir + "/cover.jpg", draws.between(40'000, 600'000), &Counts::other);
        // Each extra is drawn for on its own, so an album can have none of them or all five. Like
        // the cover, they go in the album's folder, not in a disc's.
        const std::array<std::pair<std::uint64_t, std::string_view>, 5> extras
            = {{{50, "folder.jpg"}, {30, "info.txt"}, {25, "album.nfo"}, {20, "album.m3u"}, {15, "rip.log"}}};
        for (const auto& [chance, name] : extras) {
            if (draws.percent(chance)) {
                add(albumDir + "/" + std::string(name), draws.between(1'000, 8'000), &Counts::other);
            }
        }
        if (draws.percent(5)) {
            add(albumDir + "/.DS_Store", 6148, &Counts::hidden);
        }
    }
    artist.counts.folders = artist.folders.size();
    return artist;
}

// The parent must exist already, and a folder that is there already counts as a failure.
bool makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool makeSparseFile(const std::string& path, std::uint64_t size)
{
    // O_EXCL makes a name planned twice an error instead of one file counted as two.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Extending an empty file leaves a hole, so the length is set without writing data. The result
    // is kept so that the descriptor is closed either way.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return sized;
}

// Makes every folder before the first file, and stops at the first failure, leaving what was made
// so far in place.
bool buildArtist(const std::string& root, const Artist& artist)
{
    for (const std::string& folder : artist.folders) {
        if (!makeFolder(root + "/" + folder)) {
            return false;
        }
    }
    for (const PlannedFile& file : artist.files) {
        if (!makeSparseFile(root + "/" + file.path, file.size)) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr,
            "usage: %s ROOT MP3-COUNT\n"
            "Builds the library in ROOT.partial and renames it to ROOT when it is complete.\n",
            argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::uint64_t mp3Wanted = std::strtoull(argv[2], nullptr, 10);
    const std::string partial = root + ".partial";
    if (::access(root.c_str(), F_OK) == 0) {
        std::fprintf(stderr, "%s exists already\n", root.c_str());
        return 1;
    }
    if (::access(partial.c_str(), F_OK) == 0) {
        std::fprintf(stderr, "%s is left from a build that did not finish: remove it first\n", partial.c_str());
        return 1;
    }

    // How many artists make up the count; each artist is planned again, identically, when built.
    std::vector<std::uint64_t> mp3Before; // the MP3 count of the artists before each one
    // If 100 are wanted and artist 0 has 60, the list becomes 0, 60 and artist 1 may have at most
    // 40. The sum cannot pass the wanted count, as planArtist respects what is left. An artist
    // without MP3 files still gets its entry.
    for (std::uint64_t made = 0; made < mp3Wanted;) {
        mp3Before.push_back(made);
        made += planArtist(mp3Before.size() - 1, mp3Wanted - made).counts.mp3;
    }

    Counts total;
    total.folders = 1 + kGenres.size();
    if (!makeFolder(partial)) {
        return 1;
    }
    for (std::string_view genre : kGenres) {
        if (!makeFolder(partial + "/" + std::string(genre))) {
            return 1;
        }
    }
    // Hands out the artists: each increment gives an index to one thread only, so no two build the
    // same folders.
    std::atomic<std::uint64_t> next = 0;
    std::atomic<bool> failed = false;
    // hardware_concurrency may return 0, hence the minimum of one. The threads keep references to
    // the elements, so the vector must not be resized while they run.
    std::vector<Counts> perThread(std::max(1U, std::thread::hardware_concurrency()));
    std::vector<std::thread> builders;
    builders.reserve(perThread.size());
    for (Counts& counts : perThread) {
        builders.emplace_back([&, &counts = counts] {
            // The flag is read before each artist, so after a failure the other threads finish the
            // one in hand and take no more.
            for (std::uint64_t index = next++; index < mp3Before.size() && !failed; index = next++) {
                // Must be the same limit as in the counting loop above, or the plan would differ
                // from the one that was counted.
                const Artist artist = planArtist(index, mp3Wanted - mp3Before[index]);
                if (!buildArtist(partial, artist)) {
                    failed = true;
                }
                counts.folders += artist.counts.folders;
                counts.mp3 += artist.counts.mp3;
                counts.other += artist.counts.other;
                counts.hidden += artist.counts.hidden;
            }
        });
    }
    // Once all are joined, their counts can be read without a lock.
    for (std::thread& builder : builders) {
        builder.join();
    }
    // The partial folder stays behind, and the next run refuses to start until it is removed.
    if (failed) {
        return 1;
    }
    for (const Counts& counts : perThread) {
        total.folders += counts.folders;
        total.mp3 += counts.mp3;
        total.other += counts.other;
        total.hidden += counts.hidden;
    }
    // ROOT gets its name only now, so a build that stops halfway is never taken for a finished
    // library.
    if (::rename(partial.c_str(), root.c_str()) != 0) {
        std::fprintf(stderr, "cannot rename %s: %s\n", partial.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("%s: %llu folders, %llu mp3 files, %llu other files, %llu hidden files\n", root.c_str(),
        static_cast<unsigned long long>(total.folders), static_cast<unsigned long long>(total.mp3),
        static_cast<unsigned long long>(total.other), static_cast<unsigned long long>(total.hidden));
    return 0;
}
