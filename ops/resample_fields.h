// CResampleFields: the arithmetic of the resample dialog, without any widget. The
// dialog keeps its four edit fields equal to the texts held here: on a change the
// person makes in a focused field it calls the matching On...Edited handler, then
// shows the texts of the other fields (changes it makes itself call no handler, so
// nothing cascades). Also the choice of resample call for one item and the texts
// of the resample operation.
#pragma once

#include <string>
#include <vector>

#include "kit/image.h"

inline constexpr const char* kResampleCaption = "Resample";
inline constexpr const char* kResampleZeroSizeText =
    "You must enter valid values, width or height cannot be zero.";
inline constexpr const char* kResampleMultipleText =
    "There are multiple images in the queue for resampling, program will alter their size relative "
    "to the chosen percentage.\n\nPress cancel to use the same size for all images anyway.";
inline constexpr const char* kResampleOneBitText =
    "Some of the resampled images had a 1-bit palette and therefore no antialiasing was used on "
    "those.";

// What pressing OK (or double-clicking a preset) leads to.
enum class EResampleAccept {
    Ok,         // the dialog closes; the members hold the field values
    BadWidth,   // a field does not hold a number: the framework's validation message,
    BadHeight,  // the dialog stays open with that field focused
    BadWidthPercent,
    BadHeightPercent,
    ZeroSize,  // kResampleZeroSizeText, caption kResampleCaption, warning icon
};

// Which kit call resamples one item.
enum class EResampleCall { AreaShrink, Nearest, Interpolate };

class CResampleFields {
public:
    CResampleFields() = default;

    // Preset labels of the list box, in order, and their sizes.
    static const std::vector<std::string>& Presets();
    static int PresetSize(int presetIndex);

    // Dialog shown: method 2 (Bilinear), base size from width and height, size
    // fields "%d", both percentages "100", keep aspect ratio ticked.
    void OnInitDialog();

    // The person changed a field that has the focus (text is its new content).
    void OnWidthEdited(const std::string& text);
    void OnHeightEdited(const std::string& text);
    void OnWidthPercentEdited(const std::string& text);
    void OnHeightPercentEdited(const std::string& text);
    // The check box: ticking copies the width percentage to the height; unticking
    // changes nothing.
    void OnKeepAspectChanged(bool ticked);
    // A preset picked (index into Presets()): both sizes n, keep aspect ratio off,
    // both percentages recomputed. The dialog then focuses the width field.
    void OnPresetSelected(int presetIndex);
    // A method picked in the combo (index into kAntialiasMethods).
    void OnMethodSelected(int comboIndex);
    // OK or a preset double-click.
    EResampleAccept OnOK();

    // Target size of an item: in relative mode each side times its percentage,
    // truncated; otherwise width by height.
    long TargetWidth(long itemWidth, bool relative) const;
    long TargetHeight(long itemHeight, bool relative) const;

    // A percentage text the numeric box lets through: digits with at most one
    // separator ('.' or ','), at most 9 digits before it and 2 after, no sign.
    static bool IsAcceptablePercentText(const std::string& text);

    // Members as the dialog exchanges them.
    int method = 1;
    long width = 0;
    long height = 0;
    int baseWidth = 0;
    int baseHeight = 0;
    float widthPercent = 0.0f;
    float heightPercent = 0.0f;

    // Field contents.
    std::string m_strWidth;
    std::string m_strHeight;
    std::string m_strWidthPercent;
    std::string m_strHeightPercent;
    bool m_bKeepAspect = false;

private:
    void SizeEdited(bool isWidth);
    void PercentEdited(bool isWidth, const std::string& text);
    void HeightFromPercentText();
    void WidthFromPercentText();
};

// A 1-bit item met an antialias method (the warning after the loop).
bool IsOneBitWithAntialias(const kit::Image& item, int method);

// Area-averaging shrink for bilinear when the target is smaller in both directions,
// nearest neighbour for method 1, otherwise the interpolating resample.
EResampleCall ChooseResampleCall(long itemWidth, long itemHeight, long targetWidth,
                                 long targetHeight, int method);

// Resamples one item as the resample operation does (the chosen call, edge pixels
// repeated). False when the kit refuses (a zero or oversized target): the item is
// then unchanged.
bool ResampleItemImage(kit::Image& item, long targetWidth, long targetHeight, int method);
