// A decoder's one-line failure texts, "<format>: <reason>". No image code: the decoder
// modules build this too.
#pragma once

#include <string>

namespace kit::codecs {

// Sets error to "<format>: <text>" and returns false, for one-line failure returns.
bool fail(std::string& error, const char* format, const std::string& text);

// Fails with "<format>: page N does not exist (the file has 1 page)" for any page but 0.
bool checkSinglePage(int page, const char* format, std::string& error);

}  // namespace kit::codecs
