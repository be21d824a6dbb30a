// Rotate dialog values and the per-item rotation.
#include "forms/rotate_values.h"

#include <charconv>
#include <cmath>

#include "forms/antialias_methods.h"

// The combo's first entry sets the method when the dialog opens; OnMethodSelected replaces it for
// any later pick.
void CRotateValues::OnInitDialog() {
    method = AntialiasMethodFromIndex(0);
}

void CRotateValues::OnMethodSelected(int comboIndex) {
    method = AntialiasMethodFromIndex(comboIndex);
}

bool CRotateValues::OnOK(const std::string& angleText) {
    // The text is copied so a comma can become a dot: std::from_chars reads only '.' as the
    // separator, whatever the locale, so "12,5" parses as 12.5.
    std::string s = angleText;
    int separators = 0, digits = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char& c = s[i];
        if (c == ',')
            c = '.';
        if (c == '.') {
            ++separators;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else if (!(c == '-' && i == 0)) {
            return false;
        }
    }
    // This rejects texts such as "", "-" and "." that hold no digit, and "1.2.3", which holds two
    // separators.
    if (digits == 0 || separators > 1)
        return false;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Text that is not read to its end, or a value from_chars cannot represent, fails; angle
    // changes only when the whole text is accepted.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return false;
    angle = value;
    return true;
}
