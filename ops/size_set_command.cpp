// The Create Icon Sizes command.
#include "ops/size_set_command.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/item_snapshot.h"
#include "ops/size_set.h"
#include "seam/long_work.h"

namespace {

constexpr int kPresetCount = static_cast<int>(std::size(kSizePresets));

// One more than the largest page index of the file's items among both arrays.
int NextFreePage(const std::vector<CIcoImage>& items, const std::vector<CIcoImage>& made,
                 const std::string& fileName) {
    // Starting at -1 makes a file with no items give page 0. Both arrays are searched, so images
    // placed earlier in this same pass count too. For example, existing pages 0 and 2 plus a made
    // page 3 give 4.
    int largest = -1;
    for (const auto* array : {&items, &made})
        for (const CIcoImage& item : *array)
            if (item.m_strFileName == fileName)
                largest = std::max(largest, item.frame());
    return largest + 1;
}

}  // namespace

bool CreateIconSizes(CImageCollection& images, CItemList& list, CUserInterface& ui,
                     CSizeSetValues& remembered, CFrameFlags* flags) {
    // Works on a copy, so a dialog closed without OK leaves the remembered values as they were.
    CSizeSetValues values = remembered;
    values.presetCount = kPresetCount;
    // A stored preset out of range opens on the first preset. kPresetCount itself is kept, since
    // it stands for the custom list.
    if (values.preset < 0 || values.preset > kPresetCount)
        values.preset = 0;
    if (!ui.ShowSizeSetDialog(values))
        return false;
    remembered = values;
    const std::vector<int> sizes =
        values.IsCustom() ? values.customSizes
                          : PresetSizes(kSizePresets[static_cast<size_t>(values.preset)]);
    CSizeSetOptions options;
    options.m_bSharpen = values.sharpen;
    options.m_bLowDepth = values.lowDepth;
    options.m_bPixelFit = values.pixelFit;

    std::vector<int> selectedRows = list.GetSelectedRows();
    // With together, the selection is put in the list's display order. The set then takes its file
    // name from the first selected row on screen, not the first in selection order.
    if (values.together) {
        // In the order the list shows them: the set is named after the first one seen.
        std::vector<int> onScreen;
        for (const int row : list.GetRowsOnScreen())
            if (std::find(selectedRows.begin(), selectedRows.end(), row) != selectedRows.end())
                onScreen.push_back(row);
        selectedRows = std::move(onScreen);
    }
    std::vector<const CIcoImage*> selected;
    for (const int row : selectedRows) {
        const int index = list.GetItemData(row);
        // Rows are mapped to collection indices through their item data, and a bad index stops the
        // command before any work starts.
        if (index < 0 || static_cast<size_t>(index) >= images.m_arrImages.size())
            throw std::out_of_range("list row " + std::to_string(row) + " names no item");
        selected.push_back(&images.m_arrImages[static_cast<size_t>(index)]);
    }
    const CItemSnapshot snapshot(selected);
    const std::vector<const CIcoImage*>& sources = snapshot.Items();

    // Each source's set, or with together one set from all of them, made off the window's
    // thread; errors collected once each.
    std::vector<std::vector<const CIcoImage*>> groups;
    // Without together, each source is a group of its own. With together, every source joins the
    // first group, so there is a single group.
    for (const CIcoImage* source : sources)
        if (!values.together || groups.empty())
            groups.push_back({source});
        else
            groups.front().push_back(source);
    std::vector<std::vector<CIcoImage>> sets(groups.size());
    std::vector<std::string> reasons;
    // A false result means Cancel or a close request stopped the work, and nothing made is
    // appended.
    if (!RunLongWork(ui, flags, "Making icon sizes...", [&](CWorkProgress& progress) {
            progress.SetTotal(static_cast<int>(groups.size()));
            for (size_t i = 0; i < groups.size(); ++i) {
                std::string error;
                // A failed set is emptied so its partly made images are dropped. Each distinct
                // error text is kept once, however many groups report it.
                if (!MakeSizeSet(groups[i], sizes, options, sets[i], error)) {
                    sets[i].clear();
                    if (std::find(reasons.begin(), reasons.end(), error) == reasons.end())
                        reasons.push_back(error);
                }
                progress.SetDone(static_cast<int>(i + 1));
            }
        }))
        return false;

    // A set is named after its first source's file.
    std::vector<CIcoImage> made;
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string& fileName = groups[i].front()->m_strFileName;
        for (CIcoImage& item : sets[i]) {
            item.m_strFileName = fileName;
            // NextFreePage also counts made, so each image gets the index after the one placed
            // before it, even within one set.
            item.setFrame(NextFreePage(images.m_arrImages, made, fileName));
            made.push_back(std::move(item));
        }
    }
    if (!reasons.empty()) {
        std::string text = "Some sizes could not be made:";
        for (const std::string& reason : reasons)
            text += "\n" + reason;
        ui.MessageBox(text, "Create Icon Sizes", MessageIcon::Warning, MessageButtons::Ok);
    }
    // The warning is shown first, so a run where every set failed still tells why before returning
    // false.
    if (made.empty())
        return false;
    // New items are remembered by file name and page index, because RefreshList sorts the
    // collection and row positions change.
    std::set<std::pair<std::string, int>> added;
    for (const CIcoImage& item : made)
        added.emplace(item.m_strFileName, item.frame());
    images.AppendItemsAsOneStep(std::move(made));
    list.RefreshList();

    // The new rows selected, the largest (the first made of 32 bits) current.
    std::vector<int> rows;
    int mark = -1;
    uint64_t markArea = 0;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const int index = list.GetItemData(row);
        if (index < 0 || static_cast<size_t>(index) >= images.m_arrImages.size())
            continue;
        const CIcoImage& item = images.m_arrImages[static_cast<size_t>(index)];
        if (!added.count({item.m_strFileName, item.frame()}))
            continue;
        rows.push_back(row);
        // Area is weighted by 64 and bpp is added to break ties. A 256x256 image at 32 bits scores
        // 4194336, above the 4194312 of its 8-bit version. Only a strictly greater score replaces
        // the mark, so ties keep the earlier row.
        const uint64_t area = uint64_t{item.width()} * item.height() * 64 + item.bpp();
        if (mark < 0 || area > markArea) {
            mark = row;
            markArea = area;
        }
    }
    if (!rows.empty())
        list.SelectRows(rows, mark);
    // The preview is redrawn once the new selection and its mark are set.
    ui.RedrawPreviewNow();
    return true;
}
