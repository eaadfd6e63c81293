// Feeds arbitrary bytes to the save-file reader. Beyond "no crash, no leak, no
// undefined behaviour", anything it accepts must survive a write and a re-read
// unchanged: that catches a reader that builds a record the writer cannot
// describe. Bytes after the end record are ignored, so the stream without them
// must read the same record with nothing left over: that catches a reader whose
// idea of where the stream ends is off.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/player_data_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    gs::PlayerData record;
    std::string error;
    size_t trailing = 0;
    if (!gs::DecodePlayerData(bytes, record, error, &trailing)) {
        if (error.empty()) std::abort();  // every refusal must say why
        return 0;
    }
    gs::PlayerData alone;
    size_t none = 1;
    if (trailing > size || !gs::DecodePlayerData(bytes.first(size - trailing), alone, error, &none) || none != 0 ||
        !(alone == record))
        std::abort();
    gs::PlayerData again;
    if (!gs::DecodePlayerData(gs::EncodePlayerData(record), again, error) || !(again == record)) std::abort();
    return 0;
}
