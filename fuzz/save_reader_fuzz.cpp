// Feeds arbitrary bytes to the save-file reader. Beyond "no crash, no leak, no
// undefined behaviour", anything it accepts must survive a write and a re-read
// unchanged: that catches a reader that builds a record the writer cannot
// describe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/player_data_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gs::PlayerData record;
    std::string error;
    if (!gs::DecodePlayerData(std::span(data, size), record, error)) {
        if (error.empty()) std::abort();  // every refusal must say why
        return 0;
    }
    gs::PlayerData again;
    if (!gs::DecodePlayerData(gs::EncodePlayerData(record), again, error) || !(again == record)) std::abort();
    return 0;
}
