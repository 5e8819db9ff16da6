// JPEG stills and map pictures from files and recorders: the header read,
// the whole image into a picture buffer of the announced size, and the
// scaled file decode.
#include "imports/jpeg/jpeg_decoder.h"
#include "testing/fuzz/fuzz_folder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    JPEG_CORE_PROPERTIES props;
    if (ijlInit(&props) != IJL_OK) return 0;
    props.JPGBytes = bytes.data();
    props.JPGSizeBytes = uint32_t(bytes.size());
    if (ijlRead(&props, IJL_JBUFF_READPARAMS) == IJL_OK && uint64_t(props.JPGWidth) * props.JPGHeight <= (1u << 20)) {
        const bool four = props.JPGChannels == 4;
        props.DIBChannels = four ? 4 : 3;
        props.DIBColor = four ? IJL_RGBA_FPX : IJL_BGR;
        props.DIBWidth = props.JPGWidth;
        props.DIBHeight = -int32_t(props.JPGHeight);
        props.DIBPadBytes = (4 - props.DIBWidth * props.DIBChannels % 4) % 4;
        std::vector<uint8_t> dib(size_t(props.DIBWidth * props.DIBChannels + props.DIBPadBytes) * props.JPGHeight);
        props.DIBBytes = dib.data();
        (void)ijlRead(&props, IJL_JBUFF_READWHOLEIMAGE);
        // A buffer of another size is refused, never written past.
        props.DIBWidth = props.JPGWidth > 1 ? props.JPGWidth - 1 : 2;
        (void)ijlRead(&props, IJL_JBUFF_READWHOLEIMAGE);

        if (size > 0 && data[size - 1] % 4 == 0) {  // the file form is slower: one input in four
            const std::string path = zr_fuzz::WriteFuzzFile("map.jpg", data, size);
            for (int bpp : {24, 32}) {
                std::vector<uint8_t> out(size_t(33) * 17 * size_t(bpp / 8));
                (void)DecodeJpegFile(path.c_str(), 33, 17, out.data(), bpp, 0);
            }
        }
    }
    ijlFree(&props);
    return 0;
}
