// The resample and rotate routines.
#include "ops/resample_rotate.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/resample_fields.h"
#include "forms/rotate_values.h"
#include "model/vector_source.h"
#include "ops/item_transforms.h"

namespace {

// The row's item data is an index into m_arrImages. Any value outside it throws instead of
// touching memory.
CIcoImage& ItemOfRow(CImageCollection& images, const CItemList& list, int row) {
    const int index = list.GetItemData(row);
    if (index < 0 || static_cast<size_t>(index) >= images.m_arrImages.size())
        throw std::out_of_range("list row " + std::to_string(row) + " names no item");
    return images.m_arrImages[static_cast<size_t>(index)];
}

// The items the kit could not change, told once: how many, and each reason once.
class CFailures {
public:
    // Every failure is counted, but each distinct reason is kept once, in the order first seen.
    void Add(const std::string& reason) {
        ++m_nCount;
        if (std::find(m_arrReasons.begin(), m_arrReasons.end(), reason) == m_arrReasons.end())
            m_arrReasons.push_back(reason);
    }
    // Three failures with two distinct reasons give "3 images could not be resampled:" followed by
    // the two reasons on their own lines. No failure means no message.
    void Report(CUserInterface& ui, const char* verb, const char* caption) const {
        if (m_nCount == 0)
            return;
        std::string text =
            m_nCount == 1 ? std::string("One image") : std::to_string(m_nCount) + " images";
        text += std::string(" could not be ") + verb + ":";
        for (const std::string& reason : m_arrReasons)
            text += "\n" + reason;
        ui.MessageBox(text, caption, MessageIcon::Warning, MessageButtons::Ok);
    }

private:
    size_t m_nCount = 0;
    std::vector<std::string> m_arrReasons;
};

}  // namespace

void ResampleSelected(CImageCollection& images, CItemList& list, CUserInterface& ui) {
    const int selectedCount = list.GetSelectedCount();
    const CIcoImage* current = images.GetCurrentImage(list);
    CResampleFields dialog;
    // With no current item the dialog opens at 32 x 32.
    dialog.width = current ? static_cast<long>(current->width()) : 32;
    dialog.height = current ? static_cast<long>(current->height()) : 32;
    if (!ui.ShowResampleDialog(dialog))
        return;

    bool relative = false;
    // Relative sizes are used only when several rows are selected and the question is answered OK.
    // Cancel, or a single row, applies the dialog's width and height to every item.
    if (selectedCount > 1)
        relative = ui.MessageBox(kResampleMultipleText, kResampleCaption, MessageIcon::Warning,
                                 MessageButtons::OkCancel) == MessageAnswer::Ok;
    ResampleSelected(images, list, ui, dialog.Request(relative));
}

void ResampleSelected(CImageCollection& images, CItemList& list, CUserInterface& ui,
                      const CResampleRequest& request) {
    bool oneBitMetAntialias = false;
    CFailures failures;
    // Rows are handled in the list's selection order. One failing item does not stop the others.
    for (const int row : list.GetSelectedRows()) {
        CIcoImage& item = ItemOfRow(images, list, row);
        if (IsOneBitWithAntialias(item, request.method))
            oneBitMetAntialias = true;
        // The snapshot is kept only when the item changed (the copy shares its pixels).
        const CIcoImage before = item;
        const long width = request.TargetWidth(static_cast<long>(item.width()));
        const long height = request.TargetHeight(static_cast<long>(item.height()));
        // The snapshot goes onto the undo stack only after the resample succeeds. A failure
        // records the kit's reason for the combined report.
        if (ResampleItem(item, width, height, request.method))
            images.PushSnapshot(before);
        else
            failures.Add(item.lastError());
    }
    // The failure report comes first, then the one-bit warning. The preview and the list are
    // refreshed last so they show every changed item.
    failures.Report(ui, "resampled", kResampleCaption);
    if (oneBitMetAntialias)
        ui.MessageBox(kResampleOneBitText, "Warning", MessageIcon::Warning, MessageButtons::Ok);
    ui.RedrawPreviewNow();
    list.RefreshList();
}

void RotateSelected(CImageCollection& images, CItemList& list, CUserInterface& ui) {
    CRotateValues dialog;
    if (!ui.ShowRotateDialog(dialog))
        return;
    RotateSelected(images, list, ui, dialog);
}

void RotateSelected(CImageCollection& images, CItemList& list, CUserInterface& ui,
                    const CRotateValues& request) {
    // The selection count goes to the warning rule, which only asks when at most one row is
    // selected.
    const int selectedCount = list.GetSelectedCount();
    CFailures failures;
    for (const int row : list.GetSelectedRows()) {
        CIcoImage& item = ItemOfRow(images, list, row);
        // Cancel returns at once: items already rotated keep their change and snapshot, while the
        // failure report, redraw and list refresh are not reached.
        if (NeedsRotateAlphaWarning(item, request.method, selectedCount) &&
            ui.MessageBox(kRotateAlphaWarningText, kRotateAlphaWarningCaption, MessageIcon::Warning,
                          MessageButtons::OkCancel) == MessageAnswer::Cancel)
            return;
        const CIcoImage before = item;
        if (RotateItemImage(item, request.angle, request.method, request.keepSize)) {
            DropVectorSource(item);  // turned pixels are a raster picture
            images.PushSnapshot(before);
        } else
            failures.Add(item.lastError());
    }
    // As with resampling, failures are told once after the loop, then the preview and the list are
    // refreshed.
    failures.Report(ui, "rotated", "Rotate");
    ui.RedrawPreviewNow();
    list.RefreshList();
}
