// The pictures and side files the phone targets (Android, iOS) share: the artwork fitted
// into a round safe zone, the source of a picture that may have its own items, and the
// files of a set added in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "io/icon_set.h"
#include "io/icon_set_sizes.h"

// The sizes of a picture with a source of its own: its items' maker when it has items,
// else the set's.
class CSourceSizes {
public:
    CSourceSizes(CSetSizeMaker& setSizes, const std::vector<const CIcoImage*>& items);
    CSetSizeMaker& Sizes() { return m_pOwn ? *m_pOwn : m_setSizes; }
    bool HasItems() const { return m_pOwn != nullptr; }

private:
    CSetSizeMaker& m_setSizes;
    std::unique_ptr<CSetSizeMaker> m_pOwn;
};

// A canvas x canvas picture on transparency with the artwork's visible pixels centred and
// scaled so that they lie within the centred circle of that radius (in pixels), to their
// corners; a wholly clear artwork stays clear. False with error set when a size cannot
// be made.
bool FitIntoCircle(CSetSizeMaker& sizes, int canvas, double radius, kit::Image& out,
                   std::string& error);

// The size made by the maker, the error naming the file on failure.
bool MakeSetPicture(CSetSizeMaker& sizes, int size, const std::string& file, kit::Image& out,
                    std::string& error);

// A PNG file of the set, encoded once every file is planned.
void AddSetPng(const kit::Image& image, const std::string& path, std::vector<CIconSetFile>& files);
// A text file of the set.
void AddSetText(const std::string& text, const std::string& path, std::vector<CIconSetFile>& files);
// "#rrggbb" of a colour.
std::string ColourCode(kit::RgbQuad colour);
