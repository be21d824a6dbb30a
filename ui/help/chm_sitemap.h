// The contents (.hhc) and index (.hhk) of a help file: HTML lists of sitemap objects,
// each with a name and a local page, nested by <UL> lists.
#pragma once

#include <string>
#include <vector>

struct ChmSitemapEntry {
    std::string name;
    std::string local;  // the page, relative to the file's root; empty for a heading
    std::vector<ChmSitemapEntry> children;
};

// The entries in document order. Objects other than "text/sitemap" are passed over;
// of an entry with several names or pages the first is kept.
std::vector<ChmSitemapEntry> ParseChmSitemap(const std::string& html);

// The attribute's value from a tag's attribute text (`name="Local" value="a.htm"`),
// character references decoded; empty when absent. Names are compared without regard
// to case.
std::string HtmlAttribute(const std::string& attributes, const std::string& name);
