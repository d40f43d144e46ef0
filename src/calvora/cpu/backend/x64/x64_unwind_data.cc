/*
 * Turns a list of prolog steps into the .eh_frame image from which the host unwinder restores a
 * caller's registers. UnwindFrame gathers the steps, and BuildImage replays them in order through
 * ImageWriter, tracking how far the CFA lies above rsp. Sizing and writing both run BuildImage,
 * and the code size and address are fixed four-byte fields, so the size asked for beforehand
 * matches what is written. The address is filled in last, since it depends on where the image
 * lies.
 */
#include "calvora/cpu/backend/x64/x64_unwind_data.h"

#include <cstring>

namespace cvr::cpu::backend::x64 {
namespace {

// DWARF call frame instructions and numbers of the x86-64 psABI.
constexpr uint8_t kCfaNop = 0x00;
// The opcodes 0x40 and 0x80 carry an operand in their low six bits, so a delta or register number
// there must stay below 0x40.
constexpr uint8_t kCfaAdvanceLoc = 0x40;
constexpr uint8_t kCfaAdvanceLoc1 = 0x02;
constexpr uint8_t kCfaAdvanceLoc2 = 0x03;
constexpr uint8_t kCfaAdvanceLoc4 = 0x04;
constexpr uint8_t kCfaOffset = 0x80;
constexpr uint8_t kCfaOffsetExtendedSf = 0x11;
constexpr uint8_t kCfaDefCfa = 0x0C;
constexpr uint8_t kCfaDefCfaOffset = 0x0E;
constexpr uint8_t kPointerPcRelSdata4 = 0x1B;
constexpr uint8_t kDwarfRsp = 7;
constexpr uint8_t kDwarfReturnAddress = 16;
constexpr uint8_t kDwarfXmm0 = 17;
constexpr int kDataAlignment = -8;

// DWARF number of each general register, by encoding number.
constexpr uint8_t kDwarfGpr[16] = {0, 2, 1, 3, 7, 6, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15};

class ImageWriter {
 public:
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) { Raw(&value, 2); }
  void U32(uint32_t value) { Raw(&value, 4); }
  void Uleb(uint64_t value) {
    do {
      uint8_t byte = value & 0x7F;
      value >>= 7;
      Byte(value ? byte | 0x80 : byte);
    } while (value);
  }
  void Sleb(int64_t value) {
    for (;;) {
      uint8_t byte = value & 0x7F;
      value >>= 7;  // arithmetic shift keeps the sign
      // Stops only once the byte's bit 6, which the reader extends as the sign, agrees with what
      // is left: -8 gives 0x78 with -1 left, so one byte is enough.
      bool done = (value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40));
      Byte(done ? byte : byte | 0x80);
      if (done) return;
    }
  }
  size_t size() const { return bytes_.size(); }
  // Starts a CIE or FDE record; answers the offset of its length field.
  size_t BeginRecord() {
    size_t at = size();
    U32(0);
    return at;
  }
  // Pads the record with nops to a multiple of 8 and fills in its length.
  void EndRecord(size_t at) {
    while ((size() - at) % 8) Byte(kCfaNop);
    // The length leaves out its own four bytes: the CIE's 22 bytes are padded to 24 and store 20.
    uint32_t length = uint32_t(size() - at - 4);
    std::memcpy(&bytes_[at], &length, 4);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Raw(const void* data, size_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<uint8_t> bytes_;
};

void AdvanceTo(ImageWriter& out, uint32_t& location, uint32_t target) {
  // Steps at the same offset share one location, so no advance is written between them.
  if (target <= location) return;
  uint32_t delta = target - location;
  location = target;
  if (delta < 0x40) {
    out.Byte(kCfaAdvanceLoc | uint8_t(delta));
  } else if (delta <= 0xFF) {
    out.Byte(kCfaAdvanceLoc1);
    out.Byte(uint8_t(delta));
  } else if (delta <= 0xFFFF) {
    out.Byte(kCfaAdvanceLoc2);
    out.U16(uint16_t(delta));
  } else {
    out.Byte(kCfaAdvanceLoc4);
    out.U32(delta);
  }
}

// The register `dwarf_reg` is saved at CFA + cfa_relative.
void SaveRule(ImageWriter& out, uint8_t dwarf_reg, int64_t cfa_relative) {
  // Offsets are stored divided by -8, so they must be multiples of 8: CFA - 16 becomes 2. A slot
  // above the CFA would turn negative, which only the signed form can hold.
  int64_t factored = cfa_relative / kDataAlignment;
  if (factored >= 0 && dwarf_reg < 0x40) {
    out.Byte(kCfaOffset | dwarf_reg);
    out.Uleb(uint64_t(factored));
  } else {
    out.Byte(kCfaOffsetExtendedSf);
    out.Uleb(dwarf_reg);
    out.Sleb(factored);
  }
}

struct Image {
  std::vector<uint8_t> bytes;
  size_t pc_begin_at;
};

Image BuildImage(const UnwindFrame& frame, size_t code_size) {
  ImageWriter out;
  // CIE: on entry the CFA is rsp + 8 and the return address lies below it.
  size_t cie = out.BeginRecord();
  out.U32(0);  // CIE id
  out.Byte(1);  // version
  out.Byte('z');
  out.Byte('R');
  out.Byte(0);
  out.Uleb(1);  // code alignment
  out.Sleb(kDataAlignment);
  out.Byte(kDwarfReturnAddress);
  out.Uleb(1);  // augmentation data: the FDE pointer encoding
  out.Byte(kPointerPcRelSdata4);
  out.Byte(kCfaDefCfa);
  out.Uleb(kDwarfRsp);
  out.Uleb(8);
  SaveRule(out, kDwarfReturnAddress, -8);
  out.EndRecord(cie);

  size_t fde = out.BeginRecord();
  // Measured from this field itself, as size() is read before the four bytes are appended: 24 + 4
  // = 28.
  out.U32(uint32_t(out.size() - cie));  // distance back to the CIE
  size_t pc_begin_at = out.size();
  out.U32(0);  // code address, relative; patched in place
  out.U32(uint32_t(code_size));
  out.Uleb(0);  // no augmentation data
  uint32_t location = 0;
  int64_t cfa_offset = 8;
  for (const UnwindStep& step : frame.steps()) {
    AdvanceTo(out, location, step.code_offset);
    switch (step.op) {
      case UnwindOp::kAllocate:
        cfa_offset += step.amount;
        out.Byte(kCfaDefCfaOffset);
        out.Uleb(uint64_t(cfa_offset));
        break;
      case UnwindOp::kPush:
        // The CFA distance grows first because push stores at the new rsp: a first push of rbx
        // makes it 16, and the slot is CFA - 16.
        cfa_offset += 8;
        out.Byte(kCfaDefCfaOffset);
        out.Uleb(uint64_t(cfa_offset));
        SaveRule(out, kDwarfGpr[step.reg & 15], -cfa_offset);
        break;
      case UnwindOp::kSaveGpr:
        SaveRule(out, kDwarfGpr[step.reg & 15], int64_t(step.amount) - cfa_offset);
        break;
      case UnwindOp::kSaveXmm:
        // Rebases the slot from rsp to the CFA: after allocating 72 bytes the distance is 80, so
        // xmm6 at rsp + 32 is register 23 at CFA - 48.
        SaveRule(out, uint8_t(kDwarfXmm0 + (step.reg & 15)), int64_t(step.amount) - cfa_offset);
        break;
    }
  }
  out.EndRecord(fde);
  out.U32(0);  // terminator
  return Image{out.bytes(), pc_begin_at};
}

}  // namespace

UnwindFrame UnwindFrame::ForStackSize(uint32_t stack_size) {
  UnwindFrame frame;
  if (stack_size) frame.Allocate(stack_size < 128 ? 4 : 7, stack_size);
  return frame;
}

UnwindFrame& UnwindFrame::Allocate(uint32_t code_offset, uint32_t bytes) {
  steps_.push_back({code_offset, UnwindOp::kAllocate, 0, bytes});
  return *this;
}

UnwindFrame& UnwindFrame::Push(uint32_t code_offset, int gpr) {
  steps_.push_back({code_offset, UnwindOp::kPush, uint8_t(gpr), 0});
  return *this;
}

UnwindFrame& UnwindFrame::SaveGpr(uint32_t code_offset, int gpr, uint32_t rsp_offset) {
  steps_.push_back({code_offset, UnwindOp::kSaveGpr, uint8_t(gpr), rsp_offset});
  return *this;
}

UnwindFrame& UnwindFrame::SaveXmm(uint32_t code_offset, int xmm, uint32_t rsp_offset) {
  steps_.push_back({code_offset, UnwindOp::kSaveXmm, uint8_t(xmm), rsp_offset});
  return *this;
}

size_t EhFrameImageSize(const UnwindFrame& frame) { return BuildImage(frame, 0).bytes.size(); }

void WriteEhFrameImage(uint8_t* dest, uintptr_t code_address, size_t code_size,
                       const UnwindFrame& frame) {
  Image image = BuildImage(frame, code_size);
  uintptr_t field = reinterpret_cast<uintptr_t>(dest) + image.pc_begin_at;
  // The subtraction wraps for code below the field, and the reader takes the low 32 bits as
  // signed: code at 0x1000 and the field at 0x3020 give 0xFFFFDFE0, or -0x2020. The two must lie
  // within 2 GiB of each other.
  uint32_t relative = uint32_t(code_address - field);
  std::memcpy(&image.bytes[image.pc_begin_at], &relative, 4);
  std::memcpy(dest, image.bytes.data(), image.bytes.size());
}

}  // namespace cvr::cpu::backend::x64
