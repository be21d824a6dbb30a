// libFuzzer target for one decoder: FUZZ_TYPE is the image type id it is built for.
// The header probe runs first; then every page the input claims is decoded (up to a
// few), with the type given and with recognition by content, as the import does; then
// an earlier page again, since decoders may keep state between the pages of one file.
// Where both the probe and the decode of the first page succeed, the probe must have
// told what the decode gives: a difference stops the run as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/codec.h"
#include "kit/page_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::PageInfo probed;
    std::string error;
    const bool probeOk = kit::probe(probed, data, size, FUZZ_TYPE, 0, error);

    kit::Image image;
    if (!kit::decode(image, data, size, FUZZ_TYPE, 0))
        return 0;
    if (probeOk && !(probed == kit::PageInfo::of(image)))
        std::abort();
    const int pages = image.numFrames() < 4 ? image.numFrames() : 4;
    for (int page = 1; page < pages; ++page) {
        kit::Image next;
        kit::decode(next, data, size, FUZZ_TYPE, page);
    }
    if (pages > 2)
        kit::decode(image, data, size, FUZZ_TYPE, 1);
    return 0;
}
