// Storing one object of a help file anew (the mend of the context-id map uses it): the
// object reads back as the new bytes, every other object as before; containers it does
// not know are left alone.
#include "tools/chmmapfix/chm_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"
#include "ui/help/chm_file.h"

namespace {

// Reads the whole file in binary mode. If the file cannot be opened, the result is empty, which
// the size check in the first test then catches.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Binary mode keeps the bytes untranslated, and trunc drops whatever the path held before.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Maps each object's name to its bytes. A read that yields nothing is stored as "<unreadable>", so
// the name stays in the map and the comparison still counts it. A failed Open is reported as a
// test failure, but the function still returns whatever Objects() lists.
std::map<std::string, std::string> Contents(const std::string& path) {
    CChmFile file;
    EXPECT_TRUE(file.Open(path));
    std::map<std::string, std::string> contents;
    for (const std::string& object : file.Objects())
        contents[object] = file.Read(object).value_or("<unreadable>");
    return contents;
}

TEST(ChmDirectory, ReplacedObjectReadsBackAndTheOthersStayAsTheyWere) {
    CTempDir dir;
    const std::string original = ReadBytes(VELMORA_HELP_FILE);
    ASSERT_GT(original.size(), 1000u);
    const std::map<std::string, std::string> before = Contents(VELMORA_HELP_FILE);
    // Over 5000 bytes, so the new object is larger than any short page it replaces.
    const std::string page = "<html><title>New</title><body>" + std::string(5000, 'x') + "</html>";

    std::string file = original;
    std::string error;
    // The name is given in different letter case from the "/Overview.htm" that is read back, so
    // the lookup is expected to ignore case. The file then grows by exactly the page's length.
    ASSERT_TRUE(chm::ReplaceObject(file, "/OVERVIEW.htm", page, error)) << error;
    EXPECT_EQ(file.size(), original.size() + page.size());
    const std::string path = dir.file("changed.chm");
    WriteBytes(path, file);

    std::map<std::string, std::string> after = Contents(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after["/Overview.htm"], page);
    // Putting the old bytes back under the replaced name turns the next comparison into a check
    // that every other object is unchanged.
    after["/Overview.htm"] = before.at("/Overview.htm");
    EXPECT_TRUE(after == before);
}

TEST(ChmDirectory, UnknownContainersAndObjectsAreLeftAlone) {
    const std::string original = ReadBytes(VELMORA_HELP_FILE);
    struct Case {
        const char* what;
        std::string file;
        const char* object;
        const char* error;
    };
    // Each case must fail, give an error containing the expected phrase and leave its buffer byte
    // for byte as it was.
    const Case cases[] = {
        {"not a help file", std::string(200, 'x'), "/Overview.htm", "not a compiled help file"},
        {"cut short", original.substr(0, 0x80), "/Overview.htm", "damaged"},
        {"no such object", original, "/Missing.htm", "/Missing.htm is not in the file"},
    };
    for (const Case& c : cases) {
        // Copied so that c.file stays available for the final comparison.
        std::string file = c.file;
        std::string error;
        EXPECT_FALSE(chm::ReplaceObject(file, c.object, "new", error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(file, c.file) << c.what;
    }
}

TEST(ChmDirectory, ListingChunksRoundTripWithTheirQuickReferences) {
    std::vector<chm::DirectoryEntry> entries;
    // Twelve entries whose sections alternate 0 and 1, with offsets of i * 40000 and lengths of i
    // << 20, so large values go through the encoding too.
    for (int i = 0; i < 12; ++i)
        entries.push_back({"/page" + std::to_string(i) + ".htm", uint64_t(i % 2),
                           uint64_t(i) * 40000, uint64_t(i) << 20});
    std::string chunk;
    // 1024 is the chunk size, as the next line checks.
    ASSERT_TRUE(chm::WriteListingChunk(entries, 1024, 2, -1, 3, chunk));
    ASSERT_EQ(chunk.size(), 1024u);

    std::vector<chm::DirectoryEntry> read;
    ASSERT_TRUE(chm::ParseListingChunk(chunk, read));
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_EQ(read[i].section, entries[i].section);
        EXPECT_EQ(read[i].offset, entries[i].offset);
        EXPECT_EQ(read[i].length, entries[i].length);
    }
    // The count last, then the offsets of every fifth entry (the 5th, the 10th).
    const auto word = [&](size_t at) {
        // A little-endian 16-bit word: the low byte at `at`, the high byte after it.
        return static_cast<unsigned char>(chunk[at]) | static_cast<unsigned char>(chunk[at + 1])
                                                           << 8;
    };
    EXPECT_EQ(word(1022), 12);
    const auto nameAt = [&](size_t offset) { return chunk.substr(0x14 + offset + 1, 10); };
    // The word at 1020 points at the fifth entry, "/page4.htm", because entries count from 0. The
    // word at 1018 points at the tenth, "/page9.htm". Each name is read as 10 characters, the
    // length of every "/pageN.htm".
    EXPECT_EQ(nameAt(word(1020)), "/page4.htm");
    EXPECT_EQ(nameAt(word(1018)), "/page9.htm");
    // Twelve entries have only two multiples of five, so the next word down stays 0.
    EXPECT_EQ(word(1016), 0);

    std::string small;
    // A chunk size too small for the entries makes the write fail instead of cutting entries off.
    EXPECT_FALSE(chm::WriteListingChunk(entries, 200, 2, -1, -1, small));  // 242 bytes needed
}

}  // namespace
