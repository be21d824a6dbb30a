// The parts of a path on either side of its last "/".
#pragma once

#include <string_view>

namespace kit {

// The part of the path after its last "/"; the whole path when it has none.
inline std::string_view fileNamePart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The part of the path before its last "/": "/" for a file in the root folder, empty
// when the path has no "/".
inline std::string_view folderPart(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace kit
