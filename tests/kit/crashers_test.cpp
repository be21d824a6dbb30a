// Every input a fuzzer ever found, kept under tests/data/crashers/FORMAT/: each file is
// decoded in a child process of its own (by the folder's type id and by content, every
// page the decoder offers up to four, as the fuzz targets do) and must neither crash,
// leak, use more than kSeconds of processor time nor grow the child's resident memory by more than
// kMaxGrowthMb. One allocation above kMaxAllocMb ends the child at once (the sanitizer's
// allocation limit, else this program's operator new; other allocations meet an
// address-space limit), so a bomb cannot take the machine's memory before the
// resident-memory check sees it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif

#ifdef VELMORA_ASAN
#include <sanitizer/lsan_interface.h>
// Allocations above the limit end the program with a report instead of being made.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024";
}
#else
#include <cstdlib>
#include <new>
// Without the sanitizer, this program's operator new does the same (the libraries' own
// allocations meet the child's address-space limit instead).
void* operator new(std::size_t size) {
    if (size > (std::size_t{1024} << 20)) {
        std::fprintf(stderr, "allocation of %zu bytes above the limit\n", size);
        std::abort();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// gcc pairs free() with malloc() only, not with this operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

using namespace kit;

namespace {

constexpr int kSeconds = 10;
// Wall-clock seconds after which a child that is not done counts as hung.
constexpr unsigned kHangSeconds = 120;
constexpr long kMaxGrowthMb = 1024;
constexpr long kMaxAllocMb = 1024;

// Folder names (the fuzz targets' names) and the type ids they stand for.
const std::map<std::string, int> kTypeOf = {
    {"bmp", IMAGE_TYPE_BMP},   {"gif", IMAGE_TYPE_GIF},   {"jpg", IMAGE_TYPE_JPG},
    {"png", IMAGE_TYPE_PNG},   {"ico", IMAGE_TYPE_ICO},   {"tif", IMAGE_TYPE_TIF},
    {"tga", IMAGE_TYPE_TGA},   {"pcx", IMAGE_TYPE_PCX},   {"wbmp", IMAGE_TYPE_WBMP},
    {"wmf", IMAGE_TYPE_WMF},   {"jp2", IMAGE_TYPE_JP2},   {"jpc", IMAGE_TYPE_JPC},
    {"pgx", IMAGE_TYPE_PGX},   {"pnm", IMAGE_TYPE_PNM},   {"ras", IMAGE_TYPE_RAS},
    {"mng", IMAGE_TYPE_MNG},   {"svg", IMAGE_TYPE_SVG},   {"webp", IMAGE_TYPE_WEBP},
    {"avif", IMAGE_TYPE_AVIF}, {"heic", IMAGE_TYPE_HEIC}, {"jxl", IMAGE_TYPE_JXL},
    {"icns", IMAGE_TYPE_ICNS}, {"ani", IMAGE_TYPE_ANI},   {"exe", IMAGE_TYPE_EXE},
};

struct Crasher {
    std::string path;
    std::string folder;
};

void PrintTo(const Crasher& c, std::ostream* os) {
    *os << c.path;
}

std::vector<Crasher> AllCrashers() {
    std::vector<Crasher> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELMORA_CRASHER_DIR, ec))
        if (entry.is_regular_file())
            files.push_back(
                {entry.path().string(), entry.path().parent_path().filename().string()});
    std::sort(files.begin(), files.end(),
              [](const Crasher& a, const Crasher& b) { return a.path < b.path; });
    return files;
}

// Every page up to four, as the fuzz targets decode them.
void DecodePages(const std::vector<uint8_t>& bytes, int type) {
    kit::Image image;
    if (!kit::decode(image, bytes.data(), bytes.size(), type, 0))
        return;
    for (int page = 1; page < std::min(image.numFrames(), 4); ++page) {
        kit::Image next;
        kit::decode(next, bytes.data(), bytes.size(), type, page);
    }
}

long MaxRssKb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// The child: limits, both decodes, a leak check, and an exit status that says how it went.
[[noreturn]] void DecodeInChild(const Crasher& c) {
    // The bound is processor time, which a busy machine does not stretch; the alarm only
    // ends a child that hangs without working (a wait that never ends).
    rlimit cpu{kSeconds, kSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    alarm(kHangSeconds);
#ifndef VELMORA_ASAN
    // The address space the child has now, plus room for the bounds.
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limitBytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize()) +
                              (static_cast<rlim_t>(kMaxAllocMb + kMaxGrowthMb) << 20);
    rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
    std::ifstream in(c.path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    try {
        DecodePages(bytes, kTypeOf.at(c.folder));
        DecodePages(bytes, IMAGE_TYPE_UNKNOWN);
    } catch (...) {
        _exit(3);
    }
#ifdef VELMORA_ASAN
    if (__lsan_do_recoverable_leak_check() != 0)
        _exit(4);
#endif
    _exit(0);
}

class CrasherTest : public testing::TestWithParam<Crasher> {};

TEST_P(CrasherTest, DecodesWithinTimeAndMemory) {
    const Crasher& c = GetParam();
    ASSERT_TRUE(kTypeOf.count(c.folder)) << "unknown format folder " << c.folder;
    const long before = MaxRssKb(RUSAGE_SELF);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        DecodeInChild(c);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    const auto toSeconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    const double seconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);

    if (WIFSIGNALED(status)) {
        FAIL() << c.path << ": ended by signal " << WTERMSIG(status)
               << (WTERMSIG(status) == SIGXCPU   ? " (used more than the processor time bound)"
                   : WTERMSIG(status) == SIGALRM ? " (hung)"
                                                 : "");
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.path << ": "
                                      << (WEXITSTATUS(status) == 3 ? "an exception left the decoder"
                                          : WEXITSTATUS(status) == 4 ? "the decoder leaked"
                                                                     : "the child failed");
    EXPECT_LT(seconds, kSeconds) << c.path << ": processor seconds";
    // The child starts with the parent's resident pages; only its growth counts.
    EXPECT_LT(usage.ru_maxrss - before, kMaxGrowthMb * 1024) << c.path << ": peak resident memory";
}

std::string NameOf(const testing::TestParamInfo<Crasher>& info) {
    std::string name =
        info.param.folder + "_" + std::filesystem::path(info.param.path).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Crashers, CrasherTest, testing::ValuesIn(AllCrashers()), NameOf);

// The folder exists and holds files, so that a wrong path cannot pass by testing nothing.
TEST(Crashers, FolderHoldsFiles) {
    EXPECT_FALSE(AllCrashers().empty()) << VELMORA_CRASHER_DIR;
}

}  // namespace
