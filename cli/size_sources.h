// velmora-cli's --source SIZES=FILE: the pages of one input are the only source of some
// sizes (16,20=logo-small.svg), for icon, cursor and set.
#pragma once

#include <string>
#include <vector>

#include "model/image_collection.h"
#include "ops/size_set.h"

struct CSizeSourceOption {
    std::string text;  // as given, for messages
    std::vector<int> sizes;
    std::string input;  // the input FILE names
};

// The --source values: SIZES as --sizes takes them (a preset's name included), FILE one
// of the inputs (the same file named another way included), no size in two of them.
// False after saying why on standard error (the caller's status is then 2).
bool ParseSizeSources(const std::vector<std::string>& texts, const std::vector<std::string>& inputs,
                      std::vector<CSizeSourceOption>& sources);

// Whether every size of the sources is among the sizes made; false after naming the first
// that is not on standard error. A --source for a size that is not made would change
// nothing, which is most likely a slip (61 for 16): the command stops before it writes.
bool SizeSourcesAmong(const std::vector<CSizeSourceOption>& sources, const std::vector<int>& sizes);

// The sources as forced pages: for each size, the imported pages of its input (the
// items whose file name is the input's absolute path).
CForcedSources ForcedPages(const std::vector<CSizeSourceOption>& sources,
                           const CImageCollection::ImageArray& items);

// The option's help text.
extern const char* const kSizeSourceHelp;
