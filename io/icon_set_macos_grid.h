// The macOS icon grid for a plain logo: on a 1024 canvas a plate of 824 x 824 (100 px
// margin) with continuous corners of radius 185.4 (22.5% of the plate), filled with
// the background colour, the artwork's square inside it at 80% of the plate, and
// optionally a soft shadow below the plate. Each size is drawn at that size, so the
// plate's edge stays crisp at 16 and 32 pixels.
#pragma once

#include <string>
#include <vector>

#include "io/icon_set.h"

// The side of the artwork's square on a canvas of that size: 80% of the plate, so a
// square logo's corners stay inside the plate's rounded corners and it keeps a margin
// like that of Apple's own logo icons.
int MacosGridArtworkSize(int size);

// The pictures of the sizes on the grid, in the order given: the plate in
// options.background, with a shadow when options.macosShadow. False with error set
// (naming the file) when the artwork cannot be made.
bool MakeMacosGridPictures(CSetSizeMaker& sizes, const std::vector<int>& list,
                           const CIconSetOptions& options, const std::string& file,
                           std::vector<kit::Image>& out, std::string& error);
