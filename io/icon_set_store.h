// The Windows Store target of the icon sets: the visual assets of an MSIX package, every
// file named with its resource qualifiers (scale-200, targetsize-16, altform-unplated)
// in the folder store/, and the Package.appxmanifest lines that name them.
#pragma once

#include <string>
#include <vector>

#include "io/icon_set.h"

// One picture of the Store assets: its path below the set's folder, its size, the side
// of the artwork's square in it (centred), and whether it lies on the background colour
// (the plated target sizes) or on transparency.
struct CStoreAssetFile {
    std::string relativePath;
    int width = 0;
    int height = 0;
    int artwork = 0;
    bool plated = false;
};

// Every file of the target, from the one table of assets, scales and target sizes.
std::vector<CStoreAssetFile> GetStoreAssetFiles();

// Plans the target's files (see CIconSetTargetEntry::plan).
bool PlanStore(CSetSizeMaker& sizes, const CIconSetOptions& options,
               std::vector<CIconSetFile>& files, std::string& error);

// The Package.appxmanifest lines that name the assets: the <Logo> of <Properties> and
// the <uap:VisualElements> element of the application.
std::string MakeStoreManifestLines(const CIconSetOptions& options);
