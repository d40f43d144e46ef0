// Checks the decoder against binutils' PowerPC disassembler: for sample words
// of every record, objdump must name the same instruction as our record.
#include "calvora/cpu/frontend/ppc_instr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calvora/cpu/frontend/ppc_disasm.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::frontend {
namespace {

constexpr uint32_t kRD = 0x03E00000;  // also rS, frD, vD, BO, TO
constexpr uint32_t kRA = 0x001F0000;
constexpr uint32_t kRB = 0x0000F800;
constexpr uint32_t kRC = 0x000007C0;
constexpr uint32_t kImm = 0x0000FFFF;
constexpr uint32_t kDS = 0x0000FFFC;
constexpr uint32_t kCRFD = 0x03800000;
constexpr uint32_t kCRFS = 0x001C0000;
constexpr uint32_t kBit0 = 0x00000001;  // Rc or LK
constexpr uint32_t kOEBit = 0x00000400;

enum Rule : uint32_t {
  kRcDot = 1 << 0,       // bit 0 appends "."
  kOeSuffix = 1 << 1,    // bit 10 appends "o" (before any ".")
  kLinkAbs = 1 << 2,     // bit 0 appends "l", bit 1 appends "a"
  kVectorDot = 1 << 3,   // bit 10 appends "."
  kUpdate = 1 << 4,      // rA != 0 and rA != rD (update loads)
  kUpdateStore = 1 << 5, // rA != 0
  kMultiple = 1 << 6,    // lmw: rA below rD
  kCondBO = 1 << 7,      // BO from the defined encodings
  kCondBOCtr = 1 << 8,   // BO that does not decrement CTR (bcctr)
  kTimeBase = 1 << 9,    // TBR is 268 or 269
  kStreamT = 1 << 10,    // bit 25 (T) appends "t" / makes dss "dssall"
  kRotate64 = 1 << 11,   // rld: a defined MD/MDS selector, named by it
};

constexpr const char* kDefaultOptions = "raw,ppc64,cell";
constexpr const char* kTimeBaseOptions = "raw,ppc64,altivec";

struct Group {
  const char* names;  // record mnemonics, blank-separated
  uint32_t fields;    // operand bits sampled at random
  uint32_t rules;
  const char* options = kDefaultOptions;
};

// Operand layouts of every record the objdump check covers.
const Group kGroups[] = {
    // Primary array.
    {"twi tdi mulli subficx addic addicx addi addis ori oris xori xoris andix andisx lwz lbz stw "
     "stb lhz lha sth lfs lfd stfs stfd stmw",
     kRD | kRA | kImm, 0},
    {"lwzu lbzu lhzu lhau", kRD | kRA | kImm, kUpdate},
    {"stwu stbu sthu lfsu lfdu stfsu stfdu", kRD | kRA | kImm, kUpdateStore},
    {"lmw", kRD | kRA | kImm, kMultiple},
    {"cmpi cmpli", kCRFD | 0x00200000 | kRA | kImm, 0},
    {"bx", 0x03FFFFFF, kLinkAbs},
    {"bcx", 0x001FFFFF, kLinkAbs | kCondBO},
    {"sc", 0, 0},
    {"rlwimix rlwinmx rlwnmx", 0x03FFFFFF, kRcDot},
    // Primary 4 (VX, VXR, VA).
    {"vaddcuw vaddfp vaddsbs vaddshs vaddsws vaddubm vaddubs vadduhm vadduhs vadduwm vadduws vand "
     "vandc vavgsb vavgsh vavgsw vavgub vavguh vavguw vmaxfp vmaxsb vmaxsh vmaxsw vmaxub vmaxuh "
     "vmaxuw vminfp vminsb vminsh vminsw vminub vminuh vminuw vmrghb vmrghh vmrghw vmrglb vmrglh "
     "vmrglw vmulesb vmulesh vmuleub vmuleuh vmulosb vmulosh vmuloub vmulouh vnor vor vpkpx "
     "vpkshss vpkshus vpkswss vpkswus vpkuhum vpkuhus vpkuwum vpkuwus vrlb vrlh vrlw vsl vslb vslh "
     "vslo vslw vsr vsrab vsrah vsraw vsrb vsrh vsro vsrw vsubcuw vsubfp vsubsbs vsubshs vsubsws "
     "vsububm vsububs vsubuhm vsubuhs vsubuwm vsubuws vsumsws vsum2sws vsum4sbs vsum4shs vsum4ubs "
     "vxor",
     kRD | kRA | kRB, 0},
    {"vexptefp vlogefp vrefp vrfim vrfin vrfip vrfiz vrsqrtefp vupkhpx vupkhsb vupkhsh vupklpx "
     "vupklsb vupklsh",
     kRD | kRB, 0},
    {"vcfsx vcfux vctsxs vctuxs", kRD | kRA | kRB, 0},
    {"vspltb", kRD | 0x000F0000 | kRB, 0},
    {"vsplth", kRD | 0x00070000 | kRB, 0},
    {"vspltw", kRD | 0x00030000 | kRB, 0},
    {"vspltisb vspltish vspltisw", kRD | kRA, 0},
    {"mfvscr", kRD, 0},
    {"mtvscr", kRB, 0},
    {"vcmpbfp vcmpeqfp vcmpequb vcmpequh vcmpequw vcmpgefp vcmpgtfp vcmpgtsb vcmpgtsh vcmpgtsw "
     "vcmpgtub vcmpgtuh vcmpgtuw",
     kRD | kRA | kRB | kOEBit, kVectorDot},
    {"vmaddfp vmhaddshs vmhraddshs vmladduhm vmsummbm vmsumshm vmsumshs vmsumubm vmsumuhm vmsumuhs "
     "vnmsubfp vperm vsel",
     kRD | kRA | kRB | kRC, 0},
    {"vsldoi", kRD | kRA | kRB | 0x000003C0, 0},
    // Primary 19.
    {"mcrf", kCRFD | kCRFS, 0},
    {"bclrx", 0x001F0001, kLinkAbs | kCondBO},
    {"bcctrx", 0x001F0001, kLinkAbs | kCondBOCtr},
    {"crnor crandc crxor crnand crand creqv crorc cror", kRD | kRA | kRB, 0},
    {"isync eieio", 0, 0},
    // Primary 30.
    {"rld", 0x03FFFFFF, kRotate64 | kRcDot},
    // Primary 31.
    {"cmp cmpl", kCRFD | 0x00200000 | kRA | kRB, 0},
    {"tw td", kRD | kRA | kRB, 0},
    {"lvsl lvebx lvsr lvehx lvewx lvx stvebx stvehx stvewx stvx lvxl stvxl lvlx lvlxl lvrx lvrxl "
     "stvlx stvlxl stvrx stvrxl",
     kRD | kRA | kRB, 0},
    {"subfcx addcx subfx subfex addex mulldx mullwx addx divdux divwux divdx divwx",
     kRD | kRA | kRB | kOEBit | kBit0, kRcDot | kOeSuffix},
    {"mulhdux mulhwux mulhdx mulhwx", kRD | kRA | kRB | kBit0, kRcDot},
    {"negx subfzex addzex subfmex addmex", kRD | kRA | kOEBit | kBit0, kRcDot | kOeSuffix},
    {"mfcr mfmsr", kRD, 0},
    {"lwarx ldx lwzx ldarx lbzx stdx stwcx stwx stdcx stbx lhzx lwax lhax sthx ldbrx lwbrx stdbrx "
     "stwbrx lhbrx sthbrx eciwx ecowx lswx stswx lswi stswi lfsx lfdx stfsx stfdx stfiwx",
     kRD | kRA | kRB, 0},
    {"ldux lwzux lbzux lhzux lwaux lhaux", kRD | kRA | kRB, kUpdate},
    {"stdux stwux stbux sthux lfsux lfdux stfsux stfdux", kRD | kRA | kRB, kUpdateStore},
    {"slwx sldx andx andcx norx eqvx xorx orcx orx nandx srwx srdx srawx sradx srawix",
     kRD | kRA | kRB | kBit0, kRcDot},
    {"sradix", kRD | kRA | kRB | 0x2 | kBit0, kRcDot},
    {"cntlzwx cntlzdx extshx extsbx extswx", kRD | kRA | kBit0, kRcDot},
    {"dcbst dcbtst dcbt icbi dcbz", kRA | kRB, 0},
    {"dcbf", 0x00200000 | kRA | kRB, 0},
    {"mtcrf", kRD | 0x000FF000, 0},
    {"mtmsr mtmsrd", kRD | 0x00010000, 0},
    {"mfspr mtspr", kRD | kRA | kRB, 0},
    {"mftb", kRD, kTimeBase, kTimeBaseOptions},
    {"sync", 0x00200000, 0},
    {"dst dstst", 0x02600000 | kRA | kRB, kStreamT},
    {"dss", 0x02600000, kStreamT},
    // Primary 58 and 62.
    {"ld lwa std", kRD | kRA | kDS, 0},
    {"ldu", kRD | kRA | kDS, kUpdate},
    {"stdu", kRD | kRA | kDS, kUpdateStore},
    // Primary 59 and 63: frC only where it is an operand.
    {"fdivsx fsubsx faddsx fdivx fsubx faddx", kRD | kRA | kRB | kBit0, kRcDot},
    {"fsqrtsx fresx frspx fctiwx fctiwzx fnegx fmrx fnabsx fabsx fctidx fctidzx fcfidx fsqrtx "
     "frsqrtex",
     kRD | kRB | kBit0, kRcDot},
    {"fmulsx fmulx", kRD | kRA | kRC | kBit0, kRcDot},
    {"fmsubsx fmaddsx fnmsubsx fnmaddsx fselx fmsubx fmaddx fnmsubx fnmaddx",
     kRD | kRA | kRB | kRC | kBit0, kRcDot},
    {"fcmpu fcmpo", kCRFD | kRA | kRB, 0},
    {"mtfsb1x mtfsb0x mffsx", kRD | kBit0, kRcDot},
    {"mcrfs", kCRFD | kCRFS, 0},
    {"mtfsfix", kCRFD | 0x0000F000 | kBit0, kRcDot},
    {"mtfsfx", 0x01FE0000 | kRB | kBit0, kRcDot},
};

// Record names whose assembler name is not the record name less its variant letter.
const std::map<std::string, std::string> kAssemblerNames = {
    {"subficx", "subfic"}, {"addicx", "addic."}, {"andix", "andi."}, {"andisx", "andis."},
    {"stwcx", "stwcx."},   {"stdcx", "stdcx."},  {"bx", "b"},        {"bcx", "bc"},
    {"bclrx", "bclr"},     {"bcctrx", "bcctr"},
};

std::vector<std::string> Split(const char* names) {
  std::vector<std::string> out;
  std::istringstream in(names);
  for (std::string s; in >> s;) out.push_back(s);
  return out;
}

struct Sample {
  uint32_t word;
  const PPCInstructionRecord* record;  // the record the sample was made for
  std::string expected;                // the assembler name objdump must print
};

class SampleMaker {
 public:
  explicit SampleMaker(uint32_t seed) : rng_(seed) {}

  uint32_t Random(uint32_t limit) { return std::uniform_int_distribution<uint32_t>(0, limit - 1)(rng_); }

  Sample Make(const PPCInstructionRecord& r, const Group& g) {
    uint32_t w = r.opcode | (uint32_t(rng_()) & g.fields);
    auto set_field = [&w](uint32_t mask, int shift, uint32_t value) {
      w = (w & ~mask) | ((value << shift) & mask);
    };
    const uint32_t rd = (w >> 21) & 31;
    if (g.rules & (kUpdate | kUpdateStore)) {
      uint32_t ra = 1 + Random(31);
      while ((g.rules & kUpdate) && ra == rd) ra = 1 + Random(31);
      set_field(kRA, 16, ra);
    }
    if (g.rules & kMultiple) {
      const uint32_t d = 1 + Random(31);
      set_field(kRD, 21, d);
      set_field(kRA, 16, Random(d));
    }
    if (g.rules & (kCondBO | kCondBOCtr)) {
      static const uint32_t kBO[] = {0, 2, 4, 8, 10, 12, 16, 18, 20};
      static const uint32_t kBONoCtr[] = {4, 12, 20};
      set_field(kRD, 21, (g.rules & kCondBOCtr) ? kBONoCtr[Random(3)] : kBO[Random(9)]);
    }
    std::string name = r.mnemonic;
    if (g.rules & kRotate64) {
      static const char* const kMD[] = {"rldicl", "rldicr", "rldic", "rldimi"};
      if (Random(3)) {
        const uint32_t sel = Random(4);
        set_field(0x1C, 2, sel);
        name = kMD[sel];
      } else {
        const uint32_t sel = 8 + Random(2);
        set_field(0x1E, 1, sel);
        name = sel == 8 ? "rldcl" : "rldcr";
      }
    }
    if (g.rules & kTimeBase) {
      // TBR 268/269 with its halves swapped.
      const uint32_t tbr = 268 + Random(2);
      set_field(0x001FF800, 11, ((tbr & 31) << 5) | (tbr >> 5));
    }
    auto it = kAssemblerNames.find(name);
    if (it != kAssemblerNames.end()) {
      name = it->second;
    } else if ((g.rules & (kRcDot | kOeSuffix | kLinkAbs)) && name.back() == 'x') {
      name.pop_back();
    }
    if ((g.rules & kOeSuffix) && (w & kOEBit)) name += "o";
    if ((g.rules & kRcDot) && (w & 1)) name += ".";
    if ((g.rules & kVectorDot) && (w & kOEBit)) name += ".";
    if (g.rules & kLinkAbs) {
      if (w & 1) name += "l";
      if (w & 2) name += "a";
    }
    if ((g.rules & kStreamT) && (w & 0x02000000)) name = name == "dss" ? "dssall" : name + "t";
    return {w, &r, name};
  }

 private:
  std::mt19937 rng_;
};

const PPCInstructionRecord* FindRecordByName(const std::string& name,
                                              std::vector<const PPCInstructionRecord*>* all) {
  size_t n = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&n);
  const PPCInstructionRecord* first = nullptr;
  for (size_t a = 0; a < n; ++a) {
    for (size_t i = 0; i < arrays[a].count; ++i) {
      if (name == arrays[a].records[i].mnemonic) {
        if (!first) first = &arrays[a].records[i];
        if (all) all->push_back(&arrays[a].records[i]);
      }
    }
  }
  return first;
}

bool SameInstruction(const PPCInstructionRecord* a, const PPCInstructionRecord* b) {
  return a && b && std::strcmp(a->mnemonic, b->mnemonic) == 0;
}

// Runs objdump over the words and answers the mnemonic it printed for each
// (".long" for words it does not know), or an empty vector when it cannot run.
std::vector<std::string> ObjdumpNames(const std::vector<uint32_t>& words, const char* options) {
  char path[] = "/tmp/calvora_ppc_decode_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  std::vector<uint8_t> bytes;
  for (uint32_t w : words) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(w >> s));
  }
  const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  std::vector<std::string> names(words.size());
  if (written) {
    const std::string cmd = std::string("powerpc64-linux-gnu-objdump -D -b binary -m powerpc:common64 -EB -M ") +
                            options + " " + path + " 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char line[512];
      size_t seen = 0;
      while (std::fgets(line, sizeof(line), p)) {
        unsigned offset = 0;
        unsigned b[4];
        char name[64];
        if (std::sscanf(line, " %x: %x %x %x %x %63s", &offset, &b[0], &b[1], &b[2], &b[3], name) == 6 &&
            offset % 4 == 0 && offset / 4 < words.size()) {
          names[offset / 4] = name;
          ++seen;
        }
      }
      if (pclose(p) != 0 || seen != words.size()) names.clear();
    } else {
      names.clear();
    }
  } else {
    names.clear();
  }
  unlink(path);
  return names;
}

bool HaveObjdump() { return std::system("powerpc64-linux-gnu-objdump --version >/dev/null 2>&1") == 0; }

TEST(PPCDecode, EveryRecordNamedAsObjdumpNamesIt) {
  if (!HaveObjdump()) GTEST_SKIP() << "powerpc64-linux-gnu-objdump is not installed";
  SampleMaker maker(0xC0FFEE);
  constexpr int kSamplesPerRecord = 12;
  std::map<std::string, std::vector<Sample>> by_options;
  std::set<std::string> covered;
  for (const Group& g : kGroups) {
    for (const std::string& name : Split(g.names)) {
      std::vector<const PPCInstructionRecord*> records;
      ASSERT_TRUE(FindRecordByName(name, &records)) << "no record named " << name;
      covered.insert(name);
      // A name entered more than once (sradix fills two slots) is sampled
      // from each of its opcodes; of identical entries the table holds the
      // later one.
      std::map<uint32_t, const PPCInstructionRecord*> by_opcode;
      for (const PPCInstructionRecord* r : records) by_opcode[r->opcode] = r;
      for (const auto& [opcode, r] : by_opcode) {
        for (int s = 0; s < kSamplesPerRecord; ++s) {
          by_options[g.options].push_back(maker.Make(*r, g));
        }
      }
    }
  }
  for (auto& [options, samples] : by_options) {
    std::vector<uint32_t> words;
    for (const Sample& s : samples) words.push_back(s.word);
    const std::vector<std::string> names = ObjdumpNames(words, options.c_str());
    ASSERT_EQ(names.size(), words.size()) << "objdump did not list every word";
    for (size_t n = 0; n < samples.size(); ++n) {
      const Sample& s = samples[n];
      const PPCInstructionRecord* got = LookupInstructionRecord(s.word);
      char hex[16];
      std::snprintf(hex, sizeof(hex), "%08X", s.word);
      EXPECT_TRUE(SameInstruction(got, s.record))
          << hex << ": decoded as " << (got ? got->mnemonic : "nothing") << ", made for "
          << s.record->mnemonic;
      EXPECT_EQ(names[n], s.expected) << hex << " (record " << s.record->mnemonic << ")";
    }
  }

  // Every record outside the 128-register forms is in some group above.
  size_t array_count = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&array_count);
  for (size_t a = 0; a < array_count; ++a) {
    for (size_t i = 0; i < arrays[a].count; ++i) {
      const std::string name = arrays[a].records[i].mnemonic;
      if (name.empty() || name.ends_with("128")) continue;
      EXPECT_TRUE(covered.count(name)) << name << " is not checked against objdump";
    }
  }
}

// Split register fields of the 128-register forms: VD128 = bits 21-25 plus
// bits 2-3; VA128 = bits 16-20 plus bit 5 and bit 10; VB128 = bits 11-15 plus bits 0-1.
uint32_t EncodeVD128(uint32_t v) { return ((v & 31) << 21) | ((v >> 5) << 2); }
uint32_t EncodeVA128(uint32_t v) { return ((v & 31) << 16) | (((v >> 5) & 1) << 5) | ((v >> 6) << 10); }
uint32_t EncodeVB128(uint32_t v) { return ((v & 31) << 11) | (v >> 5); }

// The operand bits of each 128-register form, from the field layouts:
// VD128 bits 21-25 and 2-3, VA128 bits 16-20, 5 and 10, VB128 bits 11-15 and
// 0-1, plus the form's own immediates.
constexpr uint32_t kVD128 = 0x03E0000C;
constexpr uint32_t kVA128 = 0x001F0420;
constexpr uint32_t kVB128 = 0x0000F803;
uint32_t OperandBits128(uint32_t form) {
  switch (form) {
    case kPPCFormVX128: return kVD128 | kVA128 | kVB128;
    case kPPCFormVX128_1: return kVD128 | kRA | kRB;                     // loads and stores
    case kPPCFormVX128_2: return kVD128 | kVA128 | kVB128 | 0x000001C0;  // third source, bits 6-8
    case kPPCFormVX128_3: return kVD128 | kVB128 | 0x001F0000;           // immediate, bits 16-20
    case kPPCFormVX128_4: return kVD128 | kVB128 | 0x001F0000 | 0x000000C0;  // and rotate, 6-7
    case kPPCFormVX128_5: return kVD128 | kVA128 | kVB128 | 0x000003C0;  // shift, bits 6-9
    case kPPCFormVX128_P: return kVD128 | kVB128 | 0x001F0000 | 0x000001C0;  // permute control
    case kPPCFormVX128_R: return kVD128 | kVA128 | kVB128 | 0x00000040;  // record bit 6
    default: return 0;
  }
}

TEST(PPCDecode, VectorForms128DecodeWithEveryOperandValue) {
  // binutils has no 128-register forms: a word with the record's fixed bits
  // and random values in every operand field of its form must come back as
  // that record.
  SampleMaker maker(128);
  int checked = 0;
  size_t array_count = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&array_count);
  for (size_t a = 0; a < array_count; ++a) {
    for (size_t i = 0; i < arrays[a].count; ++i) {
      const PPCInstructionRecord& r = arrays[a].records[i];
      if (!std::string(r.mnemonic).ends_with("128")) continue;
      const uint32_t operands = OperandBits128(r.form);
      ASSERT_NE(operands, 0u) << r.mnemonic << " has no 128-register form";
      for (int s = 0; s < 64; ++s) {
        // The first sample sets every operand bit.
        const uint32_t w = r.opcode | ((s ? maker.Random(0xFFFFFFFF) : ~0u) & operands);
        const PPCInstructionRecord* got = LookupInstructionRecord(w);
        EXPECT_EQ(got, &r) << std::hex << w << " made for " << r.mnemonic << ", decoded as "
                           << (got ? got->mnemonic : "nothing");
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 75 * 64);
}

TEST(PPCDecode, VectorRegisterFields128) {
  struct Case {
    uint32_t word;
    const char* mnemonic;
    uint32_t vd, va, vb;
  } cases[] = {
      {0x14000010 | EncodeVD128(127) | EncodeVA128(0) | EncodeVB128(64), "vaddfp128", 127, 0, 64},
      {0x14000010 | EncodeVD128(32) | EncodeVA128(96) | EncodeVB128(31), "vaddfp128", 32, 96, 31},
      {0x14000310 | EncodeVD128(5) | EncodeVA128(33) | EncodeVB128(127), "vxor128", 5, 33, 127},
      {0x18000000 | EncodeVD128(100) | EncodeVA128(65) | EncodeVB128(2), "vcmpeqfp128", 100, 65, 2},
      {0x18000340 | EncodeVD128(64) | EncodeVA128(127) | EncodeVB128(96), "vmrglw128", 64, 127, 96},
  };
  for (const Case& c : cases) {
    const PPCInstructionRecord* r = LookupInstructionRecord(c.word);
    ASSERT_TRUE(r) << std::hex << c.word;
    EXPECT_STREQ(r->mnemonic, c.mnemonic);
    EXPECT_EQ(fields::VD128(c.word), c.vd) << c.mnemonic;
    EXPECT_EQ(fields::VA128(c.word), c.va) << c.mnemonic;
    EXPECT_EQ(fields::VB128(c.word), c.vb) << c.mnemonic;
  }
}

TEST(PPCDecode, LookupPaths) {
  struct Case {
    uint32_t word;
    const char* mnemonic;  // null: invalid
  } cases[] = {
      {0x7C0802A6, "mfspr"},     // mfspr r0, LR through the primary 31 table
      {0x44000002, "sc"},        // primary table slot 17
      {0x14000000, "vperm128"},  // primary 5 reaches only the scan array
      {0xFC2311FA, "fmaddx"},    // fmadd with frC 7: every frC value finds it
      {0xFC23F9FA, "fmaddx"},    // frC 31
      {0xEC2311FA, "fmaddsx"},
      {0x7C632615, "addx"},      // addo.: the OE slot
      {0x7C6321D7, "mullwx"},    // mullwo.
      {0x7C6307D6, "divwx"},     // divwo
      {0x7C6304D0, "negx"},      // nego
      {0x78630021, "rld"},       // rldicl.: the record form of the 64-bit rotates
      {0x786307A5, "rld"},       // rldic. with a six-bit MB
      {0x7C000674, "sradix"},
      {0x7C000677, "sradix"},    // sradi. with the sixth shift bit
      {0x10000604, "mfvscr"},
      {0x100003C6, "vcmpbfp"},
      {0x100007C6, "vcmpbfp"},   // record form (bit 10)
      {0x4E800020, "bclrx"},
      {0x4E800421, "bcctrx"},
      {0x48000001, "bx"},
      // Words that match no record.
      {0x00000000, nullptr},  // primary 0: the empty slot 0
      {0x04000000, nullptr},  // primary 1
      {0x24000000, nullptr},  // primary 9
      {0x58000000, nullptr},  // primary 22
      {0xE0000000, nullptr},  // primary 56
      {0xE4000000, nullptr},  // primary 57
      {0xF0000000, nullptr},  // primary 60
      {0xF4000000, nullptr},  // primary 61
      {0x7C000002, nullptr},  // primary 31, extended opcode 1
      {0x7C0007FE, nullptr},  // primary 31, extended opcode 1023
      {0x7C632496, nullptr},  // mulhw with OE: no overflow form exists
      {0x4C000002, nullptr},  // primary 19, extended opcode 1
      {0xEC000000, nullptr},  // primary 59, empty slot 0
      {0xFC00001A, nullptr},  // primary 63, extended opcode 13
      {0xE8000003, nullptr},  // primary 58 selector 3
      {0xF8000002, nullptr},  // primary 62 selector 2
      {0x10000001, nullptr},  // primary 4: no VX entry, no scan match
      {0x18000010, nullptr},  // primary 6: no scan entry
  };
  for (const Case& c : cases) {
    const PPCInstructionRecord* r = LookupInstructionRecord(c.word);
    if (c.mnemonic) {
      ASSERT_TRUE(r) << std::hex << c.word << " should be " << c.mnemonic;
      EXPECT_STREQ(r->mnemonic, c.mnemonic) << std::hex << c.word;
    } else {
      EXPECT_EQ(r, nullptr) << std::hex << c.word << " decoded as " << r->mnemonic;
    }
  }
}

TEST(PPCDecode, RegisteredEmitterIsFoundThroughAnyWordOfTheRecord) {
  static int calls = 0;
  InstrEmitFn fn = [](PPCHIRBuilder&, PPCDecodedInstruction&) { return ++calls; };
  const PPCInstructionRecord* r = LookupInstructionRecord(0x7C632614);  // addo
  ASSERT_TRUE(r);
  const InstrEmitFn saved = r->emitter;
  EXPECT_TRUE(RegisterInstructionEmitter(0x7C000214, fn));  // add's own opcode
  EXPECT_EQ(r->emitter, fn);
  EXPECT_FALSE(RegisterInstructionEmitter(0x00000000, fn));
  const_cast<PPCInstructionRecord*>(r)->emitter = saved;
}

TEST(PPCDecode, EmittedCountGrows) {
  const PPCInstructionRecord* r = LookupInstructionRecord(0x7C000214);
  ASSERT_TRUE(r);
  const uint32_t before = EmittedCount(r);
  CountEmitted(r);
  CountEmitted(r);
  EXPECT_EQ(EmittedCount(r), before + 2);
}

}  // namespace
}  // namespace cvr::cpu::frontend
