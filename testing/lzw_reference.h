// A plain LZW encoder with the output filter's conventions, one byte and one code at a time, as the
// filter encoded before it was written for speed: the filter's tests compare their bytes, and the
// filter benchmark measures the two side by side.
//
// Codes are written most significant bit first, starting with a clear code; each code has the
// width a decoder reads it with (one entry behind the encoder, widening one code early).  When
// the encoder's table is full, the byte that missed goes as a code of its own, then a clear code,
// and the next string starts from the byte after it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace lzwref {

class Encoder {
public:
    // Encodes the bytes; the output goes to *out a block at a time.
    void Write(const unsigned char* data, size_t n, std::string* out) {
        out_ = out;
        for (size_t i = 0; i < n; ++i) {
            unsigned b = data[i];
            if (!started_) {
                Emit(kClear);
                started_ = true;
            }
            if (current_ < 0) {
                current_ = static_cast<int>(b);
                continue;
            }
            // Keys of an older table count as empty slots.
            uint32_t key = (generation_ << 20) | (static_cast<uint32_t>(current_) << 8) | b;
            uint32_t slot = (key * 2654435761u) >> 19;
            while ((keys_[slot] >> 20) == generation_ && keys_[slot] != key)
                slot = (slot + 1) & (kSlots - 1);
            if (keys_[slot] == key) {
                current_ = codes_[slot];
                continue;
            }
            Emit(current_);
            if (next_ == 4095) {
                Emit(static_cast<int>(b));
                Emit(kClear);
                NewTable();
                current_ = -1;
                continue;
            }
            keys_[slot] = key;
            codes_[slot] = static_cast<uint16_t>(next_++);
            current_ = static_cast<int>(b);
        }
    }

    // The end of the data: the last string, the end code and the last byte's bits.
    void Finish(std::string* out) {
        out_ = out;
        if (current_ >= 0)
            Emit(current_);
        Emit(kEnd);
        if (count_)
            Put(static_cast<unsigned char>(bits_ << (8 - count_)));
        count_ = 0;
        out_->append(reinterpret_cast<const char*>(block_), fill_);
        fill_ = 0;
    }

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr uint32_t kSlots = 8192;

    int Width() const {
        int width = 9;
        while (width < 12 && decoderNext_ + 1 >= (1 << width))
            ++width;
        return width;
    }

    void Emit(int code) {
        int width = Width();
        bits_ = (bits_ << width) | static_cast<uint32_t>(code);
        count_ += width;
        while (count_ >= 8) {
            count_ -= 8;
            Put(static_cast<unsigned char>(bits_ >> count_));
        }
        bits_ &= (1u << count_) - 1;
        if (code == kClear) {
            decoderNext_ = 258;
            firstCode_ = true;
        } else if (code != kEnd) {
            if (firstCode_)
                firstCode_ = false;
            else
                ++decoderNext_;
        }
    }

    // Output is handed on in blocks, as the filter hands it on.
    void Put(unsigned char byte) {
        block_[fill_++] = byte;
        if (fill_ == sizeof(block_)) {
            out_->append(reinterpret_cast<const char*>(block_), fill_);
            fill_ = 0;
        }
    }

    void NewTable() {
        next_ = 258;
        if (++generation_ == 0x1000) {
            std::fill(keys_, keys_ + kSlots, 0);
            generation_ = 1;
        }
    }

    uint32_t keys_[kSlots] = {};
    uint16_t codes_[kSlots] = {};
    uint32_t generation_ = 1;
    int next_ = 258;
    int decoderNext_ = 258;
    bool firstCode_ = false;
    bool started_ = false;
    int current_ = -1;
    uint32_t bits_ = 0;
    int count_ = 0;
    unsigned char block_[4096];
    size_t fill_ = 0;
    std::string* out_ = nullptr;
};

inline std::string Encode(const std::string& data) {
    Encoder e;
    std::string out;
    e.Write(reinterpret_cast<const unsigned char*>(data.data()), data.size(), &out);
    e.Finish(&out);
    return out;
}

}  // namespace lzwref
