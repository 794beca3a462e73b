// The processor probe and the one reader of TLX_CPU_FEATURES: the raw CPUID
// registers, and the feature word that the decoders and the video renderer
// choose their vector code by.
#pragma once

#include <cstdint>
#include <optional>

namespace tlx::win32 {

inline constexpr uint32_t kCpuFeatureMmx = 0x20;
inline constexpr uint32_t kCpuFeatureIntegerSse = 0x200;
inline constexpr uint32_t kCpuFeatureSse2 = 0x2000;
// AVX2 usable: the processor has it and the operating system saves the
// 256-bit registers. Masking it off keeps the SSE2 code.
inline constexpr uint32_t kCpuFeatureAvx2 = 0x10000;

struct CpuidLeaf {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// CPUID as the processor reports it. A leaf that the processor lacks is marked
// absent and left zero.
struct CpuidRegisters {
  bool hasCpuid = false;
  CpuidLeaf leaf0;           // highest standard leaf, vendor text
  bool hasLeaf1 = false;
  CpuidLeaf leaf1;           // version and feature flags
  bool hasExtended = false;
  CpuidLeaf extended0;       // 0x80000000: highest extended leaf
  bool hasExtended1 = false;
  CpuidLeaf extended1;       // 0x80000001: extended feature flags
  bool hasLeaf7 = false;
  CpuidLeaf leaf7;           // 7, subleaf 0: structured extended feature flags
  uint64_t enabledStates = 0;  // XCR0 when leaf 1 reports OSXSAVE, else 0
};

CpuidRegisters ReadCpuidRegisters();

// Parses a mask: decimal or 0x hexadecimal, nothing else around it.
std::optional<uint32_t> ParseCpuFeatureMask(const char* text);

// TLX_CPU_FEATURES, read once per process; empty when unset. A value that does
// not parse is ignored with one warning line on stderr.
std::optional<uint32_t> CpuFeatureMask();

// The feature word of the given CPUID registers:
//   0x1 always; 0x2 when leaf 1 exists, and then from its EDX 0x10 (bit 4),
//   0x20 (bit 23), 0x40 (bit 15), 0x1000 (bit 12), 0x200|0x400 (bit 25) and
//   0x2000 (bit 26); 0x4 when an extended leaf above 0x80000000 exists, and
//   then from 0x80000001 EDX 0x80 (bit 31) and, on "AuthenticAMD" parts,
//   0x100 (bit 30), 0x200 (bit 22) and 0x800 for family/model/stepping
//   0x588-0x5FF; kCpuFeatureAvx2 when leaf 1 ECX has AVX (bit 28) and OSXSAVE
//   (bit 27), XCR0 has the SSE and AVX states (bits 1 and 2) and leaf 7 EBX
//   has AVX2 (bit 5).
uint32_t ProbeCpuFeatures(const CpuidRegisters& registers);

// The feature word of this processor.
uint32_t ProbeCpuFeatures();

// The feature word of this processor masked by TLX_CPU_FEATURES: the word
// the decoders and the video renderer choose their code by.
uint32_t MaskedCpuFeatures();

}  // namespace tlx::win32
