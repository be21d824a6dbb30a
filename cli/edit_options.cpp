// The edit options of velmora-cli.
#include "cli/edit_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

#include "cli/cli_user_interface.h"
#include "kit/image.h"
#include "model/image_collection.h"
#include "model/plain_item_list.h"
#include "ops/dispatcher.h"
#include "ops/operation_codes.h"
#include "ops/resample_rotate.h"

namespace {

bool ParseLong(const std::string& text, long minimum, long maximum, long& value) {
    // Empty text is refused here, because strtol would leave end on the terminator and pass it as
    // 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // The whole text must be one base-10 number; errno catches overflow. Leading spaces and a sign
    // are accepted, so " +5" gives 5.
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < minimum || v > maximum)
        return false;
    value = v;
    return true;
}

// An optional '#' and exactly six hex digits; "ff8000" gives 0xff8000, split into 255, 128, 0.
bool ParseColor(std::string text, kit::Color& color) {
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.size() != 6)
        return false;
    // The digit check also refuses "0x1234", which strtoul would take.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
    color = kit::MakeColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
    return true;
}

bool ParseDirection(const std::string& text, int& direction) {
    if (text == "+")
        direction = 1;
    else if (text == "-")
        direction = -1;
    else
        return false;
    return true;
}

// The names map to the method codes passed to resample and rotate.
const std::map<std::string, int>& Methods() {
    static const std::map<std::string, int> methods = {{"nearest", 1}, {"bilinear", 2},
                                                       {"bicubic", 4}, {"bspline", 3},
                                                       {"lanczos", 6}, {"hermite", 8}};
    return methods;
}

// The options that take no value, each one operation.
const std::map<std::string, uint32_t>& PlainOperations() {
    static const std::map<std::string, uint32_t> ops = {{"--flip", OP_FLIP},
                                                        {"--mirror", OP_MIRROR},
                                                        {"--soften", OP_SOFTEN},
                                                        {"--sharpen", OP_SHARPEN},
                                                        {"--edge", OP_EDGE},
                                                        {"--negative", OP_NEGATIVE},
                                                        {"--no-transparent", OP_TRANS_REMOVE}};
    return ops;
}

// The options that always need a value; --threshold is absent because its value is optional.
const char* const kValueOptions[] = {"--depth",       "--gamma",  "--light",  "--contrast",
                                     "--colorize",    "--resize", "--method", "--rotate",
                                     "--transparent", "--replace"};

bool TakesValue(const std::string& name) {
    for (const char* option : kValueOptions)
        if (name == option)
            return true;
    return false;
}

// One value option into a step (or into the running method); false with an error.
bool ParseValueOption(const std::string& name, const std::string& value, int& method,
                      std::vector<CEditStep>& steps, std::string& error) {
    CEditStep step;
    const auto bad = [&](const char* expected) {
        error = "bad value \"" + value + "\" for " + name + " (expected " + expected + ")";
        return false;
    };
    // --method only changes the running method, adding no step; it affects later --resize or
    // --rotate only, so "--resize 32x32 --method lanczos" still resizes bilinear.
    if (name == "--method") {
        const auto it = Methods().find(value);
        if (it == Methods().end())
            return bad("nearest, bilinear, bicubic, bspline, lanczos or hermite");
        method = it->second;
        return true;
    }
    if (name == "--depth") {
        static const std::map<std::string, uint32_t> depths = {
            {"1", OP_BPP1}, {"4", OP_BPP4}, {"8", OP_BPP8}, {"24", OP_BPP24}};
        const auto it = depths.find(value);
        if (it == depths.end())
            return bad("1, 4, 8 or 24");
        step.mask = it->second;
    } else if (name == "--gamma" || name == "--light" || name == "--contrast") {
        if (!ParseDirection(value, step.direction))
            return bad("+ or -");
        step.mask = name == "--gamma" ? OP_GAMMA : name == "--light" ? OP_LIGHT : OP_CONTRAST;
    } else if (name == "--colorize") {
        // "10,20,50" gives a = 2 and b = 5: hue "10", saturation "20", blend "50". Without a first
        // comma, searching from npos leaves b at npos too; "10,20,30,40" fails because blend reads
        // "30,40".
        const size_t a = value.find(','), b = value.find(',', a == std::string::npos ? a : a + 1);
        long h, s, blend;
        if (a == std::string::npos || b == std::string::npos ||
            !ParseLong(value.substr(0, a), 0, 255, h) ||
            !ParseLong(value.substr(a + 1, b - a - 1), 0, 255, s) ||
            !ParseLong(value.substr(b + 1), 0, 100, blend))
            return bad("HUE,SATURATION,BLEND with hue and saturation 0..255 and blend 0..100");
        step.mask = OP_COLORIZE;
        step.hue = static_cast<int>(h);
        step.saturation = static_cast<int>(s);
        step.blend = static_cast<int>(blend);
    } else if (name == "--resize") {
        // Split at the first lower-case x: "32x48" gives 32 by 48; "32X48" is refused.
        const size_t x = value.find('x');
        if (x == std::string::npos ||
            !ParseLong(value.substr(0, x), 1, kit::kMaxDimension, step.width) ||
            !ParseLong(value.substr(x + 1), 1, kit::kMaxDimension, step.height))
            return bad("WIDTHxHEIGHT, each 1 to 65535");
        step.kind = CEditStep::Kind::Resize;
        step.method = method;
    } else if (name == "--rotate") {
        char* end = nullptr;
        // strtod accepts forms such as "-45", "90.5" and "1e3"; empty text is refused because end
        // would already sit on the terminator.
        step.angle = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(step.angle) ||
            std::fabs(step.angle) > 1e6)
            return bad("an angle in degrees");
        step.kind = CEditStep::Kind::Rotate;
        step.method = method;
    } else if (name == "--transparent") {
        if (!ParseColor(value, step.color1))
            return bad("RRGGBB");
        step.mask = OP_TRANS_WRITE_RGB;
    } else {  // --replace
        // Both halves around the first colon must be colours: from, then to.
        const size_t colon = value.find(':');
        if (colon == std::string::npos || !ParseColor(value.substr(0, colon), step.color1) ||
            !ParseColor(value.substr(colon + 1), step.color2))
            return bad("RRGGBB:RRGGBB");
        step.mask = OP_REPLACE_COLORS;
    }
    steps.push_back(step);
    return true;
}

}  // namespace

// Removes the edit options from args, keeping all other words in order for the command-line
// parser; steps keep the order the options appear in.
bool ExtractEditOptions(std::vector<std::string>& args, std::vector<CEditStep>& steps,
                        std::string& error) {
    std::vector<std::string> rest;
    // The running method starts at bilinear's code and persists across later steps.
    int method = 2;
    bool keepSize = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // The --name=value form is split only for words starting with "--"; a plain operation
        // written with a value, such as "--flip=1", is passed on untouched.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (const auto it = PlainOperations().find(name);
            it != PlainOperations().end() && !hasValue) {
            CEditStep step;
            step.mask = it->second;
            steps.push_back(step);
        } else if (name == "--keep-size" && !hasValue) {
            keepSize = true;
        } else if (name == "--threshold") {
            CEditStep step;
            step.kind = CEditStep::Kind::Threshold;
            long level = 127;
            if (hasValue) {
                if (!ParseLong(value, 0, 255, level)) {
                    error = "bad value \"" + value + "\" for --threshold (expected a level 0..255)";
                    return false;
                }
            } else if (i + 1 < args.size() && ParseLong(args[i + 1], 0, 255, level)) {
                ++i;
            }
            step.level = static_cast<int>(level);
            steps.push_back(step);
        } else if (TakesValue(name)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = name + " needs a value";
                    return false;
                }
                // The next word is taken whatever it is, so "--gamma --flip" fails as a bad value
                // for --gamma.
                value = args[++i];
            }
            if (!ParseValueOption(name, value, method, steps, error))
                return false;
        } else {
            rest.push_back(args[i]);
        }
    }
    // --keep-size applies to every rotate, wherever it appears on the line.
    for (CEditStep& step : steps)
        if (step.kind == CEditStep::Kind::Rotate)
            step.keepSize = keepSize;
    args = std::move(rest);
    return true;
}

const char* EditOptionsHelp() {
    return "Edit options, applied in the order given:\n"
           "  --flip  --mirror  --soften  --sharpen  --edge  --negative\n"
           "  --depth 1|4|8|24             colour depth (8: optimized palette, error diffusion)\n"
           "  --threshold [LEVEL]          black and white at LEVEL (127 by default)\n"
           "  --gamma +|-  --light +|-  --contrast +|-\n"
           "  --colorize H,S,BLEND         hue and saturation 0..255, blend 0..100\n"
           "  --method nearest|bilinear|bicubic|bspline|lanczos|hermite   for the next resize or "
           "rotate\n"
           "  --resize WxH                 resample (bilinear unless --method says otherwise)\n"
           "  --rotate DEGREES [--keep-size]   clockwise; --keep-size keeps the canvas size\n"
           "  --transparent RRGGBB  --no-transparent  --replace RRGGBB:RRGGBB\n";
}

// Runs the steps on a one-item collection with its own list, interface and dispatcher, the way the
// window would on a selected row, then copies the result back into item.
void ApplyEditSteps(CIcoImage& item, const std::vector<CEditStep>& steps) {
    CImageCollection images;
    CImageCollection::AddImage(images.m_arrImages, item);
    CPlainItemList list(images);
    CCliUserInterface ui;
    CPreviewState preview;
    COperationDispatcher dispatcher(images, list, ui, preview);
    for (const CEditStep& step : steps) {
        // The list is rebuilt and row 0 selected before each step, so each step acts on the one
        // item whatever the last step left.
        list.Rebuild();
        list.Select(0);
        switch (step.kind) {
            case CEditStep::Kind::Operation: {
                COperationParams params;
                params.hue = step.hue;
                params.saturation = step.saturation;
                params.blend = step.blend;
                params.replaceFrom = step.color1;
                params.replaceTo = step.color2;
                params.transparent = step.color1;
                dispatcher.ApplyOperation(step.mask, step.direction, params);
                break;
            }
            case CEditStep::Kind::Threshold: {
                // 127 is the menu's fixed threshold; any other level is the edit the
                // threshold preview ends with.
                COperationParams params;
                params.thresholdLevel = static_cast<uint8_t>(step.level);
                dispatcher.ApplyOperation(
                    step.level == 127 ? OP_THRESHOLD50 : OP_THRESHOLD_INTERACTIVE, 0, params);
                break;
            }
            case CEditStep::Kind::Resize: {
                CResampleRequest request;
                request.width = step.width;
                request.height = step.height;
                request.method = step.method;
                ResampleSelected(images, list, ui, request);
                break;
            }
            case CEditStep::Kind::Rotate: {
                CRotateValues request;
                request.angle = step.angle;
                request.method = step.method;
                request.keepSize = step.keepSize;
                RotateSelected(images, list, ui, request);
                break;
            }
        }
    }
    // Copies the edited item back from the collection's first entry.
    item = images.m_arrImages[0];
}
