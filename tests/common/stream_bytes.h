#pragma once
// Spells a binary stream out record by record, for tests that check bytes by
// hand: little-endian integers, raw bytes, and length-prefixed strings.
#include <gtest/gtest.h>

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace gstest {

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(std::initializer_list<uint8_t> bytes) {
        v.insert(v.end(), bytes);
        return *this;
    }
    Bytes& i32(int32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
        return *this;
    }
    // A string shorter than 128 bytes: its prefix is the single byte of its length.
    Bytes& str(std::string_view s) {
        assert(s.size() < 128);
        v.push_back(static_cast<uint8_t>(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    // A string with a hand-written 7-bit length prefix (low bits first, high bit
    // set on all but the last byte), checked against the text.
    Bytes& str(std::initializer_list<uint8_t> prefix, std::string_view text) {
        size_t length = 0, shift = 0;
        for (const uint8_t b : prefix) {
            length |= size_t{b & 0x7Fu} << shift;
            shift += 7;
        }
        EXPECT_EQ(length, text.size()) << "hand-written length prefix of " << text;
        v.insert(v.end(), prefix);
        v.insert(v.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& add(const Bytes& other) {
        v.insert(v.end(), other.v.begin(), other.v.end());
        return *this;
    }
};

}  // namespace gstest
