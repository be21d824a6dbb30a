// The resample and rotate routines.
#include "ops/resample_rotate.h"

#include <stdexcept>
#include <string>

#include "ops/resample_fields.h"
#include "ops/rotate_values.h"

namespace {

CIcoImage& ItemOfRow(CImageCollection& images, const CItemList& list, int row) {
    const int index = list.GetItemData(row);
    if (index < 0 || static_cast<size_t>(index) >= images.m_arrImages.size())
        throw std::out_of_range("list row " + std::to_string(row) + " names no item");
    return images.m_arrImages[static_cast<size_t>(index)];
}

}  // namespace

void ResampleSelected(CImageCollection& images, CItemList& list, CUserInterface& ui) {
    const int selectedCount = list.GetSelectedCount();
    const CIcoImage* current = images.GetCurrentImage(list);
    CResampleFields dialog;
    dialog.width = current ? static_cast<long>(current->width()) : 32;
    dialog.height = current ? static_cast<long>(current->height()) : 32;
    if (!ui.ShowResampleDialog(dialog)) return;

    bool relative = false;
    if (selectedCount > 1)
        relative = ui.MessageBox(kResampleMultipleText, kResampleCaption, MessageIcon::Warning,
                                 MessageButtons::OkCancel) == MessageAnswer::Ok;

    bool oneBitMetAntialias = false;
    for (const int row : list.GetSelectedRows()) {
        CIcoImage& item = ItemOfRow(images, list, row);
        if (IsOneBitWithAntialias(item, dialog.method)) oneBitMetAntialias = true;
        images.PushSnapshot(item);
        const long width = dialog.TargetWidth(static_cast<long>(item.width()), relative);
        const long height = dialog.TargetHeight(static_cast<long>(item.height()), relative);
        ResampleItemImage(item, width, height, dialog.method);
    }
    if (oneBitMetAntialias)
        ui.MessageBox(kResampleOneBitText, "Warning", MessageIcon::Warning, MessageButtons::Ok);
    ui.RedrawPreviewNow();
    list.RefreshList();
}

void RotateSelected(CImageCollection& images, CItemList& list, CUserInterface& ui) {
    const int selectedCount = list.GetSelectedCount();
    CRotateValues dialog;
    if (!ui.ShowRotateDialog(dialog)) return;
    for (const int row : list.GetSelectedRows()) {
        CIcoImage& item = ItemOfRow(images, list, row);
        if (NeedsRotateAlphaWarning(item, dialog.method, selectedCount) &&
            ui.MessageBox(kRotateAlphaWarningText, kRotateAlphaWarningCaption, MessageIcon::Warning,
                          MessageButtons::OkCancel) == MessageAnswer::Cancel)
            return;
        images.PushSnapshot(item);
        RotateItemImage(item, dialog.angle, dialog.method, dialog.keepSize);
    }
    ui.RedrawPreviewNow();
    list.RefreshList();
}
