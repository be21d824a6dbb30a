// The formats table: extensions, type ids, the filter list and filter positions.
#include "io/formats.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/scripted_ui.h"

using namespace kit;

// Each case pins one rule of GetFileExtension. The result is what follows the last dot of the
// final name, lower-cased, so "archive.tar.GZ" gives "gz". A dot that appears only in a folder
// name, as in "/a.b/noext", gives "", and so does a trailing dot. A name that starts with a dot,
// like ".hidden", gives "hidden". "a\\b.png" still gives "png".
TEST(Formats, ExtensionIsTheLowerCaseTailOfTheFileName) {
    struct Case {
        const char* path;
        const char* extension;
    };
    for (const Case& c :
         {Case{"photo.JPEG", "jpeg"}, Case{"/home/u/scan.tiff", "tiff"}, Case{"logo.wbmp", "wbmp"},
          Case{"/a.b/noext", ""}, Case{"/dir/archive.tar.GZ", "gz"}, Case{"README", ""},
          Case{"trailing.", ""}, Case{"/x/.hidden", "hidden"}, Case{"a\\b.png", "png"}}) {
        // Streaming the path into the assertion makes a failing case name itself, since one test
        // covers all cases.
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
    }
}

// The file names go through GetFileExtension first, so "JPEG" and "Jpg" are matched in lower case.
// Several extensions share one type id: jpg/jpeg, tif/tiff, emf/wmf, pgm/ppm/pnm, jp2/j2k, jpc/j2c
// and mng/jng. psd, zip, pbm and a missing extension all give IMAGE_TYPE_UNKNOWN, even though psd
// appears in the filter list.
TEST(Formats, TypeFromExtension) {
    struct Case {
        const char* file;
        int type;
    };
    for (const Case& c :
         {Case{"photo.JPEG", IMAGE_TYPE_JPG},      Case{"a.Jpg", IMAGE_TYPE_JPG},
          Case{"scan.tiff", IMAGE_TYPE_TIF},       Case{"scan.tif", IMAGE_TYPE_TIF},
          Case{"logo.wbmp", IMAGE_TYPE_WBMP},      Case{"x.bmp", IMAGE_TYPE_BMP},
          Case{"picture.emf", IMAGE_TYPE_WMF},     Case{"p.wmf", IMAGE_TYPE_WMF},
          Case{"image.pgm", IMAGE_TYPE_PNM},       Case{"i.ppm", IMAGE_TYPE_PNM},
          Case{"i.pnm", IMAGE_TYPE_PNM},           Case{"a.jp2", IMAGE_TYPE_JP2},
          Case{"a.j2k", IMAGE_TYPE_JP2},           Case{"a.jpc", IMAGE_TYPE_JPC},
          Case{"a.j2c", IMAGE_TYPE_JPC},           Case{"a.pgx", IMAGE_TYPE_PGX},
          Case{"a.ras", IMAGE_TYPE_RAS},           Case{"a.mng", IMAGE_TYPE_MNG},
          Case{"a.jng", IMAGE_TYPE_MNG},           Case{"a.gif", IMAGE_TYPE_GIF},
          Case{"a.ico", IMAGE_TYPE_ICO},           Case{"a.png", IMAGE_TYPE_PNG},
          Case{"a.tga", IMAGE_TYPE_TGA},           Case{"a.pcx", IMAGE_TYPE_PCX},
          Case{"art.psd", IMAGE_TYPE_UNKNOWN},     Case{"noext", IMAGE_TYPE_UNKNOWN},
          Case{"archive.zip", IMAGE_TYPE_UNKNOWN}, Case{"a.pbm", IMAGE_TYPE_UNKNOWN}}) {
        EXPECT_EQ(GetImageTypeFromExtension(GetFileExtension(c.file)), c.type) << c.file;
    }
}

// The list is made of description|pattern pairs, each pair ending in a bar, and one more bar
// closes the list. So kImageFileFilterCount pairs give 2 * count + 1 bars, which is 31 for fifteen
// pairs.
TEST(Formats, FilterListHasFifteenPairsAndEndsWithTwoBars) {
    const std::string filter = BuildImageFileFilter();
    EXPECT_EQ(filter.substr(filter.size() - 2), "||");
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 2 * kImageFileFilterCount + 1);
    // rfind with a start position of 0 can only match at the front, so a result of 0 means PNG and
    // then BMP are the first two entries.
    EXPECT_EQ(
        filter.rfind("Portable Network Graphics (*.png)|*.png|Windows Bitmaps (*.bmp)|*.bmp|", 0),
        0u);
    // The leading bar makes the match start at an entry boundary, not in the middle of another
    // entry's text.
    EXPECT_NE(filter.find("|Tagged Image Format (*.tif; *.tiff)|*.tif;*.tiff|"), std::string::npos);
    // The two catch-all pairs come last, and the final "||" is the last pair's bar followed by the
    // closing bar.
    EXPECT_NE(
        filter.find(
            "|All Supported Files|*.png;*.bmp;*.wbmp;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wmf;*.emf;"
            "*.jpg;*.jpeg;*.jp2;*.j2k;*.pnm;*.psd|All Files (*.*)|*.*||"),
        std::string::npos);
}

// Positions are 1-based, in filter order, and give the first extension of their pair, so TIFF at 5
// gives "tif". Both "All" entries (14 and 15) and the out-of-range 0 and 99 fall back to "*.*".
// Position 11 is left out because it is refused, as tested below.
TEST(Formats, ExtensionFromFilterPosition) {
    struct Case {
        int index;
        const char* extension;
    };
    CScriptedUserInterface ui;
    for (const Case& c : {Case{1, "png"}, Case{2, "bmp"}, Case{3, "wbmp"}, Case{4, "ico"},
                          Case{5, "tif"}, Case{6, "tga"}, Case{7, "pcx"}, Case{8, "wmf"},
                          Case{9, "emf"}, Case{10, "jpg"}, Case{12, "pnm"}, Case{13, "psd"},
                          Case{14, "*.*"}, Case{15, "*.*"}, Case{99, "*.*"}, Case{0, "*.*"}}) {
        EXPECT_EQ(GetExtensionFromFormatIndex(c.index, ui), c.extension) << c.index;
    }
    // Only the refused position writes a message, so none of these may touch the interface.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Formats, JpegTwoThousandIsRefusedWithAMessage) {
    CScriptedUserInterface ui;
    // Position 11 is the JPEG 2000 pair. It returns the marker "format_not_supported" instead of
    // an extension and shows exactly one Stop error with an OK button.
    EXPECT_EQ(GetExtensionFromFormatIndex(11, ui), "format_not_supported");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"This format is not supported in this version of Velmora", "Error",
                               MessageIcon::Stop, MessageButtons::Ok}));
}

TEST(Formats, TheImportListAddsItsOwnFormatsAfterTheSharedEntries) {
    // The shared list, which the export shows, keeps its fifteen pairs; the import's
    // own formats follow them.
    const std::string shared = BuildImageFileFilter();
    // The expected import list is built from the shared one: drop its closing bar, widen its "All
    // Supported Files" pattern, then append the import-only pairs and a new closing bar.
    const std::string import = BuildImportFileFilter();
    // The import's "All Supported Files" adds every other extension the import reads.
    const std::string sharedAll =
        "*.png;*.bmp;*.wbmp;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wmf;*.emf;"
        "*.jpg;*.jpeg;*.jp2;*.j2k;*.pnm;*.psd";
    const std::string importAll =
        sharedAll +
        ";*.gif;*.jpc;*.j2c;*.pgx;*.pgm;*.ppm;*.ras;*.mng;*.jng;"
        "*.webp;*.avif;*.heic;*.heif;*.jxl;*.svg;*.svgz;*.cur;*.icns;*.ani;"
        "*.exe;*.dll;*.icl;*.cpl;*.scr;*.ocx;*.mun";
    // Removing the final bar lets the import pairs follow the shared pairs directly.
    std::string expectedShared = shared.substr(0, shared.size() - 1);
    const std::string allEntry = "All Supported Files|" + sharedAll + "|";
    // This assert stops the replace below from running with npos if the entry text ever differs.
    ASSERT_NE(expectedShared.find(allEntry), std::string::npos);
    expectedShared.replace(expectedShared.find(allEntry), allEntry.size(),
                           "All Supported Files|" + importAll + "|");
    EXPECT_EQ(import, expectedShared +
                          "Scalable Vector Graphics (*.svg; *.svgz)|*.svg;*.svgz|"
                          "WebP (*.webp)|*.webp|AVIF (*.avif)|*.avif|"
                          "HEIC (*.heic; *.heif)|*.heic;*.heif|JPEG XL (*.jxl)|*.jxl|"
                          "Windows Cursor (*.cur)|*.cur|Apple Icon Image (*.icns)|*.icns|"
                          "Animated Cursor (*.ani)|*.ani|"
                          "Windows Programs and Libraries (*.exe;*.dll;*.icl;*.cpl;*.scr;*.ocx;"
                          "*.mun)|*.exe;*.dll;*.icl;*.cpl;*.scr;*.ocx;*.mun||");
    // The same bar rule holds for the import list: kImportFileFilterCount pairs give 2 * count + 1
    // bars.
    EXPECT_EQ(std::count(import.begin(), import.end(), '|'), 2 * kImportFileFilterCount + 1);
    // These cases cover the import-only type ids and case folding. "imageres.dll.mun" takes only
    // its last extension, "mun", which maps to IMAGE_TYPE_EXE like the other Windows program
    // files. svgz shares SVG, and heif shares HEIC.
    const std::pair<const char*, int> cases[] = {{"logo.svg", IMAGE_TYPE_SVG},
                                                 {"LOGO.SVGZ", IMAGE_TYPE_SVG},
                                                 {"a.webp", IMAGE_TYPE_WEBP},
                                                 {"b.avif", IMAGE_TYPE_AVIF},
                                                 {"c.HEIF", IMAGE_TYPE_HEIC},
                                                 {"c.heic", IMAGE_TYPE_HEIC},
                                                 {"d.jxl", IMAGE_TYPE_JXL},
                                                 {"/a/Arrow.CUR", IMAGE_TYPE_CUR},
                                                 {"shell32.DLL", IMAGE_TYPE_EXE},
                                                 {"a.exe", IMAGE_TYPE_EXE},
                                                 {"icons.icl", IMAGE_TYPE_EXE},
                                                 {"x.cpl", IMAGE_TYPE_EXE},
                                                 {"x.scr", IMAGE_TYPE_EXE},
                                                 {"x.ocx", IMAGE_TYPE_EXE},
                                                 {"imageres.dll.mun", IMAGE_TYPE_EXE},
                                                 {"spin.Ani", IMAGE_TYPE_ANI},
                                                 {"App.ICNS", IMAGE_TYPE_ICNS}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(GetImageTypeFromExtension(GetFileExtension(name)), type) << name;
}
