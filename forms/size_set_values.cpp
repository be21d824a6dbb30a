// Create Icon Sizes dialog values.
#include "forms/size_set_values.h"

#include <algorithm>

bool ParseSizeList(const std::string& text, std::vector<int>& sizes) {
    // Values are collected locally and moved into sizes only at the end, so any failure leaves
    // sizes as it was.
    std::vector<int> parsed;
    size_t pos = 0;
    for (;;) {
        const size_t comma = text.find(',', pos);
        // A field runs from pos up to the next comma, or to the end when there is none. For "16,
        // 32" the fields are "16" and " 32".
        const std::string field =
            text.substr(pos, comma == std::string::npos ? comma : comma - pos);
        const size_t first = field.find_first_not_of(' ');
        // An empty or all-space field fails, which rejects an empty text, "16,,32" and a trailing
        // comma as in "16,".
        if (first == std::string::npos)
            return false;
        const size_t last = field.find_last_not_of(' ');
        int value = 0;
        // Only the outer spaces are trimmed: "1 6" fails because the inner space is not a digit.
        for (size_t i = first; i <= last; ++i) {
            const char c = field[i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
            // The bound is checked while the digits are added, so a long run of digits cannot
            // overflow int; "1025" fails, and leading zeros as in "0032" are allowed.
            if (value > 1024)
                return false;
        }
        // A field of zeros such as "0" reaches here with value 0 and fails.
        if (value < 1)
            return false;
        parsed.push_back(value);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    std::sort(parsed.begin(), parsed.end());
    // Sorting first lets std::unique drop every repeat: "48, 16, 16" becomes {16, 48}.
    parsed.erase(std::unique(parsed.begin(), parsed.end()), parsed.end());
    sizes = std::move(parsed);
    return true;
}

std::string FormatSizeList(const std::vector<int>& sizes) {
    std::string text;
    for (const int size : sizes)
        text += (text.empty() ? "" : ", ") + std::to_string(size);
    return text;
}

bool CSizeSetValues::OnOK(const std::string& customText) {
    // presetCount itself is allowed, since it selects the custom list.
    if (preset < 0 || preset > presetCount)
        return false;
    if (!IsCustom())
        return true;
    return ParseSizeList(customText, customSizes);
}
