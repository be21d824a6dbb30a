// A decoder's one-line failure texts.
#include "kit/codecs/failure.h"

namespace kit::codecs {

// Overwrites error rather than appending to it, and always returns false so a caller can return
// its result.
bool fail(std::string& error, const char* format, const std::string& text) {
    error = std::string(format) + ": " + text;
    return false;
}

// Negative pages fail too; only page 0 passes.
bool checkSinglePage(int page, const char* format, std::string& error) {
    if (page == 0)
        return true;
    return fail(error, format,
                "page " + std::to_string(page) + " does not exist (the file has 1 page)");
}

}  // namespace kit::codecs
