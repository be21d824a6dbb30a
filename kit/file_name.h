// File-name parts of a path: the part after the last "/".
#pragma once

#include <string_view>

namespace kit {

// The part of the path after its last "/"; the whole path when it has none.
inline std::string_view fileNamePart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace kit
