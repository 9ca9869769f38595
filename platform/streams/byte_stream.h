// The two directions of a byte stream, as the codec sees a file: read strictly in order,
// write strictly in order, never seek.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Fills all of `out`. Bytes the stream does not have (past its end, or after a read error)
  // read as 0: a truncated GIF then ends every block chain instead of failing mid-way.
  virtual void Read(std::span<std::uint8_t> out) = 0;

  std::uint8_t ReadByte() {
    std::uint8_t byte = 0;
    Read({&byte, 1});
    return byte;
  }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Appends all of `bytes`; false once any write has failed (the failure is sticky).
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;

  bool WriteByte(std::uint8_t byte) { return Write({&byte, 1}); }
};

// A source over bytes already in memory (tests, fuzzers, benchmarks).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Read(std::span<std::uint8_t> out) override;
  std::size_t Position() const { return position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A sink that appends to a byte vector (tests, fuzzers, benchmarks).
class MemorySink final : public ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
