// The help file the build makes, read as any help viewer reads it: every context id
// names a page of the file by its name inside the file, the window types and the
// file's settings are there, and every link, picture, contents and index entry leads
// to something in the file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "ui/help/chm_file.h"
#include "ui/help/chm_sitemap.h"

namespace {

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching tolower
// as negative values.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The values of every href="..." and src="..." of a page.
std::vector<std::string> LinkTargets(const std::string& html) {
    // The search runs on a lowercased copy so HREF= and Href= also match, while each value is cut
    // from the original text to keep its case. The offsets agree because lowercasing keeps the
    // length. For example, <a HREF="Rotate.htm"> gives Rotate.htm.
    std::vector<std::string> targets;
    const std::string lower = Lower(html);
    for (const char* attribute : {"href=\"", "src=\""}) {
        for (size_t at = lower.find(attribute); at != std::string::npos;
             at = lower.find(attribute, at + 1)) {
            const size_t start = at + std::strlen(attribute);
            // A value runs to the next quote; with no closing quote, find gives npos and the rest
            // of the page is taken.
            targets.push_back(html.substr(start, html.find('"', start) - start));
        }
    }
    return targets;
}

class HelpFile : public ::testing::Test {
protected:
    // The path of the built help file is supplied as a macro; a failed open stops the test before
    // any check runs.
    void SetUp() override { ASSERT_TRUE(help.Open(VELMORA_HELP_FILE)) << VELMORA_HELP_FILE; }

    std::string Title(const std::string& page) {
        const std::string html = help.Read(page).value_or("");
        const size_t start = Lower(html).find("<title>");
        if (start == std::string::npos)
            return {};
        // 7 is the length of "<title>". The title runs to the next '<', and a page that is missing
        // or has no title gives an empty string.
        return html.substr(start + 7, html.find('<', start + 7) - start - 7);
    }

    std::vector<std::string> Pages() {
        std::vector<std::string> pages;
        for (const std::string& object : help.Objects())
            if (object.size() > 4 && object.compare(object.size() - 4, 4, ".htm") == 0)
                pages.push_back(object);
        return pages;
    }

    CChmFile help;
};

TEST_F(HelpFile, EveryContextIdNamesItsPage) {
    const std::map<uint32_t, std::pair<std::string, std::string>> expected{
        {1020, {"ColorModes.htm", "Colour modes"}},
        {1030, {"Colorize.htm", "Colorize"}},
        {1040, {"ExportFormats.htm", "Export formats and JPEG settings"}},
        {1070, {"TransparentColor.htm", "Transparent colour"}},
        {1080, {"Resample.htm", "Resample"}},
        {1090, {"Rotate.htm", "Rotate"}},
        {1120, {"Threshold.htm", "Threshold"}},
        {1130, {"PaletteEditor.htm", "Palette editor"}},
        {1140, {"SizeSet.htm", "Create Icon Sizes"}},
        {1150, {"TestIcon.htm", "Test Icon"}},
        {1160, {"IconSet.htm", "Icon sets"}},
        {1170, {"Cursors.htm", "Cursors"}},
    };
    const std::map<uint32_t, std::string> map = help.ContextMap();
    // Equal sizes together with the per-id checks below mean the file maps exactly these ids and
    // no others.
    ASSERT_EQ(map.size(), expected.size());
    for (const auto& [id, page] : expected) {
        SCOPED_TRACE(id);
        ASSERT_EQ(map.count(id), 1u);
        // The page's name inside the file, as the help project's map gives it (a viewer
        // looks the name up as it stands).
        EXPECT_EQ(map.at(id), page.first);
        EXPECT_TRUE(help.Exists(map.at(id)));
        EXPECT_EQ(Title(map.at(id)), page.second);
    }
}

// The main window type has a contents and index pane and is over 600 wide. The context type has no
// contents but does have a Back button, and the file holds just these two types.
TEST_F(HelpFile, SettingsAndWindowTypes) {
    const ChmSystem system = help.System();
    EXPECT_EQ(system.title, "Velmora Help");
    EXPECT_EQ(system.defaultTopic, "Overview.htm");
    EXPECT_EQ(system.defaultWindow, "wnd_main");
    EXPECT_EQ(Title("/Overview.htm"), "Velmora Overview");

    const std::optional<ChmWindowType> main = help.WindowType("wnd_main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->title, "Velmora Help");
    EXPECT_TRUE(main->HasNavigationPane());
    EXPECT_EQ(main->defaultFile, "Overview.htm");
    EXPECT_TRUE(help.Exists(main->tocFile)) << main->tocFile;
    EXPECT_TRUE(help.Exists(main->indexFile)) << main->indexFile;
    EXPECT_GT(main->right - main->left, 600);

    const std::optional<ChmWindowType> context = help.WindowType("wnd_context");
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->HasNavigationPane());
    EXPECT_TRUE(context->tocFile.empty());
    EXPECT_NE(context->buttons & ChmWindowType::kButtonBack, 0u);
    EXPECT_EQ(help.WindowTypes().size(), 2u);
}

TEST_F(HelpFile, EveryLinkAndPictureOfEveryPageIsInTheFile) {
    const std::vector<std::string> pages = Pages();
    // The file must hold exactly 14 pages.
    EXPECT_EQ(pages.size(), 14u);
    size_t links = 0;
    for (const std::string& page : pages) {
        for (const std::string& link : LinkTargets(help.Read(page).value_or(""))) {
            // rfind(prefix, 0) == 0 tests for a prefix. Web and mail links and in-page anchors
            // point outside the file or into the same page, so they are not looked up.
            if (link.empty() || link.rfind("http", 0) == 0 || link.rfind("mailto:", 0) == 0 ||
                link[0] == '#')
                continue;
            ++links;
            // Each link is turned into a topic path by ChmTopicPath before the lookup.
            EXPECT_TRUE(help.Exists(ChmTopicPath(link))) << page << " links to " << link;
        }
    }
    // More than 40 looked-up links are required, so a parser that finds no links cannot pass by
    // checking nothing.
    EXPECT_GT(links, 40u);
}

TEST_F(HelpFile, ContentsAndIndexLeadToPagesAndTheContentsHoldsEveryPage) {
    const ChmSystem system = help.System();
    std::set<std::string> listed;
    // Held in a std::function so the lambda can call itself for nested entries.
    std::function<void(const std::vector<ChmSitemapEntry>&)> check =
        [&](const std::vector<ChmSitemapEntry>& entries) {
            for (const ChmSitemapEntry& entry : entries) {
                if (!entry.local.empty()) {
                    EXPECT_TRUE(help.Exists(entry.local)) << entry.name << ": " << entry.local;
                    // Every page reached from the contents is collected so the loop below can
                    // demand that each page appears.
                    listed.insert(ChmTopicPath(entry.local));
                }
                check(entry.children);
            }
        };
    const std::vector<ChmSitemapEntry> contents =
        ParseChmSitemap(help.Read(system.contentsFile).value_or(""));
    check(contents);
    for (const std::string& page : Pages())
        EXPECT_EQ(listed.count(page), 1u) << page << " is not in the contents";

    const std::vector<ChmSitemapEntry> index =
        ParseChmSitemap(help.Read(system.indexFile).value_or(""));
    EXPECT_GT(index.size(), 20u);
    // The index is only checked to lead to pages that exist and to have over 20 top-level entries;
    // unlike the contents, it need not list every page.
    check(index);
}

}  // namespace
