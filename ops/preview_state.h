// CPreviewState: the preview pane's members that the dispatcher shares with it.
#pragma once

#include "kit/color.h"

struct CPreviewState {
    kit::Color m_rgbPicked = 0;      // colour picked with the mouse in pick mode
    int m_bPickMode = 0;             // the next click picks a colour
    int m_bThresholdRunning = 0;     // the threshold preview runs; the pane clears it
    int m_bCloseAfterThreshold = 0;  // a close came during the preview
    int m_bHotSpotMode = 0;          // the next click on the picture sets the hot spot
};
