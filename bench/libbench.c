/*
 * libbench: the speed of libzvdb in memory, in one process, beside
 * libzstd's, run by hand (bench/README.md).
 *
 *   libbench [-r ROUNDS] [-c CORPUS] ZVPACK ZVUNPACK
 *
 * CORPUS is bench/run's corpus (by default corpus.txt in ZVBENCH_DIR, or
 * in ${XDG_CACHE_HOME:-~/.cache}/zvbench, as bench/run keeps it; `bench/run
 * -c` makes it); ZVPACK and ZVUNPACK are the programs the results are
 * checked against. ZVB_ROUNDS sets the rounds (default 11; -r wins). From the corpus it makes the large words.11
 * of bench/run (8 copies of every 11-letter entry) with a writer, and its
 * text with zvunpack; then, in each round, one after the other:
 *
 *   (a) zvdb_decode of words.11 into a buffer of zvdb_text_bound, and
 *       ZSTD_decompress of its text compressed by ZSTD_compress level 1;
 *   (b) zvdb_reader_next over every entry of words.11, each copied out,
 *       and beside it only looked at;
 *   (c) the corpus written through 40 writers, each entry routed by
 *       zvdb_letters to zvdb_writer_add on writers[n - 1]; the same by
 *       zvdb_writers_add (one fold for both) and by
 *       zvdb_writers_add_padded (no copy of the entry); and ZSTD_compress
 *       level 1 of the corpus.
 *
 * (a), (b) and (c) are measured for each kernel path the library has that
 * the processor runs (portable, sse2, ssse3, avx2, avx512), one after the
 * other in each round: the library is made to see a processor of only
 * that path's features (paths.cpp), so that each writer and reader takes
 * the path such a processor would, as the paths tests force them; a path
 * the processor lacks is named on standard error and left out.
 *
 * Each time is clock_gettime(CLOCK_MONOTONIC) around the call alone, with
 * the buffers allocated and touched before; the table gives the median of
 * the rounds of each, a path on each row, and the ratio of the medians. Every round checks what
 * it measured: the text is zvunpack's byte for byte, the writers' bytes
 * are as many as zvpack's files hold (and, once before the rounds, those
 * very bytes, on every path), the compressed text comes back.
 */
#define _XOPEN_SOURCE 700 /* realpath, and POSIX 2008 */

#include <zvdb.h>
#include <zstd.h>

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define LARGE_LENGTH 11
#define LARGE_COPIES 8
#define SINK_AT (1 << 16) /* a writer's bytes are emptied past this */
#define EMPTY_EVERY 4096  /* entries between looks at the writers */

/* The kernel paths (paths.cpp): a level is a processor of fewer
   features, from the least (portable) to the most; the writers and
   readers made after zvbench_use_level take its paths, which it names. */
int zvbench_levels(void);
const char *zvbench_level_name(int level);
int zvbench_level_runs(int level);
void zvbench_use_level(int level, const char **reader, const char **writer);
/* The CRC-32's kernels (zip_paths.cpp), slowest first. */
int zvbench_crc_paths(void);
const char *zvbench_crc_path_name(int path);
int zvbench_crc_path_runs(int path);
void zvbench_use_crc_path(int path);

static const char *tempDir;

static void removeTemp(void);

static void die(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("libbench: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    removeTemp();
    exit(1);
}

static void *grab(size_t size)
{
    void *p = malloc(size ? size : 1);
    if (!p)
        die("out of memory (%zu bytes)", size);
    /* Touched now, so that no round pays for its pages. */
    memset(p, 0, size);
    return p;
}

typedef struct {
    unsigned char *data;
    size_t size;
} Bytes;

/* The whole file, with `padding` readable bytes of 0 past its end. */
static Bytes readFile(const char *path, size_t padding)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        die("cannot open %s: %s", path, strerror(errno));
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        die("cannot stat %s: %s", path, strerror(errno));
    Bytes b;
    b.size = (size_t)st.st_size;
    b.data = grab(b.size + padding);
    if (fread(b.data, 1, b.size, f) != b.size || fgetc(f) != EOF)
        die("cannot read %s whole", path);
    fclose(f);
    return b;
}

static void writeFile(const char *path, const void *data, size_t size)
{
    FILE *f = fopen(path, "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        die("cannot write %s", path);
}

/* Runs program with argument arg in folder dir, standard output to out
   (or /dev/null), standard error to /dev/null. */
static void run(const char *program, const char *arg, const char *dir, const char *out)
{
    pid_t pid = fork();
    if (pid < 0)
        die("fork: %s", strerror(errno));
    if (pid == 0) {
        int o = open(out ? out : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open("/dev/null", O_WRONLY);
        if (chdir(dir) != 0 || o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        execl(program, program, arg, (char *)NULL);
        _exit(127);
    }
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("%s %s failed (status %d)", program, arg, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

static char *pathIn(const char *dir, const char *name)
{
    size_t n = strlen(dir) + strlen(name) + 2;
    char *p = grab(n);
    snprintf(p, n, "%s/%s", dir, name);
    return p;
}

static void removeTemp(void)
{
    if (!tempDir)
        return;
    const char *dir = tempDir;
    tempDir = NULL;
    pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", dir, (char *)NULL);
        _exit(127);
    }
    if (pid > 0)
        waitpid(pid, NULL, 0);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int byValue(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(const double *times, int n)
{
    double *sorted = grab((size_t)n * sizeof *sorted);
    memcpy(sorted, times, (size_t)n * sizeof *sorted);
    qsort(sorted, (size_t)n, sizeof *sorted, byValue);
    double m = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    free(sorted);
    return m;
}

/* The lines of the corpus, as zvpack takes them: without their line end. */
typedef struct {
    const char *text;
    size_t size;
} Line;

static Line *splitLines(const Bytes *list, size_t *count)
{
    size_t n = 0;
    for (size_t i = 0; i < list->size; ++i)
        n += list->data[i] == '\n';
    n += list->size && list->data[list->size - 1] != '\n';
    Line *lines = grab(n * sizeof *lines);
    const char *p = (const char *)list->data, *end = p + list->size;
    for (size_t k = 0; k < n; ++k) {
        const char *nl = memchr(p, '\n', (size_t)(end - p));
        if (!nl)
            nl = end;
        lines[k].text = p;
        lines[k].size = (size_t)(nl - p);
        p = nl + 1;
    }
    *count = n;
    return lines;
}

/* 40 writers, and where their bytes go when they are emptied. */
typedef struct {
    zvdb_writer *w[ZVDB_MAX_LENGTH];
    size_t written[ZVDB_MAX_LENGTH]; /* bytes emptied into the sink */
    unsigned char *sink;
    unsigned char *keep[ZVDB_MAX_LENGTH]; /* the bytes themselves, when kept */
    size_t keepRoom[ZVDB_MAX_LENGTH];
} Writers;

static void openWriters(Writers *ws)
{
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        if (zvdb_writer_new(&ws->w[n - 1], n) != ZVDB_OK)
            die("zvdb_writer_new(%d) failed", n);
        ws->written[n - 1] = 0;
    }
}

/* Moves the bytes of every writer holding more than `least` to the sink
   (a copy, as a program would hand them to write), or to keep. */
static void emptyWriters(Writers *ws, size_t least)
{
    for (int i = 0; i < ZVDB_MAX_LENGTH; ++i) {
        size_t size;
        const unsigned char *bytes = zvdb_writer_bytes(ws->w[i], &size);
        if (size == 0 || size < least)
            continue;
        if (ws->keep[i] && size > ws->keepRoom[i] - ws->written[i])
            die("the writer of length %d wrote more than zvpack", i + 1);
        unsigned char *to = ws->keep[i] ? ws->keep[i] + ws->written[i] : ws->sink;
        memcpy(to, bytes, size);
        ws->written[i] += size;
        zvdb_writer_clear(ws->w[i]);
    }
}

static void closeWriters(Writers *ws)
{
    for (int i = 0; i < ZVDB_MAX_LENGTH; ++i)
        if (zvdb_writer_finish(ws->w[i]) != ZVDB_OK)
            die("zvdb_writer_finish failed");
    emptyWriters(ws, 0);
    for (int i = 0; i < ZVDB_MAX_LENGTH; ++i)
        zvdb_writer_free(ws->w[i]);
}

/* The ways of writing the corpus that are measured. */
enum { BY_LETTERS, BY_WRITERS_ADD, BY_WRITERS_ADD_PADDED, WAYS };

static void writeCorpus(Writers *ws, const Line *lines, size_t count, int way)
{
    for (size_t k = 0; k < count; ++k) {
        const Line *l = &lines[k];
        if (way == BY_LETTERS) {
            int n = zvdb_letters(l->text, l->size);
            if (n >= 1 && n <= ZVDB_MAX_LENGTH)
                zvdb_writer_add(ws->w[n - 1], l->text, l->size);
        } else if (way == BY_WRITERS_ADD) {
            zvdb_writers_add(ws->w, l->text, l->size, NULL);
        } else {
            zvdb_writers_add_padded(ws->w, l->text, l->size, NULL);
        }
        if (k % EMPTY_EVERY == EMPTY_EVERY - 1)
            emptyWriters(ws, SINK_AT);
    }
    closeWriters(ws);
}

/* The database archive: zvdb_zip_read of the archive of zvpack's files of
   the corpus (its structure, and the CRC-32 of every entry) against
   zvdb_decode of every entry into a buffer of zvdb_text_bound, a row per
   CRC-32 kernel the processor runs, the reader on its fastest path. The
   target is a check of at most 0.25 of the decoding. Each round checks
   that the archive gives zvpack's files back. */
static void benchArchive(const Bytes packed[ZVDB_MAX_LENGTH], int rounds)
{
    zvdb_zip_writer *zip = NULL;
    if (zvdb_zip_writer_new(&zip) != ZVDB_OK)
        die("zvdb_zip_writer_new failed");
    size_t size = 0, bound = 0, capacity = 1 << 16;
    unsigned char *archive = malloc(capacity);
    const unsigned char *bytes;
    size_t bytesSize;
    for (int n = 1; n <= ZVDB_MAX_LENGTH + 1; ++n) {
        int last = n > ZVDB_MAX_LENGTH;
        if (!last && !packed[n - 1].data)
            continue;
        size_t entry = last ? 0 : packed[n - 1].size;
        zvdb_status s = last ? zvdb_zip_writer_finish(zip, &bytes, &bytesSize)
                             : zvdb_zip_writer_entry(zip, n, entry, zvdb_crc32(0, packed[n - 1].data, entry),
                                                     &bytes, &bytesSize);
        if (s != ZVDB_OK)
            die("the zip writer failed (status %d)", (int)s);
        while (capacity < size + bytesSize + entry)
            capacity *= 2;
        archive = realloc(archive, capacity);
        if (!archive)
            die("out of memory (%zu bytes)", capacity);
        memcpy(archive + size, bytes, bytesSize);
        if (entry)
            memcpy(archive + size + bytesSize, packed[n - 1].data, entry);
        size += bytesSize + entry;
        if (!last && zvdb_text_bound(entry, n) > bound)
            bound = zvdb_text_bound(entry, n);
    }
    zvdb_zip_writer_free(zip);
    char *text = grab(bound);
    int paths = zvbench_crc_paths();
    double *tRead = grab((size_t)(paths * rounds) * sizeof *tRead);
    double *tDecode = grab((size_t)rounds * sizeof *tDecode);
    size_t textTotal = 0;
    for (int r = -1; r < rounds; ++r) {
        for (int p = 0; p < paths; ++p) {
            if (!zvbench_crc_path_runs(p))
                continue;
            zvbench_use_crc_path(p);
            const unsigned char *data[ZVDB_MAX_LENGTH];
            size_t sizes[ZVDB_MAX_LENGTH];
            double t0 = now();
            zvdb_status s = zvdb_zip_read(archive, size, data, sizes, NULL);
            double t1 = now();
            if (s != ZVDB_OK)
                die("zvdb_zip_read (%s) refused the archive", zvbench_crc_path_name(p));
            for (int n = 0; n < ZVDB_MAX_LENGTH; ++n)
                if (sizes[n] != packed[n].size || (sizes[n] && memcmp(data[n], packed[n].data, sizes[n]) != 0))
                    die("zvdb_zip_read gave another words.%d than zvpack's", n + 1);
            if (r >= 0)
                tRead[p * rounds + r] = t1 - t0;
        }
        zvbench_use_crc_path(paths - 1);
        textTotal = 0;
        double t0 = now();
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
            if (!packed[n - 1].data)
                continue;
            size_t textSize = 0;
            if (zvdb_decode(packed[n - 1].data, packed[n - 1].size, n, text, bound, &textSize) != ZVDB_OK)
                die("zvdb_decode of words.%d failed", n);
            textTotal += textSize;
        }
        double t1 = now();
        if (r >= 0)
            tDecode[r] = t1 - t0;
    }
    double decodeMedian = median(tDecode, rounds);
    printf("\nThe archive of the corpus's words.N: %zu bytes, %zu bytes of text; median of %d rounds, in ms.\n\n",
           size, textTotal, rounds);
    printf("| CRC-32 kernel | zvdb_zip_read | GB/s | zvdb_decode of every entry | ratio | target |\n");
    printf("| --- | ---: | ---: | ---: | ---: | ---: |\n");
    for (int p = 0; p < paths; ++p) {
        if (!zvbench_crc_path_runs(p)) {
            fprintf(stderr, "libbench: no %s CRC-32 here (this processor or build lacks it)\n", zvbench_crc_path_name(p));
            continue;
        }
        double m = median(tRead + p * rounds, rounds);
        printf("| %s | %.2f | %.1f | %.2f | %.3f | 0.25 |\n", zvbench_crc_path_name(p), m * 1e3,
               (double)size / m * 1e-9, decodeMedian * 1e3, m / decodeMedian);
    }
    zvbench_use_crc_path(paths - 1);
    free(tDecode);
    free(tRead);
    free(text);
    free(archive);
}

int main(int argc, char **argv)
{
    int rounds = 11;
    const char *env = getenv("ZVB_ROUNDS");
    if (env && *env)
        rounds = atoi(env);
    const char *corpusPath = NULL;
    char *defaultCorpus = NULL;
    int opt;
    while ((opt = getopt(argc, argv, "r:c:")) != -1) {
        if (opt == 'r')
            rounds = atoi(optarg);
        else if (opt == 'c')
            corpusPath = optarg;
        else
            rounds = 0;
    }
    if (argc - optind != 2 || rounds < 1) {
        fprintf(stderr, "usage: libbench [-r ROUNDS] [-c CORPUS] ZVPACK ZVUNPACK\n");
        return 2;
    }
    /* Whole paths: they run in folders of their own. */
    char *zvpack = realpath(argv[optind], NULL), *zvunpack = realpath(argv[optind + 1], NULL);
    if (!zvpack || !zvunpack)
        die("cannot find %s or %s", argv[optind], argv[optind + 1]);
    if (!corpusPath) {
        const char *bench = getenv("ZVBENCH_DIR"), *cache = getenv("XDG_CACHE_HOME"), *home = getenv("HOME");
        if (bench && *bench)
            corpusPath = defaultCorpus = pathIn(bench, "corpus.txt");
        else if (cache && *cache)
            corpusPath = defaultCorpus = pathIn(cache, "zvbench/corpus.txt");
        else if (home && *home)
            corpusPath = defaultCorpus = pathIn(home, ".cache/zvbench/corpus.txt");
        else
            die("no corpus: give -c CORPUS, or set ZVBENCH_DIR");
    }
    char *fullCorpus = realpath(corpusPath, NULL);
    if (fullCorpus)
        corpusPath = fullCorpus;
    if (access(corpusPath, R_OK) != 0)
        die("cannot read the corpus %s (bench/run -c makes it): %s", corpusPath, strerror(errno));

    char dirTemplate[] = "/tmp/zvlibbench.XXXXXX";
    const char *tmp = getenv("TMPDIR");
    char *dir = tmp && *tmp ? pathIn(tmp, "zvlibbench.XXXXXX") : dirTemplate;
    if (!mkdtemp(dir))
        die("cannot make a temporary folder: %s", strerror(errno));
    tempDir = dir;

    /* The corpus, padded for zvdb_writers_add_padded. */
    Bytes corpus = readFile(corpusPath, ZVDB_ENTRY_PADDING);
    size_t lineCount;
    Line *lines = splitLines(&corpus, &lineCount);

    /* The large words.11, by a writer, and its text, by zvunpack. */
    zvdb_writer *w11;
    if (zvdb_writer_new(&w11, LARGE_LENGTH) != ZVDB_OK)
        die("zvdb_writer_new failed");
    for (int copy = 0; copy < LARGE_COPIES; ++copy)
        for (size_t k = 0; k < lineCount; ++k)
            if (zvdb_letters(lines[k].text, lines[k].size) == LARGE_LENGTH
                && zvdb_writer_add(w11, lines[k].text, lines[k].size) != ZVDB_OK)
                die("zvdb_writer_add refused an entry of %d letters", LARGE_LENGTH);
    if (zvdb_writer_finish(w11) != ZVDB_OK)
        die("zvdb_writer_finish failed");
    Bytes large;
    {
        size_t size;
        const unsigned char *bytes = zvdb_writer_bytes(w11, &size);
        large.data = grab(size);
        large.size = size;
        memcpy(large.data, bytes, size);
    }
    zvdb_writer_free(w11);
    char *largePath = pathIn(dir, "words.11");
    char *textPath = pathIn(dir, "text");
    writeFile(largePath, large.data, large.size);
    run(zvunpack, "words.11", dir, textPath);
    Bytes text = readFile(textPath, 0);
    size_t entries = 0;
    for (size_t i = 0; i < text.size; ++i)
        entries += text.data[i] == '\n';
    if (text.size < 50u * 1000 * 1000 || entries * (LARGE_LENGTH + 1) > text.size)
        die("the large text is not what it should be: %zu bytes, %zu entries", text.size, entries);

    /* The text compressed as `zstd -1` does, and its buffers. */
    size_t zBound = ZSTD_compressBound(text.size);
    unsigned char *zText = grab(zBound);
    size_t zTextSize = ZSTD_compress(zText, zBound, text.data, text.size, 1);
    if (ZSTD_isError(zTextSize))
        die("ZSTD_compress: %s", ZSTD_getErrorName(zTextSize));
    size_t zCorpusBound = ZSTD_compressBound(corpus.size);
    unsigned char *zCorpus = grab(zCorpusBound);
    unsigned char *unzipped = grab(text.size);

    size_t bound = zvdb_text_bound(large.size, LARGE_LENGTH);
    char *decoded = grab(bound);
    char *copied = grab(text.size + 64);

    /* zvpack's files of the corpus, and the bytes the writers must give. */
    char *packDir = pathIn(dir, "db");
    if (mkdir(packDir, 0755) != 0)
        die("cannot make %s: %s", packDir, strerror(errno));
    run(zvpack, corpusPath, packDir, NULL);
    Bytes packed[ZVDB_MAX_LENGTH];
    size_t packedTotal = 0;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        char name[16];
        snprintf(name, sizeof name, "words.%d", n);
        char *p = pathIn(packDir, name);
        struct stat st;
        if (stat(p, &st) == 0) {
            packed[n - 1] = readFile(p, 0);
        } else {
            packed[n - 1].data = NULL;
            packed[n - 1].size = 0;
        }
        packedTotal += packed[n - 1].size;
        free(p);
    }
    Writers ws;
    memset(&ws, 0, sizeof ws);
    ws.sink = grab(SINK_AT + EMPTY_EVERY * 1100);

    /* The paths: those this build and processor run, each checked once
       before the rounds to write zvpack's very bytes every way. */
    int levels = zvbench_levels(), running = 0;
    int *level = grab((size_t)levels * sizeof *level);
    const char **readerPath = grab((size_t)levels * sizeof *readerPath);
    const char **writerPath = grab((size_t)levels * sizeof *writerPath);
    for (int l = 0; l < levels; ++l) {
        if (!zvbench_level_runs(l)) {
            fprintf(stderr, "libbench: no %s path here (this processor or build lacks it)\n", zvbench_level_name(l));
            continue;
        }
        level[running] = l;
        zvbench_use_level(l, &readerPath[running], &writerPath[running]);
        for (int way = 0; way < WAYS; ++way) {
            for (int i = 0; i < ZVDB_MAX_LENGTH; ++i) {
                ws.keepRoom[i] = packed[i].size + SINK_AT + EMPTY_EVERY * 1100;
                ws.keep[i] = grab(ws.keepRoom[i]);
            }
            openWriters(&ws);
            writeCorpus(&ws, lines, lineCount, way);
            for (int i = 0; i < ZVDB_MAX_LENGTH; ++i) {
                if (ws.written[i] != packed[i].size
                    || (packed[i].size && memcmp(ws.keep[i], packed[i].data, packed[i].size)))
                    die("the writers (%s path, way %d) wrote other bytes than zvpack's words.%d",
                        writerPath[running], way, i + 1);
                free(ws.keep[i]);
                ws.keep[i] = NULL;
            }
        }
        ++running;
    }

    /* Each path's times of each measure, round by round. */
    enum { DECODE, READER, LOOK, WRITE, MEASURES = WRITE + WAYS };
    double *t = grab((size_t)running * MEASURES * (size_t)rounds * sizeof *t);
#define T(p, m) (t + ((size_t)(p) * MEASURES + (size_t)(m)) * (size_t)rounds)
    double *tUnzip = grab((size_t)rounds * sizeof(double));
    double *tZip = grab((size_t)rounds * sizeof(double));

    size_t zCorpusSize = 0;
    fprintf(stderr, "libbench: %d rounds, after one not counted, each path in turn in each\n", rounds);
    for (int r = -1; r < rounds; ++r) {
        double t0, t1;
        int counted = r >= 0;

        t0 = now();
        size_t unzippedSize = ZSTD_decompress(unzipped, text.size, zText, zTextSize);
        t1 = now();
        if (ZSTD_isError(unzippedSize) || unzippedSize != text.size || memcmp(unzipped, text.data, text.size) != 0)
            die("ZSTD_decompress did not give the text back");
        if (counted)
            tUnzip[r] = t1 - t0;

        t0 = now();
        zCorpusSize = ZSTD_compress(zCorpus, zCorpusBound, corpus.data, corpus.size, 1);
        t1 = now();
        if (ZSTD_isError(zCorpusSize) || zCorpusSize >= corpus.size)
            die("ZSTD_compress of the corpus failed");
        if (counted)
            tZip[r] = t1 - t0;

        for (int p = 0; p < running; ++p) {
            const char *rp, *wp;
            zvbench_use_level(level[p], &rp, &wp);

            /* (a) */
            size_t decodedSize = 0;
            t0 = now();
            zvdb_status s = zvdb_decode(large.data, large.size, LARGE_LENGTH, decoded, bound, &decodedSize);
            t1 = now();
            if (s != ZVDB_OK || decodedSize != text.size || memcmp(decoded, text.data, text.size) != 0)
                die("zvdb_decode (%s path) did not give zvunpack's text (status %d, %zu bytes)", rp, (int)s,
                    decodedSize);
            if (counted)
                T(p, DECODE)[r] = t1 - t0;

            /* (b) */
            size_t at = 0, read = 0;
            t0 = now();
            zvdb_reader *reader;
            if (zvdb_reader_new(&reader, large.data, large.size, LARGE_LENGTH) != ZVDB_OK)
                die("zvdb_reader_new failed");
            const char *entry;
            size_t size;
            while (zvdb_reader_next(reader, &entry, &size)) {
                if (size > text.size - at)
                    die("zvdb_reader_next gave more text than zvunpack");
                memcpy(copied + at, entry, size);
                at += size;
                copied[at++] = '\n';
                ++read;
            }
            zvdb_reader_free(reader);
            t1 = now();
            if (read != entries || at != text.size || memcmp(copied, text.data, text.size) != 0)
                die("zvdb_reader_next (%s path) did not give zvunpack's entries (%zu of %zu)", rp, read, entries);
            if (counted)
                T(p, READER)[r] = t1 - t0;

            /* (b) beside it, the entries only looked at: the reader's own part. */
            size_t seen = 0;
            read = 0;
            t0 = now();
            if (zvdb_reader_new(&reader, large.data, large.size, LARGE_LENGTH) != ZVDB_OK)
                die("zvdb_reader_new failed");
            while (zvdb_reader_next(reader, &entry, &size)) {
                seen += size + (entry[0] == '\n');
                ++read;
            }
            zvdb_reader_free(reader);
            t1 = now();
            if (read != entries || seen != text.size - entries)
                die("zvdb_reader_next (%s path) did not give zvunpack's entries (%zu of %zu)", rp, read, entries);
            if (counted)
                T(p, LOOK)[r] = t1 - t0;

            /* (c) */
            for (int way = 0; way < WAYS; ++way) {
                t0 = now();
                openWriters(&ws);
                writeCorpus(&ws, lines, lineCount, way);
                t1 = now();
                size_t total = 0;
                for (int i = 0; i < ZVDB_MAX_LENGTH; ++i)
                    total += ws.written[i];
                if (total != packedTotal)
                    die("the writers (%s path) wrote %zu bytes, not zvpack's %zu", wp, total, packedTotal);
                if (counted)
                    T(p, WRITE + way)[r] = t1 - t0;
            }
        }
    }

    double mUnzip = median(tUnzip, rounds), mZip = median(tZip, rounds);
    double *m = grab((size_t)running * MEASURES * sizeof *m);
    for (int p = 0; p < running; ++p)
        for (int k = 0; k < MEASURES; ++k)
            m[p * MEASURES + k] = median(T(p, k), rounds);

    char cpu[128] = "an unknown processor";
    FILE *info = fopen("/proc/cpuinfo", "r");
    if (info) {
        char line[256];
        while (fgets(line, sizeof line, info))
            if (strncmp(line, "model name", 10) == 0) {
                const char *colon = strchr(line, ':');
                if (colon) {
                    snprintf(cpu, sizeof cpu, "%s", colon + 2);
                    cpu[strcspn(cpu, "\n")] = 0;
                }
                break;
            }
        fclose(info);
    }
    char load[64] = "?";
    FILE *la = fopen("/proc/loadavg", "r");
    if (la) {
        if (fgets(load, sizeof load, la)) {
            char *end = load;
            for (int sp = 0; *end && sp < 3; ++end)
                sp += *end == ' ';
            end[-1] = 0;
        }
        fclose(la);
    }

    printf("libzvdb %s and libzstd %s in one process, on %s, load average %s at the end.\n", zvdb_version(),
           ZSTD_versionString(), cpu, load);
    printf("words.11: %zu bytes, %zu entries, %zu bytes of text (%zu by ZSTD_compress level 1);\n", large.size,
           entries, text.size, zTextSize);
    printf("corpus: %zu bytes, %zu lines, into %zu bytes of words.N (%zu by ZSTD_compress level 1).\n", corpus.size,
           lineCount, packedTotal, zCorpusSize);
    printf("Median of %d rounds, each measure once a round in turn; ZSTD_decompress of the text %.1f ms, "
           "ZSTD_compress of the corpus %.1f ms.\n",
           rounds, mUnzip * 1e3, mZip * 1e3);
    printf("Each path on its row (the reader's and the writer's that a processor of its features takes), "
           "each cell zvdb ms and its ratio to zstd's:\n\n");

    /* The columns: what each measures, beside which of zstd's, and its
       target ratio (0: none). */
    struct {
        const char *name, *label;
        int measure;
        double target;
    } cols[] = {
        {"(a) zvdb_decode / ZSTD_decompress", "(a)", DECODE, 0.30},
        {"(b) zvdb_reader_next, copied / ZSTD_decompress", "(b) copied", READER, 0.55},
        {"(b) not copied", "", LOOK, 0},
        {"(c) zvdb_letters + zvdb_writer_add / ZSTD_compress(1)", "(c) the user's loop", WRITE + BY_LETTERS, 0.55},
        {"(c) zvdb_writers_add", "(c) zvdb_writers_add", WRITE + BY_WRITERS_ADD, 0.40},
        {"(c) zvdb_writers_add_padded", "(c) padded", WRITE + BY_WRITERS_ADD_PADDED, 0.35},
    };
    const size_t ncols = sizeof cols / sizeof cols[0];
    printf("| path | reader | writer |");
    for (size_t c = 0; c < ncols; ++c)
        printf(" %s |", cols[c].name);
    printf(" missed |\n| --- | --- | --- |");
    for (size_t c = 0; c < ncols; ++c)
        printf(" ---: |");
    printf(" --- |\n");
    for (int p = 0; p < running; ++p) {
        printf("| %s | %s | %s |", zvbench_level_name(level[p]), readerPath[p], writerPath[p]);
        char missed[128] = "";
        for (size_t c = 0; c < ncols; ++c) {
            int k = cols[c].measure;
            double against = k < WRITE ? mUnzip : mZip, ratio = m[p * MEASURES + k] / against;
            printf(" %.1f (%.2f) |", m[p * MEASURES + k] * 1e3, ratio);
            if (cols[c].target > 0 && ratio > cols[c].target)
                snprintf(missed + strlen(missed), sizeof missed - strlen(missed), "%s%s", *missed ? ", " : "",
                         cols[c].label);
        }
        printf(" %s |\n", *missed ? missed : "none");
    }
    printf("| target | | |");
    for (size_t c = 0; c < ncols; ++c) {
        if (cols[c].target > 0)
            printf(" (%.2f) |", cols[c].target);
        else
            printf(" - |");
    }
    printf(" |\n");
    printf("\nPer entry of words.11 (%zu), in ns: ZSTD_decompress %.2f;", entries, mUnzip * 1e9 / (double)entries);
    for (int p = 0; p < running; ++p)
        printf(" %s: zvdb_decode %.2f, zvdb_reader_next %.2f (%.2f not copied);", zvbench_level_name(level[p]),
               m[p * MEASURES + DECODE] * 1e9 / (double)entries, m[p * MEASURES + READER] * 1e9 / (double)entries,
               m[p * MEASURES + LOOK] * 1e9 / (double)entries);
    printf("\nper line of the corpus (%zu), in ns: ZSTD_compress %.2f;", lineCount, mZip * 1e9 / (double)lineCount);
    for (int p = 0; p < running; ++p)
        printf(" %s: zvdb_letters + zvdb_writer_add %.2f, zvdb_writers_add %.2f, zvdb_writers_add_padded %.2f;",
               zvbench_level_name(level[p]), m[p * MEASURES + WRITE + BY_LETTERS] * 1e9 / (double)lineCount,
               m[p * MEASURES + WRITE + BY_WRITERS_ADD] * 1e9 / (double)lineCount,
               m[p * MEASURES + WRITE + BY_WRITERS_ADD_PADDED] * 1e9 / (double)lineCount);
    printf("\n\nEvery round, in ms:\n\n");
    const char *names[MEASURES] = {"zvdb_decode", "zvdb_reader_next", "zvdb_reader_next, not copied",
                                   "zvdb_letters + zvdb_writer_add", "zvdb_writers_add", "zvdb_writers_add_padded"};
    struct {
        const char *name;
        const double *t;
    } zstd[] = {{"ZSTD_decompress", tUnzip}, {"ZSTD_compress", tZip}};
    for (size_t i = 0; i < 2; ++i) {
        printf("- %s:", zstd[i].name);
        for (int r = 0; r < rounds; ++r)
            printf(" %.1f", zstd[i].t[r] * 1e3);
        printf("\n");
    }
    for (int p = 0; p < running; ++p)
        for (int k = 0; k < MEASURES; ++k) {
            printf("- %s, %s:", zvbench_level_name(level[p]), names[k]);
            for (int r = 0; r < rounds; ++r)
                printf(" %.1f", T(p, k)[r] * 1e3);
            printf("\n");
        }
#undef T
    benchArchive(packed, rounds);
    removeTemp();
    free(t);
    free(m);
    free(level);
    free(readerPath);
    free(writerPath);
    free(tUnzip);
    free(tZip);
    for (int i = 0; i < ZVDB_MAX_LENGTH; ++i)
        free(packed[i].data);
    free(ws.sink);
    free(packDir);
    free(copied);
    free(decoded);
    free(unzipped);
    free(zCorpus);
    free(zText);
    free(text.data);
    free(textPath);
    free(largePath);
    free(large.data);
    free(lines);
    free(corpus.data);
    free(fullCorpus);
    free(defaultCorpus);
    free(zvpack);
    free(zvunpack);
    if (dir != dirTemplate)
        free(dir);
    return 0;
}
