// The contents and index files' parser: nesting, the first name and page of an entry,
// character references, and what is not an entry.
#include "ui/help/chm_sitemap.h"

#include <gtest/gtest.h>

namespace {

// name(local)[children] for every entry, to compare whole trees at once.
std::string Outline(const std::vector<ChmSitemapEntry>& entries) {
    // Recursive: a child list is printed in brackets right after its parent, and an entry without
    // a page shows "()", as "Book()" does.
    std::string text;
    for (const ChmSitemapEntry& entry : entries) {
        text += entry.name + "(" + entry.local + ")";
        if (!entry.children.empty())
            text += "[" + Outline(entry.children) + "]";
    }
    return text;
}

// Builds one list item holding a text/sitemap object. If `local` is empty, the Local param is left
// out, giving a heading with a name only.
std::string Entry(const std::string& name, const std::string& local = {}) {
    std::string object =
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name + "\">";
    if (!local.empty())
        object += "<param name=\"Local\" value=\"" + local + "\">";
    return object + "</OBJECT>";
}

TEST(ChmSitemap, ReadsTheEntriesAsTheListsNestThem) {
    struct Case {
        const char* what;
        std::string html;
        const char* outline;
    };
    // Whole trees are compared as one string, so an entry nested at the wrong depth shows up as a
    // misplaced bracket.
    const Case cases[] = {
        {"flat", "<UL>" + Entry("A", "a.htm") + Entry("B", "b.htm") + "</UL>", "A(a.htm)B(b.htm)"},
        {"nested",
         "<UL>" + Entry("Book") + "<UL>" + Entry("A", "a.htm") + "<UL>" + Entry("A1", "a1.htm") +
             "</UL></UL>" + Entry("B", "b.htm") + "</UL>",
         "Book()[A(a.htm)[A1(a1.htm)]]B(b.htm)"},
        {"properties, comments and other objects passed over",
         "<OBJECT type=\"text/site properties\"><param name=\"Name\" value=\"no\"></OBJECT>"
         "<!-- <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"hidden\"></OBJECT> -->"
         "<UL>" +
             Entry("A", "a.htm") + "</UL>",
         "A(a.htm)"},
        {"first name and page kept, letter case of tags and attributes free",
         "<ul><li><object TYPE='Text/Sitemap'><PARAM NAME=name VALUE=One>"
         "<param name=\"Name\" value=\"Two\"><param name=\"local\" value=\"x.htm#part\">"
         "<param name=\"Local\" value=\"y.htm\"></object></ul>",
         "One(x.htm#part)"},
        {"character references",
         "<UL>" + Entry("Don&#39;t &amp; &lt;b&gt; &#xE9;", "a.htm") + "</UL>",
         "Don't & <b> \xC3\xA9(a.htm)"},
        {"an unclosed list ends with the file",
         "<UL>" + Entry("A", "a.htm") + "<UL>" + Entry("B", "b.htm"), "A(a.htm)[B(b.htm)]"},
        {"a '>' inside a quoted value", "<UL>" + Entry("a > b", "a.htm") + "</UL>", "a > b(a.htm)"},
    };
    // Each case is parsed on its own, and `what` names the one that failed.
    for (const Case& c : cases)
        EXPECT_EQ(Outline(ParseChmSitemap(c.html)), c.outline) << c.what;
}

TEST(ChmSitemap, AttributeValues) {
    // Names match regardless of letter case ("VALUE" finds value), and a quoted value keeps its
    // inner space.
    EXPECT_EQ(HtmlAttribute(" name=\"Local\" value=\"a b.htm\"", "VALUE"), "a b.htm");
    // An attribute without a value is passed over, and an unquoted value runs to the end of the
    // text.
    EXPECT_EQ(HtmlAttribute(" checked value=plain", "value"), "plain");
    // The name must match whole: "valued" is not taken for "value".
    EXPECT_EQ(HtmlAttribute(" valued=\"no\"", "value"), "");
    // An opening quote with no closing one yields the rest of the text.
    EXPECT_EQ(HtmlAttribute(" value=\"unterminated", "value"), "unterminated");
}

}  // namespace
