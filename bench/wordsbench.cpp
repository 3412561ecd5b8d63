// wordsbench: the speed and the memory of libzvdb's word set beside what a
// game writes by hand, run by hand (bench/README.md).
//
//   wordsbench [-r ROUNDS] ZVPACK LIST
//
// LIST (Debian's /usr/share/dict/american-english-insane) is converted to
// ISO 8859-1 with iconv and packed by ZVPACK into a temporary folder once;
// then, in each round (11 by default), one after the other:
//
//   (a) zvdb_words_open of the folder, beside reading the same files whole,
//       zvdb_decode of each and every entry put into a
//       std::unordered_set<std::string>; and the heap each holds once
//       filled (glibc's mallinfo2), beside the entries' text (what
//       zvunpack prints of every file);
//   (b) zvdb_words_contains (its fold included) of 1,000,000 random words,
//       half of them entries and half not, beside zvdb_fold of each and a
//       lookup in that unordered_set;
//   (c) zvdb_words_match of a five-square pattern, beside zvdb_reader over
//       words.5 (in memory) testing each entry as examples/crossword.c does,
//       each that fits handed to the function zvdb_words_match calls:
//       each 5 times in turn, the median of the 5 (the first, after (b) has
//       filled the caches with other data, apart).
//
// Each time is clock_gettime(CLOCK_MONOTONIC) around the work alone; the
// table gives the median of the rounds and the ratio of the medians. Every
// round checks that both sides give the same answers.
#include <zvdb.h>

#include <malloc.h>

#if ZV_DAWGDIC
#include <dawgdic/dawg-builder.h>
#include <dawgdic/dictionary-builder.h>
#include <dawgdic/guide-builder.h>
#endif
#if ZV_MARISA
#include <marisa.h>
#endif
#include <sstream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "wordsbench: %s\n", message.c_str());
    std::exit(1);
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::size_t heapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

std::string readWhole(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    std::string bytes;
    char block[1 << 16];
    for (std::size_t k; (k = std::fread(block, 1, sizeof block, f)) > 0;)
        bytes.append(block, k);
    std::fclose(f);
    return bytes;
}

// The baseline of (a): every file read, decoded, and its entries put into
// set.
void fillByHand(const std::string& folder, std::unordered_set<std::string>& set)
{
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        std::string bytes = readWhole(folder + "/words." + std::to_string(n));
        if (bytes.empty())
            continue;
        std::vector<char> text(zvdb_text_bound(bytes.size(), n));
        std::size_t size = 0;
        if (zvdb_decode(bytes.data(), bytes.size(), n, text.data(), text.size(), &size) != ZVDB_OK)
            die("zvdb_decode failed");
        for (std::size_t at = 0; at < size;) {
            std::size_t end = static_cast<std::size_t>(static_cast<char*>(std::memchr(&text[at], '\n', size - at)) - text.data());
            set.emplace(&text[at], end - at);
            at = end + 1;
        }
    }
}

// examples/crossword.c's test of an entry against squares (lower case and
// '?').
bool fits(const char* entry, std::size_t size, const char* squares)
{
    for (std::size_t i = 0; i < size; i++) {
        char c = entry[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != '?')
            continue;
        if (*squares == '\0')
            return false;
        char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (*squares != '?' && *squares != lower)
            return false;
        squares++;
    }
    return *squares == '\0';
}

int counting(void* context, const char*, size_t)
{
    ++*static_cast<std::size_t*>(context);
    return 1;
}

// What both ways of (c) call for each entry found; the pointer keeps the
// call a call.
int (*volatile handOn)(void*, const char*, size_t) = counting;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 11;
    int opt;
    while ((opt = getopt(argc, argv, "r:")) != -1)
        if (opt == 'r')
            rounds = std::atoi(optarg);
    if (argc - optind != 2 || rounds < 1)
        die("usage: wordsbench [-r ROUNDS] ZVPACK LIST");
    char* program = realpath(argv[optind], nullptr);  // it runs in the folder
    if (!program)
        die(std::string("no program ") + argv[optind]);
    std::string zvpack = program, list = argv[optind + 1];
    std::free(program);

    char dirTemplate[] = "/tmp/wordsbench-XXXXXX";
    if (!mkdtemp(dirTemplate))
        die("mkdtemp failed");
    std::string folder = dirTemplate;
    std::string command = "iconv -f UTF-8 -t ISO-8859-1 -c '" + list + "' > '" + folder + "/list' && cd '" + folder +
                          "' && '" + zvpack + "' list 2>/dev/null && rm list";
    if (std::system(command.c_str()) != 0)
        die("could not pack " + list);

    // The entries' text: what zvunpack prints of every file.
    std::size_t textBytes = 0, entries = 0;
    {
        zvdb_words* w = nullptr;
        if (zvdb_words_open(&w, folder.c_str()) != ZVDB_OK)
            die("zvdb_words_open failed");
        entries = zvdb_words_count(w, 0);
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
            const char* t;
            std::size_t size;
            for (std::size_t i = 0; zvdb_words_get(w, n, i, &t, &size); ++i)
                textBytes += size + 1;
        }
        zvdb_words_free(w);
    }

    // The words asked: half entries (any of them), half not (an entry with
    // a letter changed, and not an entry).
    std::vector<std::string> asked;
    std::size_t askedEntries = 0;
    {
        std::unordered_set<std::string> set;
        fillByHand(folder, set);
        std::vector<const std::string*> all;
        for (const std::string& s : set)
            all.push_back(&s);
        std::sort(all.begin(), all.end(), [](auto a, auto b) { return *a < *b; });
        std::mt19937_64 random(20261224);
        while (asked.size() < 1000000) {
            std::string word = *all[random() % all.size()];
            if (asked.size() % 2) {
                std::size_t at = random() % word.size();
                if (word[at] >= 'a' && word[at] <= 'z')
                    word[at] = static_cast<char>('a' + random() % 26);
                if (set.count(word))
                    continue;
            } else {
                ++askedEntries;
            }
            asked.push_back(word);
        }
    }

    // Whole anagrams: the letters of 1,000 entries, lower case; racks: 200
    // of 7 letters drawn from the entries' letters, and one blank.
    std::vector<std::string> wholes, racks;
    {
        std::mt19937_64 random(20261231);
        std::string pool;
        for (std::size_t i = 0; i < asked.size() && wholes.size() < 1000; i += 2) {
            std::string letters;
            for (char c : asked[i])
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                    letters += static_cast<char>(c | 0x20);
            pool += letters;
            if (!letters.empty())
                wholes.push_back(letters);
        }
        while (racks.size() < 200) {
            std::string rack;
            for (int k = 0; k < 7; ++k)
                rack += pool[random() % pool.size()];
            racks.push_back(rack);
        }
    }
    std::vector<double> tWhole, tRack;
    std::size_t racksFound = 0;

    const char* patterns[] = {"a?p?e", "??a??"};
    std::vector<double> tOpen, tOpenFirst, tIndexAll, tHand, tContains, tFoldFind, tAny, tLetters, tMatch[2], tScan[2], tFirstMatch[2],
        tFirstScan[2];
    std::size_t setHeap = 0, handHeap = 0;
    std::string words5 = readWhole(folder + "/words.5");
    for (int round = 0; round < rounds; ++round) {
        // (a)
        std::size_t before = heapInUse();
        double t0 = now();
        zvdb_words* w = nullptr;
        if (zvdb_words_open(&w, folder.c_str()) != ZVDB_OK)
            die("zvdb_words_open failed");
        tOpen.push_back(now() - t0);
        zvdb_words_free(w);
        t0 = now();
        if (zvdb_words_open(&w, folder.c_str()) != ZVDB_OK)
            die("zvdb_words_open failed");
        zvdb_words_contains(w, asked[0].data(), asked[0].size(), ZVDB_EXACT);
        tOpenFirst.push_back(now() - t0);
        // Every length indexed, as a game that asks of them all has it.
        t0 = now();
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
            std::string a(static_cast<std::size_t>(n), 'a');
            zvdb_words_contains(w, a.data(), a.size(), ZVDB_EXACT);
        }
        tIndexAll.push_back(now() - t0);
        setHeap = heapInUse() - before;

        before = heapInUse();
        t0 = now();
        auto* set = new std::unordered_set<std::string>;
        fillByHand(folder, *set);
        tHand.push_back(now() - t0);
        handHeap = heapInUse() - before;

        // (b)
        std::size_t found = 0;
        t0 = now();
        for (const std::string& word : asked)
            found += zvdb_words_contains(w, word.data(), word.size(), ZVDB_EXACT);
        tContains.push_back(now() - t0);
        std::size_t foundByHand = 0;
        std::string key;
        char folded[1100];
        t0 = now();
        for (const std::string& word : asked) {
            std::size_t size = 0;
            if (zvdb_fold(word.data(), word.size(), folded, sizeof folded, &size) != ZVDB_OK)
                continue;
            key.assign(folded, size);
            foundByHand += set->count(key);
        }
        tFoldFind.push_back(now() - t0);
        if (found != foundByHand || found != askedEntries)
            die("contains: " + std::to_string(found) + " found, by hand " + std::to_string(foundByHand));
        std::size_t any = 0, letters = 0;
        t0 = now();
        for (const std::string& word : asked)
            any += zvdb_words_contains(w, word.data(), word.size(), ZVDB_ANY_CASE);
        tAny.push_back(now() - t0);
        t0 = now();
        for (const std::string& word : asked)
            letters += zvdb_words_contains(w, word.data(), word.size(), ZVDB_LETTERS);
        tLetters.push_back(now() - t0);
        if (any < found || letters < any)
            die("contains: looser matches find fewer");

        // (c)
        for (int p = 0; p < 2; ++p) {
            std::vector<double> ours, theirs;
            for (int repeat = 0; repeat < 5; ++repeat) {
                std::size_t matched = 0;
                t0 = now();
                zvdb_words_match(w, patterns[p], counting, &matched);
                ours.push_back(now() - t0);
                std::size_t scanned = 0;
                t0 = now();
                zvdb_reader* reader = nullptr;
                if (zvdb_reader_new(&reader, words5.data(), words5.size(), 5) != ZVDB_OK)
                    die("zvdb_reader_new failed");
                const char* text;
                std::size_t size;
                // Each entry that fits handed on as the set hands it on, to
                // the same function through a pointer.
                while (zvdb_reader_next(reader, &text, &size))
                    if (fits(text, size, patterns[p]))
                        handOn(&scanned, text, size);
                zvdb_reader_free(reader);
                theirs.push_back(now() - t0);
                // The scan reports duplicates; the set each distinct text once.
                if (matched == 0 || matched > scanned)
                    die(std::string("match ") + patterns[p] + ": " + std::to_string(matched) + " beside " +
                        std::to_string(scanned));
            }
            tFirstMatch[p].push_back(ours[0]);
            tFirstScan[p].push_back(theirs[0]);
            tMatch[p].push_back(median(ours));
            tScan[p].push_back(median(theirs));
        }
        // (d) whole anagrams of entries' letters, and racks of 7 and a blank.
        std::size_t anagramsFound = 0, rackFound = 0;
        t0 = now();
        for (const std::string& letters : wholes)
            zvdb_words_anagrams(w, letters.c_str(), 0, 1, counting, &anagramsFound);
        tWhole.push_back(now() - t0);
        t0 = now();
        for (const std::string& rack : racks)
            zvdb_words_anagrams(w, rack.c_str(), 1, 0, counting, &rackFound);
        tRack.push_back(now() - t0);
        if (anagramsFound < wholes.size())
            die("anagrams: an entry's own letters found nothing");
        racksFound = rackFound;
        delete set;
        zvdb_words_free(w);
    }
    // The peers, where they are installed, over the distinct texts of the
    // entries: each one's memory, its load from its own file (in memory),
    // its exact lookup of the same words (no fold), and dawgdic's walk of a
    // rack (a letter of the rack or the blank at each letter, a space, an
    // apostrophe or a hyphen free), which counts what zvdb_words_anagrams
    // reports.
    std::vector<std::string> texts;
    {
        zvdb_words* w = nullptr;
        if (zvdb_words_open(&w, folder.c_str()) != ZVDB_OK)
            die("zvdb_words_open failed");
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
            const char* t;
            std::size_t size;
            for (std::size_t i = 0; zvdb_words_get(w, n, i, &t, &size); ++i)
                texts.emplace_back(t, size);
        }
        zvdb_words_free(w);
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    }
    struct Peer {
        const char* name;
        double memory, load, contains, rack;
    };
    std::vector<Peer> peers;
#if ZV_DAWGDIC
    {
        dawgdic::DawgBuilder builder;
        for (const std::string& t : texts)
            if (!builder.Insert(t.c_str(), t.size(), 0))
                die("dawgdic: Insert failed");
        dawgdic::Dawg dawg;
        builder.Finish(&dawg);
        dawgdic::Dictionary built;
        dawgdic::Guide guide;
        if (!dawgdic::DictionaryBuilder::Build(dawg, &built) || !dawgdic::GuideBuilder::Build(dawg, built, &guide))
            die("dawgdic: Build failed");
        std::ostringstream file;
        built.Write(&file);
        std::string bytes = file.str();
        std::vector<double> load, contains, rack;
        dawgdic::Dictionary dict;
        std::size_t found = 0, walked = 0;
        for (int round = 0; round < rounds; ++round) {
            std::istringstream in(bytes);
            double t0 = now();
            dawgdic::Dictionary loaded;
            loaded.Read(&in);
            load.push_back(now() - t0);
            dict.Swap(&loaded);
            found = 0;
            t0 = now();
            for (const std::string& word : asked)
                found += dict.Contains(word.data(), word.size());
            contains.push_back(now() - t0);
            if (found != askedEntries)
                die("dawgdic: contains found " + std::to_string(found));
            walked = 0;
            t0 = now();
            for (const std::string& r : racks) {
                int have[26] = {};
                for (char c : r)
                    ++have[c - 'a'];
                int blanks = 1;
                auto walk = [&](auto&& self, dawgdic::BaseType index) -> void {
                    if (index != dict.root() && dict.has_value(index))
                        ++walked;
                    for (dawgdic::UCharType c = guide.child(index); c;) {
                        dawgdic::BaseType next = index;
                        if (!dict.Follow(static_cast<dawgdic::CharType>(c), &next))
                            break;
                        unsigned char lower = static_cast<unsigned char>(c | 0x20);
                        if (lower >= 'a' && lower <= 'z') {
                            if (have[lower - 'a'] > 0) {
                                --have[lower - 'a'];
                                self(self, next);
                                ++have[lower - 'a'];
                            } else if (blanks > 0) {
                                --blanks;
                                self(self, next);
                                ++blanks;
                            }
                        } else {
                            self(self, next);  // a space, an apostrophe, a hyphen
                        }
                        c = guide.sibling(next);
                    }
                };
                walk(walk, dict.root());
            }
            rack.push_back(now() - t0);
        }
        if (walked != racksFound)
            die("dawgdic: the racks found " + std::to_string(walked) + ", libzvdb " + std::to_string(racksFound));
        peers.push_back({"dawgdic", static_cast<double>(dict.total_size() + guide.total_size()), median(load),
                         median(contains), median(rack)});
    }
#endif
#if ZV_MARISA
    {
        marisa::Keyset keys;
        for (const std::string& t : texts)
            keys.push_back(t.data(), t.size());
        marisa::Trie built;
        built.build(keys);
        std::ostringstream file;
        file << built;
        std::string bytes = file.str();
        std::vector<double> load, contains;
        marisa::Trie trie;
        for (int round = 0; round < rounds; ++round) {
            std::istringstream in(bytes);
            double t0 = now();
            marisa::Trie loaded;
            in >> loaded;
            load.push_back(now() - t0);
            trie.swap(loaded);
            marisa::Agent agent;
            std::size_t found = 0;
            t0 = now();
            for (const std::string& word : asked) {
                agent.set_query(word.data(), word.size());
                found += trie.lookup(agent);
            }
            contains.push_back(now() - t0);
            if (found != askedEntries)
                die("marisa: contains found " + std::to_string(found));
        }
        peers.push_back({"marisa-trie", static_cast<double>(trie.io_size()), median(load), median(contains), 0});
    }
#endif
    std::system(("rm -rf '" + folder + "'").c_str());

    std::printf("wordsbench: %s, %zu entries, %zu bytes of text; medians of %d rounds\n\n", list.c_str(), entries,
                textBytes, rounds);
    std::printf("| measure | libzvdb | by hand | ratio | target |\n| --- | ---: | ---: | ---: | ---: |\n");
    auto row = [](const char* what, double ours, double theirs, const char* target) {
        std::printf("| %s | %.2f ms | %.2f ms | %.3f | %s |\n", what, ours * 1e3, theirs * 1e3, ours / theirs, target);
    };
    row("open (zvdb_words_open / read, zvdb_decode, unordered_set)", median(tOpen), median(tHand), "at most 0.5");
    std::printf("| open | %.2f ms | | | at most 2 ms |\n", median(tOpen) * 1e3);
    std::printf("| open and a first contains | %.2f ms | | | at most 5 ms |\n", median(tOpenFirst) * 1e3);
    std::printf("| every length indexed, after open | %.2f ms | | | |\n", median(tIndexAll) * 1e3);
    std::printf("| memory held, every length indexed (set / unordered_set), of the text | %.2f | %.2f | %.3f | at most 1.0 |\n",
                static_cast<double>(setHeap) / static_cast<double>(textBytes),
                static_cast<double>(handHeap) / static_cast<double>(textBytes),
                static_cast<double>(setHeap) / static_cast<double>(handHeap));
    row("1e6 contains, EXACT (/ zvdb_fold and unordered_set)", median(tContains), median(tFoldFind), "at most 0.5");
    row("1e6 contains, ANY_CASE (beside the same)", median(tAny), median(tFoldFind), "");
    row("1e6 contains, LETTERS (beside the same)", median(tLetters), median(tFoldFind), "");
    for (int p = 0; p < 2; ++p) {
        std::string what = std::string("match ") + patterns[p] + " (/ zvdb_reader of words.5 and crossword's test)";
        row(what.c_str(), median(tMatch[p]), median(tScan[p]), "at most 0.25");
    }
    for (int p = 0; p < 2; ++p) {
        std::string what = std::string("match ") + patterns[p] + ", the first of a round (beside the same)";
        row(what.c_str(), median(tFirstMatch[p]), median(tFirstScan[p]), "");
    }
    row("1,000 whole anagrams of entries' letters", median(tWhole), median(tWhole), "no slower than 1.3.0");
    row("200 racks of 7 and a blank", median(tRack), median(tRack), "");
    std::printf("\n| beside | memory of the text | load | contains (fold included: libzvdb; exact: peer) | rack of 7 and a blank |\n"
                "| --- | ---: | ---: | ---: | ---: |\n");
    std::printf("| libzvdb | %.2f | %.2f ms | %.1f ns | %.3f ms |\n", static_cast<double>(setHeap) / textBytes,
                median(tOpen) * 1e3, median(tContains) * 1e9 / asked.size(), median(tRack) * 1e3 / racks.size());
    for (const Peer& p : peers) {
        std::printf("| %s | %.2f | %.2f ms | %.1f ns | ", p.name, p.memory / textBytes, p.load * 1e3,
                    p.contains * 1e9 / asked.size());
        if (p.rack > 0)
            std::printf("%.3f ms |\n", p.rack * 1e3 / racks.size());
        else
            std::printf("|\n");
        std::printf("| libzvdb / %s | %.3f | %.3f | %.3f | %s |\n", p.name,
                    static_cast<double>(setHeap) / p.memory, median(tOpen) / p.load, median(tContains) / p.contains,
                    p.rack > 0 ? std::to_string(median(tRack) / p.rack).c_str() : "");
    }
    if (peers.empty())
        std::printf("| (no peer installed: Debian's libdawgdic-dev, libmarisa-dev) | | | | |\n");
    return 0;
}
