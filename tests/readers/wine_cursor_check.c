/* Reads a cursor file with Windows' own loader (run under Wine) and prints what it made:
 * "size W H hotspot X Y", then for each animation step, drawn on black, the colours of
 * its top-left and bottom-right pixels ("step N RRGGBB RRGGBB") until a step cannot be
 * drawn ("step N none"; a still cursor draws at every step, so at most 8 are tried).
 * Exit status 1 when the file does not load. Built with MinGW-w64 by the test. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    HCURSOR cursor = (HCURSOR)LoadImageW(NULL, argv[1], IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE);
    HCURSOR again = LoadCursorFromFileW(argv[1]);
    if (!cursor || !again) {
        printf("not loaded (error %lu)\n", GetLastError());
        return 1;
    }
    ICONINFO info;
    BITMAP bitmap;
    if (!GetIconInfo(cursor, &info) ||
        !GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
        printf("no icon info\n");
        return 1;
    }
    const int width = bitmap.bmWidth;
    const int height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    printf("size %d %d hotspot %lu %lu\n", width, height, info.xHotspot, info.yHotspot);

    HDC dc = CreateCompatibleDC(NULL);
    BITMAPINFO header;
    memset(&header, 0, sizeof header);
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height; /* top row first */
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP canvas = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!canvas)
        return 1;
    SelectObject(dc, canvas);
    const unsigned* pixels = (const unsigned*)bits;
    for (int step = 0; step < 8; ++step) {
        memset(bits, 0, (size_t)width * height * 4);
        if (!DrawIconEx(dc, 0, 0, cursor, width, height, step, NULL, DI_NORMAL)) {
            printf("step %d none\n", step);
            break;
        }
        printf("step %d %06x %06x\n", step, pixels[0] & 0xFFFFFF,
               pixels[(size_t)width * height - 1] & 0xFFFFFF);
    }
    return 0;
}
