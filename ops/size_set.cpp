// The size-set maker and the size presets.
#include "ops/size_set.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "kit/ops/linear_resize.h"
#include "kit/ops/pixel_fit.h"
#include "model/vector_source.h"
#include "ops/depth_edits.h"

std::vector<int> PresetSizes(const CSizePreset& preset) {
    std::vector<int> sizes;
    for (int size : preset.m_sizes) {
        if (size == 0)
            break;
        sizes.push_back(size);
    }
    return sizes;
}

const CSizePreset* FindSizePreset(std::string_view name) {
    for (const CSizePreset& preset : kSizePresets)
        if (name == preset.m_pszName)
            return &preset;
    return nullptr;
}

namespace {

// Whether page a is a better source than page b of the same size: deeper, then with alpha.
bool Richer(const CIcoImage& a, const CIcoImage& b) {
    return a.bpp() > b.bpp() || (a.bpp() == b.bpp() && a.alphaIsValid() && !b.alphaIsValid());
}

uint32_t LongerSide(const CIcoImage& item) {
    return std::max(item.width(), item.height());
}

// The index of an exactly black palette entry, made when there is none: the least used
// entry's pixels move to their nearest other entry and it becomes black.
int BlackIndex(CIcoImage& item) {
    const int colours = item.numColors();
    for (int i = 0; i < colours; ++i) {
        const kit::RgbQuad c = item.paletteColor(i);
        if (c.red == 0 && c.green == 0 && c.blue == 0)
            return i;
    }
    std::vector<size_t> uses(static_cast<size_t>(colours), 0);
    for (uint32_t y = 0; y < item.height(); ++y)
        for (uint32_t x = 0; x < item.width(); ++x)
            ++uses[item.pixelIndex(x, y)];
    const int freed = static_cast<int>(std::min_element(uses.begin(), uses.end()) - uses.begin());
    const kit::RgbQuad gone = item.paletteColor(freed);
    int nearest = freed == 0 ? 1 : 0;
    long best = -1;
    for (int i = 0; i < colours; ++i) {
        if (i == freed)
            continue;
        const kit::RgbQuad c = item.paletteColor(i);
        const long d = (c.red - gone.red) * (c.red - gone.red) +
                       (c.green - gone.green) * (c.green - gone.green) +
                       (c.blue - gone.blue) * (c.blue - gone.blue);
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    for (uint32_t y = 0; y < item.height(); ++y)
        for (uint32_t x = 0; x < item.width(); ++x)
            if (item.pixelIndex(x, y) == freed)
                item.setPixelIndex(x, y, static_cast<uint8_t>(nearest));
    item.setPaletteColor(freed, kit::RgbQuad{});
    return freed;
}

bool IsKeptAsIs(const CIcoImage& page, int size) {
    return !HasVectorSource(page) && size > 0 && page.width() == static_cast<uint32_t>(size) &&
           page.height() == static_cast<uint32_t>(size);
}

// Of the pages the test accepts, the first that no later one is better than.
template <typename Accept, typename Better>
const CIcoImage* BestPage(const std::vector<const CIcoImage*>& pages, Accept accept,
                          Better better) {
    const CIcoImage* best = nullptr;
    for (const CIcoImage* page : pages)
        if (accept(*page) && (!best || better(*page, *best)))
            best = page;
    return best;
}

}  // namespace

const CIcoImage* ChooseSizeSource(const std::vector<const CIcoImage*>& pages, int size) {
    const auto wanted = static_cast<uint32_t>(std::max(size, 0));
    const auto keptAsIs = [size](const CIcoImage& page) { return IsKeptAsIs(page, size); };
    const auto isVector = [](const CIcoImage& page) { return HasVectorSource(page); };
    const auto largeEnough = [wanted](const CIcoImage& page) { return LongerSide(page) >= wanted; };
    const auto any = [](const CIcoImage&) { return true; };
    const auto smaller = [](const CIcoImage& a, const CIcoImage& b) {
        return LongerSide(a) < LongerSide(b) || (LongerSide(a) == LongerSide(b) && Richer(a, b));
    };
    const auto larger = [](const CIcoImage& a, const CIcoImage& b) {
        return LongerSide(a) > LongerSide(b) || (LongerSide(a) == LongerSide(b) && Richer(a, b));
    };
    if (const CIcoImage* kept = BestPage(pages, keptAsIs, Richer))
        return kept;
    // A drawing serves sizes up to twice its own (a 16-pixel drawing at 32 is what HiDPI
    // screens show of it); of those, the nearer in scale (the larger of the two sizes
    // over the smaller is less), at equal ratios the larger drawing, then the richer page.
    const auto serves = [&](const CIcoImage& page) {
        return isVector(page) && uint64_t{LongerSide(page)} * 2 >= wanted;
    };
    const auto nearer = [wanted](const CIcoImage& a, const CIcoImage& b) {
        const auto ratio = [wanted](const CIcoImage& page) {
            const double own = LongerSide(page);
            const double target = std::max<uint32_t>(wanted, 1);
            return own >= target ? own / target : target / own;
        };
        const double ra = ratio(a);
        const double rb = ratio(b);
        if (ra != rb)
            return ra < rb;
        return LongerSide(a) > LongerSide(b) || (LongerSide(a) == LongerSide(b) && Richer(a, b));
    };
    if (const CIcoImage* drawn = BestPage(pages, serves, nearer))
        return drawn;
    if (const CIcoImage* drawn = BestPage(pages, isVector, larger))
        return drawn;
    // No vector page from here on.
    if (const CIcoImage* shrunk = BestPage(pages, largeEnough, smaller))
        return shrunk;
    return BestPage(pages, any, larger);
}

bool SizeIsEnlarged(const std::vector<const CIcoImage*>& pages, int size) {
    const CIcoImage* source = ChooseSizeSource(pages, size);
    return source && !HasVectorSource(*source) && size > 0 &&
           LongerSide(*source) < static_cast<uint32_t>(size);
}

const std::vector<const CIcoImage*>& PagesForSize(const std::vector<const CIcoImage*>& pages,
                                                  const CForcedSources& forced, int size) {
    const auto found = forced.find(size);
    return found != forced.end() ? found->second : pages;
}

std::string EnlargedSizesText(const std::vector<int>& sizes) {
    if (sizes.empty())
        return {};
    std::string list;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0)
            list += i + 1 == sizes.size() ? " and " : ", ";
        list += std::to_string(sizes[i]);
    }
    return sizes.size() == 1 ? "the size " + list + " was enlarged from a smaller picture"
                             : "the sizes " + list + " were enlarged from a smaller picture";
}

namespace {

// The picture's size in a size x size square: the longer side fitted, the shorter keeping
// the aspect ratio.
kit::codecs::svg::DrawSize FitInSquare(const CIcoImage& page, int size) {
    const double scale = static_cast<double>(size) / LongerSide(page);
    const auto side = [&](uint32_t length) {
        return static_cast<uint32_t>(std::clamp<int64_t>(std::llround(length * scale), 1, size));
    };
    return {side(page.width()), side(page.height())};
}

bool AnalyseDrawn(const kit::Image& large, kit::FitAnalysis& fit, std::string& error) {
    if (!kit::analyseForFit(large, fit)) {
        error = "out of memory";
        return false;
    }
    return true;
}

bool CheckSquareSource(const CIcoImage& page, int size, const CSizeSetOptions& options,
                       std::string& error) {
    if (size < 1 || size > options.m_nLargestSize) {
        error = "icon sizes must be between 1 and " + std::to_string(options.m_nLargestSize) +
                " pixels";
        return false;
    }
    if (!page.isValid()) {
        error = "the picture holds no pixels";
        return false;
    }
    return true;
}

// The edges of the page's vector source drawn large, for the pixel fit.
bool AnalyseLarge(const CIcoImage& page, kit::FitAnalysis& fit, std::string& error) {
    const auto [width, height] = FitInSquare(page, kPixelFitLargeSide);
    kit::Image large;
    if (!DrawVectorSource(page, width, height, large, error))
        return false;
    return AnalyseDrawn(large, fit, error);
}

// The square icon from the page; drawn, when given, is the page's vector source already
// drawn at the fitted size; fit, when given, the page's large drawing to fit edges in.
bool MakeSquareFrom(const CIcoImage& page, int size, const CSizeSetOptions& options,
                    kit::Image* drawn, const kit::FitAnalysis* fit, CIcoImage& icon,
                    std::string& error) {
    if (!CheckSquareSource(page, size, options, error))
        return false;
    const auto [width, height] = FitInSquare(page, size);
    // The one place that makes the picture at its size: an item that keeps a vector
    // source is drawn at width x height, any other is resized in linear light; with the
    // fit, the picture resampled from the large drawing with edges moved may replace it.
    kit::Image picture;
    kit::Image fitted;
    if (fit) {
        bool moved = false;
        if (!kit::pixelFit(*fit, width, height, fitted, &moved)) {
            error = fitted.lastError();
            return false;
        }
        if (!moved)
            fitted.destroy();
    }
    if (drawn) {
        picture = std::move(*drawn);
    } else if (HasVectorSource(page)) {
        if (!DrawVectorSource(page, width, height, picture, error))
            return false;
    } else if (!kit::resizeLinearLight(page, picture, width, height,
                                       {.sharpen = options.m_bSharpen})) {
        error = picture.lastError();
        return false;
    }
    // The fitted picture where it is crisper than the plain one: artwork whose edges
    // cannot all move without squeezing its curves keeps its plain drawing.
    if (fitted.isValid() && kit::crispShare(*fit, fitted) > kit::crispShare(*fit, picture))
        picture = std::move(fitted);
    CIcoImage square;
    // A plain picture that fills the square becomes the icon without a copy (fresh memory
    // is much of a small run's time); any other is placed on a clear square.
    const bool fills = width == static_cast<uint32_t>(size) &&
                       height == static_cast<uint32_t>(size) && picture.bpp() == 24 &&
                       picture.alphaIsValid() && picture.transIndex() < 0 &&
                       picture.transColor() == square.transColor();
    if (fills) {
        square.takePixels(picture);
    } else {
        if (!square.create(static_cast<uint32_t>(size), static_cast<uint32_t>(size), 24) ||
            !square.alphaCreate(0)) {
            error = square.lastError();
            return false;
        }
        // Rows count from the bottom; the picture's bottom row lands above the lower margin.
        const uint32_t left = (size - width) / 2;
        const uint32_t bottom = size - height - (size - height) / 2;
        for (uint32_t y = 0; y < height; ++y) {
            std::copy_n(picture.row(y), 3 * size_t{width},
                        square.mutableRow(bottom + y) + 3 * left);
            std::copy_n(picture.alphaRow(y), width, square.mutableAlphaRow(bottom + y) + left);
        }
    }
    square.m_strFileName = page.m_strFileName;
    icon = std::move(square);
    return true;
}

}  // namespace

bool PixelFitApplies(const CIcoImage& page, int size, const CSizeSetOptions& options) {
    return options.m_bPixelFit && size <= kPixelFitLimit && HasVectorSource(page);
}

bool MakeSquareIcon(const CIcoImage& page, int size, const CSizeSetOptions& options,
                    CIcoImage& icon, std::string& error) {
    kit::FitAnalysis fit;
    const bool fitted =
        PixelFitApplies(page, size, options) && CheckSquareSource(page, size, options, error);
    if (fitted && !AnalyseLarge(page, fit, error))
        return false;
    return MakeSquareFrom(page, size, options, nullptr, fitted ? &fit : nullptr, icon, error);
}

void MakeLowDepthIcon(const CIcoImage& icon32, int bpp, CIcoImage& out) {
    out = icon32;
    std::vector<bool> clear(size_t{out.width()} * out.height(), false);
    bool anyClear = false;
    if (out.alphaIsValid()) {
        for (uint32_t y = 0; y < out.height(); ++y) {
            uint8_t* alpha = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < out.width(); ++x) {
                // Clear pixels are black, so they share the black entry they end on.
                if (alpha[x] < 128) {
                    clear[size_t{y} * out.width() + x] = anyClear = true;
                    out.setPixelColor(x, y, kit::RgbQuad{});
                }
                alpha[x] = 255;
            }
        }
    }
    if (bpp == 4)
        ApplyBpp4(out);
    else
        ApplyBpp8(out);
    out.alphaDelete();
    if (!anyClear)
        return;
    const auto black = static_cast<uint8_t>(BlackIndex(out));
    out.alphaCreate(255);
    for (uint32_t y = 0; y < out.height(); ++y)
        for (uint32_t x = 0; x < out.width(); ++x)
            if (clear[size_t{y} * out.width() + x]) {
                out.setPixelIndex(x, y, black);
                out.setAlphaAt(x, y, 0);
            }
}

bool MakeSizeFrom(const CIcoImage& source, int size, const CSizeSetOptions& options,
                  CIcoImage& icon, std::string& error) {
    if (!IsKeptAsIs(source, size))
        return MakeSquareIcon(source, size, options, icon, error);
    if (!CheckSquareSource(source, size, options, error))
        return false;
    // The page's own pixels, its transparency as alpha: the same picture at the set's depth.
    CIcoImage copy;
    if (!copy.create(source.width(), source.height(), 24) || !copy.alphaCreate(0)) {
        error = copy.lastError();
        return false;
    }
    const int transIndex = source.bpp() <= 8 ? source.transIndex() : -1;
    for (uint32_t y = 0; y < source.height(); ++y)
        for (uint32_t x = 0; x < source.width(); ++x) {
            kit::RgbQuad colour = source.pixelColor(x, y, true);
            if (transIndex >= 0 && source.pixelIndex(x, y) == transIndex)
                colour.reserved = 0;
            copy.setPixelColor(x, y, colour, true);
        }
    copy.m_strFileName = source.m_strFileName;
    icon = std::move(copy);
    return true;
}

bool MakeSizeSet(const std::vector<const CIcoImage*>& pages, const std::vector<int>& sizes,
                 const CSizeSetOptions& options, std::vector<CIcoImage>& made, std::string& error,
                 const CForcedSources& forced) {
    std::vector<const CIcoImage*> sources;
    for (int size : sizes)
        sources.push_back(ChooseSizeSource(PagesForSize(pages, forced, size), size));
    // The sizes drawn from one vector source are drawn together: the document is read
    // once and two processes draw. The large drawing the pixel fit finds edges in is one
    // of them (the set's own size when it has that size).
    std::vector<kit::Image> drawn(sizes.size());
    std::vector<bool> isDrawn(sizes.size(), false);
    std::map<const CIcoImage*, kit::FitAnalysis> fits;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const CIcoImage* vector = sources[i];
        if (!vector || !HasVectorSource(*vector) || isDrawn[i])
            continue;
        std::vector<size_t> at;
        std::vector<kit::codecs::svg::DrawSize> drawSizes;
        bool fitting = false;
        std::optional<size_t> large;
        for (size_t j = i; j < sizes.size(); ++j) {
            if (sources[j] != vector)
                continue;
            if (!CheckSquareSource(*vector, sizes[j], options, error))
                return false;
            fitting = fitting || PixelFitApplies(*vector, sizes[j], options);
            if (sizes[j] == kPixelFitLargeSide)
                large = at.size();
            at.push_back(j);
            drawSizes.push_back(FitInSquare(*vector, sizes[j]));
        }
        if (fitting && !large) {
            large = drawSizes.size();
            drawSizes.push_back(FitInSquare(*vector, kPixelFitLargeSide));
        }
        if (drawSizes.size() < 2)
            continue;
        std::vector<kit::Image> outs;
        if (!DrawVectorSourceSizes(*vector, drawSizes, outs, error))
            return false;
        if (fitting && !AnalyseDrawn(outs[*large], fits[vector], error))
            return false;
        for (size_t k = 0; k < at.size(); ++k) {
            drawn[at[k]] = std::move(outs[k]);
            isDrawn[at[k]] = true;
        }
    }
    std::vector<CIcoImage> low;
    int page = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const CIcoImage* source = sources[i];
        if (!source)
            break;
        const int size = sizes[i];
        CIcoImage icon;
        const auto fit = fits.find(source);
        const bool fitted = fit != fits.end() && PixelFitApplies(*source, size, options);
        if (isDrawn[i] ? !MakeSquareFrom(*source, size, options, &drawn[i],
                                         fitted ? &fit->second : nullptr, icon, error)
                       : !MakeSizeFrom(*source, size, options, icon, error))
            return false;
        icon.setFrame(page++);
        if (options.m_bLowDepth && (size == 16 || size == 32 || size == 48)) {
            for (int bpp : {8, 4}) {
                low.emplace_back();
                MakeLowDepthIcon(icon, bpp, low.back());
            }
        }
        made.push_back(std::move(icon));
    }
    for (CIcoImage& item : low) {
        item.setFrame(page++);
        made.push_back(std::move(item));
    }
    return true;
}
