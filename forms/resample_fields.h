// CResampleFields: the arithmetic of the resample dialog, without any widget. The
// dialog keeps its four edit fields equal to the texts held here: on a change the
// person makes in a focused field it calls the matching On...Edited handler, then
// shows the texts of the other fields (changes it makes itself call no handler, so
// nothing cascades).
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kResampleCaption = "Resample";
inline constexpr const char* kResampleZeroSizeText =
    "You must enter valid values, width or height cannot be zero.";

// What pressing OK (or double-clicking a preset) leads to.
enum class EResampleAccept {
    Ok,         // the dialog closes; the members hold the field values
    BadWidth,   // a field does not hold a number: the framework's validation message,
    BadHeight,  // the dialog stays open with that field focused
    BadWidthPercent,
    BadHeightPercent,
    ZeroSize,  // kResampleZeroSizeText, caption kResampleCaption, warning icon
};

// What an accepted resample dialog asks for: a size for every item, or, in relative
// mode (several items, and the person agreed), each item scaled by the percentages.
struct CResampleRequest {
    long width = 0;
    long height = 0;
    float widthPercent = 100.0f;
    float heightPercent = 100.0f;
    int method = 2;  // antialias method value
    bool relative = false;

    // Target size of an item: in relative mode each side times its percentage,
    // truncated; otherwise width by height.
    long TargetWidth(long itemWidth) const;
    long TargetHeight(long itemHeight) const;
};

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

    // The values OK accepted, as a request.
    CResampleRequest Request(bool relative) const;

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
