// The Edit menu's commands that the main window carries out itself (the edits of the
// items go to the preview pane's dispatcher).
#include "app/main_window.h"
#include "ui/icon_view.h"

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

// The palette editor comes with the dialogs.
void CMWnd::OnPalette() {}
