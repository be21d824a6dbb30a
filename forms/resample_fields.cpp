// The resample dialog's field arithmetic and the per-item resample call.
#include "forms/resample_fields.h"

#include <charconv>
#include <climits>

#include "forms/antialias_methods.h"

namespace {

// A size field holds decimal digits only.
bool ParseSize(const std::string& text, long& out) {
    // No sign is accepted, so a negative size never parses. On any failure out keeps its old
    // value, and callers that ignore the result rely on this.
    if (text.empty() || text.size() > 10)
        return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Ten digits can exceed int: "3000000000" is refused here.
    if (value > INT_MAX)
        return false;
    out = value;
    return true;
}

// A percentage: digits with at most one '.' or ',' separator.
bool ParsePercent(const std::string& text, float& out) {
    // The shape check comes first: at most one separator, at most 9 digits before it and 2 after.
    // Empty text and a lone "." pass that check but fail below for want of a digit.
    if (!CResampleFields::IsAcceptablePercentText(text))
        return false;
    std::string s = text;
    bool digit = false;
    for (char& c : s) {
        // A comma becomes a dot, so from_chars reads "12,5" as 12.5.
        if (c == ',')
            c = '.';
        if (c >= '0' && c <= '9')
            digit = true;
    }
    if (!digit)
        return false;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    out = value;
    return true;
}

std::string FormatPercent(float value) {
    char buffer[64];
    // Two fixed decimals, so 50 shows as "50.00".
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

// (int)(percent * base / 100) in float arithmetic, truncated toward zero and kept
// within int.
long ScaleByPercent(float percent, long base) {
    // 2147483520 is the bound used on both sides. A NaN fails both tests and gives 0. Example: 50%
    // of 33 is 16.5, truncated to 16.
    const float v = percent * static_cast<float>(base) / 100.0f;
    if (!(v < 2147483520.0f))
        return v > 0 ? 2147483520L : 0L;
    if (!(v > -2147483520.0f))
        return -2147483520L;
    return static_cast<int>(v);
}

float PercentOf(long value, int base) {
    // A zero base would divide by zero, so it reports 0%.
    if (base == 0)
        return 0.0f;
    return static_cast<float>(value) * 100.0f / static_cast<float>(base);
}

}  // namespace

const std::vector<std::string>& CResampleFields::Presets() {
    static const std::vector<std::string> presets{"16 x 16", "32 x 32", "48 x 48", "64 x 64",
                                                  "128 x 128"};
    return presets;
}

// The sizes follow the order of Presets' texts. An index outside 0..4 gives 0, which
// OnPresetSelected takes as no choice.
int CResampleFields::PresetSize(int presetIndex) {
    static constexpr int sizes[] = {16, 32, 48, 64, 128};
    if (presetIndex < 0 || presetIndex >= 5)
        return 0;
    return sizes[presetIndex];
}

// width and height must hold the item's size before this call, since they become the bases for
// every percentage. Index 1 selects Bilinear.
void CResampleFields::OnInitDialog() {
    method = AntialiasMethodFromIndex(1);
    baseWidth = static_cast<int>(width);
    baseHeight = static_cast<int>(height);
    m_strWidth = std::to_string(width);
    m_strHeight = std::to_string(height);
    m_strWidthPercent = "100";
    m_strHeightPercent = "100";
    widthPercent = heightPercent = 100.0f;
    m_bKeepAspect = true;
}

// Both size texts are parsed again; a text that does not parse leaves its number as it was.
// Example: base 64x32 with width typed as 32 gives 50.00%, and with the aspect kept the height
// becomes 16.
void CResampleFields::SizeEdited(bool isWidth) {
    ParseSize(m_strWidth, width);
    ParseSize(m_strHeight, height);
    if (isWidth) {
        widthPercent = PercentOf(width, baseWidth);
        m_strWidthPercent = FormatPercent(widthPercent);
        if (m_bKeepAspect) {
            m_strHeightPercent = m_strWidthPercent;
            HeightFromPercentText();
        }
    } else {
        heightPercent = PercentOf(height, baseHeight);
        m_strHeightPercent = FormatPercent(heightPercent);
        if (m_bKeepAspect) {
            m_strWidthPercent = m_strHeightPercent;
            WidthFromPercentText();
        }
    }
}

// If the percent text does not parse, the old heightPercent is used and the height text is
// rewritten from it.
void CResampleFields::HeightFromPercentText() {
    ParsePercent(m_strHeightPercent, heightPercent);
    height = ScaleByPercent(heightPercent, baseHeight);
    m_strHeight = std::to_string(height);
}

void CResampleFields::WidthFromPercentText() {
    ParsePercent(m_strWidthPercent, widthPercent);
    width = ScaleByPercent(widthPercent, baseWidth);
    m_strWidth = std::to_string(width);
}

void CResampleFields::OnWidthEdited(const std::string& text) {
    m_strWidth = text;
    SizeEdited(true);
}

void CResampleFields::OnHeightEdited(const std::string& text) {
    m_strHeight = text;
    SizeEdited(false);
}

void CResampleFields::PercentEdited(bool isWidth, const std::string& text) {
    if (isWidth) {
        m_strWidthPercent = text;
        WidthFromPercentText();
        // With the aspect kept, the same percent text is copied to the other axis, so both sizes
        // scale by one factor.
        if (m_bKeepAspect) {
            m_strHeightPercent = m_strWidthPercent;
            HeightFromPercentText();
        }
    } else {
        m_strHeightPercent = text;
        HeightFromPercentText();
        if (m_bKeepAspect) {
            m_strWidthPercent = m_strHeightPercent;
            WidthFromPercentText();
        }
    }
}

void CResampleFields::OnWidthPercentEdited(const std::string& text) {
    PercentEdited(true, text);
}

void CResampleFields::OnHeightPercentEdited(const std::string& text) {
    PercentEdited(false, text);
}

// Ticking the box makes height follow the width percentage; unticking it changes no field.
void CResampleFields::OnKeepAspectChanged(bool ticked) {
    m_bKeepAspect = ticked;
    if (!ticked)
        return;
    m_strHeightPercent = m_strWidthPercent;
    HeightFromPercentText();
}

void CResampleFields::OnPresetSelected(int presetIndex) {
    const int n = PresetSize(presetIndex);
    if (n == 0)
        return;
    // A square preset rarely matches the item's aspect, so keeping the aspect is switched off.
    // Example: base 64x32 with preset 16 gives 25.00% wide and 50.00% high.
    m_bKeepAspect = false;
    m_strWidth = m_strHeight = std::to_string(n);
    width = height = n;
    widthPercent = PercentOf(width, baseWidth);
    heightPercent = PercentOf(height, baseHeight);
    m_strWidthPercent = FormatPercent(widthPercent);
    m_strHeightPercent = FormatPercent(heightPercent);
}

void CResampleFields::OnMethodSelected(int comboIndex) {
    method = AntialiasMethodFromIndex(comboIndex);
}

// Checks run width, height, zero size, then the percents, and the first failure is returned. width
// and height are stored even when ZeroSize is returned; the percents are stored only when all
// checks pass.
EResampleAccept CResampleFields::OnOK() {
    long w = 0, h = 0;
    if (!ParseSize(m_strWidth, w))
        return EResampleAccept::BadWidth;
    if (!ParseSize(m_strHeight, h))
        return EResampleAccept::BadHeight;
    width = w;
    height = h;
    if (w <= 0 || h <= 0)
        return EResampleAccept::ZeroSize;
    float wp = 0.0f, hp = 0.0f;
    if (!ParsePercent(m_strWidthPercent, wp))
        return EResampleAccept::BadWidthPercent;
    if (!ParsePercent(m_strHeightPercent, hp))
        return EResampleAccept::BadHeightPercent;
    widthPercent = wp;
    heightPercent = hp;
    return EResampleAccept::Ok;
}

CResampleRequest CResampleFields::Request(bool relative) const {
    return {width, height, widthPercent, heightPercent, method, relative};
}

long CResampleRequest::TargetWidth(long itemWidth) const {
    // Relative requests scale each item's own width, so 50% of a 48-wide item gives 24; otherwise
    // every item gets the fixed width.
    return relative ? ScaleByPercent(widthPercent, itemWidth) : width;
}

long CResampleRequest::TargetHeight(long itemHeight) const {
    return relative ? ScaleByPercent(heightPercent, itemHeight) : height;
}

bool CResampleFields::IsAcceptablePercentText(const std::string& text) {
    int before = 0, after = 0;
    bool separator = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (separator)
                return false;
            separator = true;
        } else if (c >= '0' && c <= '9') {
            (separator ? after : before) += 1;
        } else {
            return false;
        }
    }
    // "12.345" fails on its third decimal, and "1234567890" fails on its tenth digit.
    return before <= 9 && after <= 2;
}
