// An infra-red code: the bytes the base station's transmitter sends for one
// button. Every code of the remote control travels in one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RcnIrCode {
 public:
  // Takes a copy of `length` bytes, in the block held already when it is
  // large enough; a null source or a length of 0 or less empties the code,
  // and so does a block that cannot be had.
  void set(const uint8_t* bytes, int length);
  void clear() { bytes_.clear(); }

  const uint8_t* data() const { return bytes_.data(); }
  int length() const { return static_cast<int>(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The bytes as lowercase hexadecimal pairs, each followed by a blank.
  std::string hexDump() const;

  // The code a table line writes in text. A format code (`formatCode`) is
  // five bytes: `first` read as a hexadecimal number (its low byte), then
  // `second` and `third` likewise, each as 16 bits low byte first. Any other
  // code is `third` as pairs of hexadecimal digits without separators, at
  // most kMaxTextCode bytes; a text that is empty, ends in a lone digit,
  // holds another character or is longer gives an empty code.
  static RcnIrCode fromText(bool formatCode, std::u16string_view first, std::u16string_view second,
                            std::u16string_view third);

  static constexpr int kMaxTextCode = 256;

 private:
  std::vector<uint8_t> bytes_;
};
