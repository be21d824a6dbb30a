// The Create Icon Sizes command.
#include "ops/size_set_command.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ops/size_set.h"

namespace {

constexpr int kPresetCount = static_cast<int>(std::size(kSizePresets));

// One more than the largest page index of the file's items among both arrays.
int NextFreePage(const std::vector<CIcoImage>& items, const std::vector<CIcoImage>& made,
                 const std::string& fileName) {
    int largest = -1;
    for (const auto* array : {&items, &made})
        for (const CIcoImage& item : *array)
            if (item.m_strFileName == fileName)
                largest = std::max(largest, item.frame());
    return largest + 1;
}

}  // namespace

bool CreateIconSizes(CImageCollection& images, CItemList& list, CUserInterface& ui,
                     int& presetChoice) {
    CSizeSetValues values;
    values.presetCount = kPresetCount;
    values.preset = presetChoice >= 0 && presetChoice <= kPresetCount ? presetChoice : 0;
    if (!ui.ShowSizeSetDialog(values))
        return false;
    presetChoice = values.preset;
    const std::vector<int> sizes =
        values.IsCustom() ? values.customSizes
                          : PresetSizes(kSizePresets[static_cast<size_t>(values.preset)]);
    CSizeSetOptions options;
    options.m_bSharpen = values.sharpen;
    options.m_bLowDepth = values.lowDepth;

    std::vector<CIcoImage> made;
    std::vector<std::string> reasons;
    for (const int row : list.GetSelectedRows()) {
        const int index = list.GetItemData(row);
        if (index < 0 || static_cast<size_t>(index) >= images.m_arrImages.size())
            throw std::out_of_range("list row " + std::to_string(row) + " names no item");
        const CIcoImage& source = images.m_arrImages[static_cast<size_t>(index)];
        std::vector<CIcoImage> set;
        std::string error;
        if (!MakeSizeSet({&source}, sizes, options, set, error)) {
            if (std::find(reasons.begin(), reasons.end(), error) == reasons.end())
                reasons.push_back(error);
            continue;
        }
        for (CIcoImage& item : set) {
            item.m_strFileName = source.m_strFileName;
            item.setFrame(NextFreePage(images.m_arrImages, made, source.m_strFileName));
            made.push_back(std::move(item));
        }
    }
    if (!reasons.empty()) {
        std::string text = "Some sizes could not be made:";
        for (const std::string& reason : reasons)
            text += "\n" + reason;
        ui.MessageBox(text, "Create Icon Sizes", MessageIcon::Warning, MessageButtons::Ok);
    }
    if (made.empty())
        return false;
    images.AppendItemsAsOneStep(std::move(made));
    list.RefreshList();
    ui.RedrawPreviewNow();
    return true;
}
