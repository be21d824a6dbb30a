// The Edit menu's commands that the main window carries out itself (the edits of the
// items go to the preview pane's dispatcher).
#include "app/main_window.h"
#include "ops/palette_editor.h"
#include "ops/size_set_command.h"
#include "settings/setting_keys.h"
#include "ui/dialogs/palette_editor_dialog.h"
#include "ui/list/icon_view.h"
#include "ui/seam/qt_user_interface.h"

void CMWnd::OnUndo() {
    m_images.UndoLast();
    m_pPreview->RedrawNow();
    RefreshList();
}

void CMWnd::OnRemoveItems() {
    m_images.RemoveItems(*m_pList);
    RefreshList();
    m_pPreview->RedrawNow();
}

void CMWnd::OnSelectAll() {
    m_pList->OnSelectAll();
}

void CMWnd::OnResize() {
    m_pPreview->ResampleSelected();
}

void CMWnd::OnCreateIconSizes() {
    // The last choices, as stored.
    CSizeSetValues values;
    values.preset = ReadSetting(settings_keys::kSizePreset);
    ParseSizeList(ReadSetting(settings_keys::kSizeCustom), values.customSizes);
    values.sharpen = ReadSetting(settings_keys::kSizeSharpen) != 0;
    values.lowDepth = ReadSetting(settings_keys::kSizeLowDepth) != 0;
    values.together = ReadSetting(settings_keys::kSizeTogether) != 0;
    values.pixelFit = ReadSetting(settings_keys::kSizePixelFit) != 0;
    const CSizeSetValues stored = values;
    CreateIconSizes(m_images, *m_pList, *m_pUi, values, &m_flags);
    if (values.preset != stored.preset)
        WriteSetting(settings_keys::kSizePreset, values.preset);
    if (values.customSizes != stored.customSizes)
        WriteSetting(settings_keys::kSizeCustom, FormatSizeList(values.customSizes));
    if (values.sharpen != stored.sharpen)
        WriteSetting(settings_keys::kSizeSharpen, values.sharpen ? 1 : 0);
    if (values.lowDepth != stored.lowDepth)
        WriteSetting(settings_keys::kSizeLowDepth, values.lowDepth ? 1 : 0);
    if (values.together != stored.together)
        WriteSetting(settings_keys::kSizeTogether, values.together ? 1 : 0);
    if (values.pixelFit != stored.pixelFit)
        WriteSetting(settings_keys::kSizePixelFit, values.pixelFit ? 1 : 0);
}

void CMWnd::OnRotate() {
    m_pPreview->RotateSelected();
}

void CMWnd::OnZoom1() {
    m_pPreview->SetZoom(1);
}
void CMWnd::OnZoom2() {
    m_pPreview->SetZoom(2);
}
void CMWnd::OnZoom3() {
    m_pPreview->SetZoom(3);
}
void CMWnd::OnZoom4() {
    m_pPreview->SetZoom(4);
}

void CMWnd::OnAntiAlias() {
    m_pPreview->ToggleAntiAlias();
}

void CMWnd::OnPickTransparent() {
    m_pPreview->EnterPickMode();
}

// The palette editor on the current item. Its edits go straight into the item's
// palette; when it changed anything, the item as it was goes to the undo store and
// the preview and the list show the new colours.
void CMWnd::OnPalette() {
    CIcoImage* item = m_images.GetCurrentImage(*m_pList);
    if (!item)
        return;
    if (item->numColors() == 0) {
        m_pUi->MessageBox(kPaletteMissingText, kPaletteErrorCaption, MessageIcon::Information,
                          MessageButtons::Ok);
        return;
    }
    const CIcoImage before = *item;
    CPaletteEd dialog(*item, CountShownPaletteEntries(item->palette()), this);
    dialog.exec();
    if (!dialog.IsChanged())
        return;
    m_images.PushSnapshot(before);
    m_pPreview->RedrawNow();
    RefreshList();
}

void CMWnd::OnSetHotSpot() {
    m_pPreview->EnterHotSpotMode();
    ShowMessage(QStringLiteral("Click the picture to set the hot spot; press Esc to cancel"));
}
