// Feeds arbitrary bytes to the picture readers: our DDS reader and the decoders of the other formats.
#include <cstdint>
#include <string>

#include "Platform/plat_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::Image image;
    plat::DdsFormat format;
    if (plat::DecodeDds(data, size, image, format) == plat::DdsResult::Ok)
    {
        // Every texel of the picture must have been written; reading them all lets the sanitizer check.
        std::uint32_t sum = 0;
        for (std::uint32_t texel : image.argb)
            sum += texel;
        if (image.argb.size() != static_cast<std::size_t>(image.width) * image.height)
            __builtin_trap();
        (void)sum;
    }
    std::string error;
    plat::DecodePicture(data, size, image, error);
    return 0;
}
