// velmora-cli's --source option.
#include "cli/size_sources.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "cli/batch_session.h"

namespace fs = std::filesystem;

const char* const kSizeSourceHelp =
    "SIZES=FILE: make these sizes from the pages of FILE, one of the inputs, only (e.g. "
    "16,20=logo-small.svg); repeatable. The inputs then make one set together";

// Each text is checked in order and the first bad one stops the walk, so sources may already hold
// the options that came before it. A size may repeat inside one option (16,16=a.svg passes), but
// not across two: 16,20=a.svg then 20=b.svg fails on 20.
bool ParseSizeSources(const std::vector<std::string>& texts, const std::vector<std::string>& inputs,
                      std::vector<CSizeSourceOption>& sources) {
    std::map<int, size_t> taken;  // size -> the option that names it
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        CSizeSourceOption source;
        source.text = text;
        // The split is at the first '=', so everything after it is the file, and "16=" with
        // nothing after the sign is refused.
        const size_t equals = text.find('=');
        if (equals == std::string::npos || equals + 1 == text.size() ||
            !ParseSizeList(text.substr(0, equals), source.sizes)) {
            std::cerr << "velmora-cli: bad value \"" << text
                      << "\" for --source (expected SIZES=FILE like 16,20=logo-small.svg)\n";
            return false;
        }
        const std::string file = text.substr(equals + 1);
        // An input spelled exactly like FILE matches; otherwise IsSameFile is asked, and the first
        // input that passes either test is taken.
        const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const std::string& in) {
            return in == file || IsSameFile(in, file);
        });
        if (input == inputs.end()) {
            std::cerr << "velmora-cli: --source " << text << ": " << file
                      << " is not one of the inputs\n";
            return false;
        }
        // The input's own spelling is kept, not the option's, because ForcedPages turns it into
        // the absolute path that imported items carry.
        source.input = *input;
        for (int size : source.sizes) {
            // emplace keeps the first option that claimed a size; finding the same index means a
            // repeat inside the current option, which is allowed.
            const auto [at, added] = taken.emplace(size, i);
            if (!added && at->second != i) {
                std::cerr << "velmora-cli: the size " << size << " has two sources: --source "
                          << texts[at->second] << " and --source " << text << '\n';
                return false;
            }
        }
        // Only an option that passed every check is added.
        sources.push_back(std::move(source));
    }
    return true;
}

bool SizeSourcesAmong(const std::vector<CSizeSourceOption>& sources,
                      const std::vector<int>& sizes) {
    // Sources with an empty size list are refused, while no sources with no sizes passes.
    if (!sources.empty() && sizes.empty()) {
        std::cerr << "velmora-cli: --source needs --sizes\n";
        return false;
    }
    // Options and their sizes are checked in order, and only the first size that is not made is
    // named.
    for (const CSizeSourceOption& source : sources)
        for (int size : source.sizes)
            if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                std::cerr << "velmora-cli: --source " << source.text << ": the size " << size
                          << " is not one of the sizes made\n";
                return false;
            }
    return true;
}

// The stored values point into items, so items must outlive the result and stay unchanged while it
// is in use. An input with no matching item gives its sizes an empty page list.
CForcedSources ForcedPages(const std::vector<CSizeSourceOption>& sources,
                           const CImageCollection::ImageArray& items) {
    CForcedSources forced;
    for (const CSizeSourceOption& source : sources) {
        const std::string path = fs::absolute(source.input).lexically_normal().string();
        std::vector<const CIcoImage*> pages;
        for (const CIcoImage& item : items)
            if (item.m_strFileName == path)
                pages.push_back(&item);
        for (int size : source.sizes)
            forced[size] = pages;
    }
    return forced;
}
