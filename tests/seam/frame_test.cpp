// The progress window's placement on the main window, and the close hand-shake.
#include <gtest/gtest.h>

#include "seam/frame_flags.h"
#include "seam/progress_window.h"

TEST(ProgressPlacement, CentresBelowTheMiddleBySlot) {
    struct Case {
        int left, top, right, bottom, clientWidth, clientHeight, slot;
        CProgressPlacement expected;
    };
    const Case cases[] = {
        // 600 x 400 at the screen's top left, client 40 high: 200 + 120 - 3 * 20.
        {0, 0, 600, 400, 300, 40, 1, {150, 260}},
        // Slot 2 sits half a client height higher.
        {0, 0, 600, 400, 300, 40, 2, {150, 240}},
        // Odd sizes truncate each division on its own: x = 701 - 300 - 50, y = 501 - 250 + 123
        // - 80.
        {100, 0, 701, 501, 101, 41, 2, {351, 294}},
        // Negative coordinates (a window on a screen left of the primary one) truncate toward zero.
        {-601, -101, -1, 299, 100, 40, 1, {-351, 159}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceProgressWindow(c.left, c.top, c.right, c.bottom, c.clientWidth,
                                      c.clientHeight, c.slot),
                  c.expected)
            << c.left << "," << c.top << " slot " << c.slot;
}

TEST(FrameFlags, CloseWhileBusyIsDeferredAndEndsTheConverterWait) {
    CFrameFlags flags;
    std::atomic<int> converterRunning{1};
    EXPECT_FALSE(DeferCloseWhileBusy(flags, converterRunning));
    EXPECT_EQ(converterRunning, 1);
    EXPECT_EQ(flags.m_bCloseRequested, 0);

    flags.m_bBusy = 1;
    EXPECT_TRUE(DeferCloseWhileBusy(flags, converterRunning));
    EXPECT_EQ(converterRunning, 0);
    EXPECT_EQ(flags.m_bCloseRequested, 1);
}
