/*
 * Reads the processor's CPUID leaves and XCR0 into a CpuidRegisters record, turns that record into
 * the feature word, and lets TLX_CPU_FEATURES clear bits of it. ReadCpuidRegisters fills only the
 * leaves the processor reports and leaves the others zero with their flags false. ProbeCpuFeatures
 * works from that record alone, so it can be given any set of registers. MaskedCpuFeatures chains
 * the read, the probe and the environment mask, which is parsed once per process.
 */
#include "win32/cpu_features.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tlx::win32 {
namespace {

bool IsAmd(const CpuidLeaf& leaf0) {
  // "AuthenticAMD" in EBX, EDX, ECX order.
  return leaf0.ebx == 0x68747541 && leaf0.edx == 0x69746E65 && leaf0.ecx == 0x444D4163;
}

bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1) != 0; }

}  // namespace

CpuidRegisters ReadCpuidRegisters() {
  CpuidRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
  CpuidLeaf& l0 = registers.leaf0;
  // Zero means CPUID itself is unavailable; hasCpuid then stays false and every leaf stays zero.
  if (__get_cpuid(0, &l0.eax, &l0.ebx, &l0.ecx, &l0.edx) == 0) return registers;
  registers.hasCpuid = true;
  if (l0.eax >= 1) {
    CpuidLeaf& l1 = registers.leaf1;
    __cpuid(1, l1.eax, l1.ebx, l1.ecx, l1.edx);
    registers.hasLeaf1 = true;
    if ((l1.ecx >> 27) & 1) {
      // OSXSAVE: the operating system says which register states it saves.
      uint32_t low = 0, high = 0;
      // XGETBV raises an invalid-opcode fault unless OSXSAVE is set, so it runs only under that
      // bit; ECX 0 selects XCR0.
      __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
      registers.enabledStates = (uint64_t(high) << 32) | low;
    }
  }
  if (l0.eax >= 7) {
    CpuidLeaf& l7 = registers.leaf7;
    __cpuid_count(7, 0, l7.eax, l7.ebx, l7.ecx, l7.edx);
    registers.hasLeaf7 = true;
  }
  CpuidLeaf& e0 = registers.extended0;
  if (__get_cpuid(0x80000000, &e0.eax, &e0.ebx, &e0.ecx, &e0.edx) != 0 && e0.eax >= 0x80000000) {
    registers.hasExtended = true;
    if (e0.eax >= 0x80000001) {
      CpuidLeaf& e1 = registers.extended1;
      __cpuid(0x80000001, e1.eax, e1.ebx, e1.ecx, e1.edx);
      registers.hasExtended1 = true;
    }
  } else {
    // A processor may answer 0x80000000 with a value below it; zeroing keeps the rule that an
    // absent leaf is zero.
    e0 = CpuidLeaf{};
  }
#endif
  return registers;
}

std::optional<uint32_t> ParseCpuFeatureMask(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  int base = 10;
  const char* digits = text;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    digits = text + 2;
  }
  // strtoull would skip leading blanks and accept a sign, so those are refused here, as is a bare
  // 0x.
  if (*digits == '\0' || std::strchr("+- \t", *digits) != nullptr) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(digits, &end, base);
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<uint32_t> CpuFeatureMask() {
  // The function-local static runs the lambda once, so the variable is read and the warning
  // printed at most once per process.
  static const std::optional<uint32_t> mask = [] {
    const char* text = std::getenv("TLX_CPU_FEATURES");
    if (text == nullptr) return std::optional<uint32_t>();
    std::optional<uint32_t> parsed = ParseCpuFeatureMask(text);
    if (!parsed) std::fprintf(stderr, "warning: TLX_CPU_FEATURES=\"%s\" is not a number; ignored\n", text);
    return parsed;
  }();
  return mask;
}

uint32_t ProbeCpuFeatures(const CpuidRegisters& registers) {
  uint32_t features = 0x1;
  if (!registers.hasCpuid) return features;
  if (registers.leaf0.eax >= 1 && registers.hasLeaf1) {
    features |= 0x2;
    const uint32_t edx = registers.leaf1.edx;
    if (Bit(edx, 4)) features |= 0x10;
    if (Bit(edx, 23)) features |= 0x20;
    if (Bit(edx, 15)) features |= 0x40;
    if (Bit(edx, 12)) features |= 0x1000;
    if (Bit(edx, 25)) features |= 0x200 | 0x400;
    if (Bit(edx, 26)) features |= kCpuFeatureSse2;
    const uint32_t ecx = registers.leaf1.ecx;
    // XCR0 bits 1 and 2 must both be set: 0x7 passes and 0x3 does not; without OSXSAVE,
    // enabledStates is 0 and fails.
    const bool statesSaved = (registers.enabledStates & 0x6) == 0x6;
    if (Bit(ecx, 28) && Bit(ecx, 27) && statesSaved && registers.hasLeaf7 && Bit(registers.leaf7.ebx, 5)) {
      features |= kCpuFeatureAvx2;
    }
  }
  if (registers.hasExtended && registers.extended0.eax > 0x80000000 && registers.hasExtended1) {
    features |= 0x4;
    const uint32_t edx = registers.extended1.edx;
    const bool amd = IsAmd(registers.leaf0);
    if (Bit(edx, 31)) features |= 0x80;
    if (amd && Bit(edx, 30)) features |= 0x100;
    if (amd && (features & 0x200) == 0 && Bit(edx, 22)) features |= 0x200;
    // Only the low 12 bits of leaf 1 EAX count: a value of 0x58C lies inside 0x588-0x5FF and sets
    // 0x800, while 0x600 does not.
    const uint32_t signature = registers.leaf1.eax & 0xFFF;
    if (amd && registers.hasLeaf1 && signature >= 0x588 && signature <= 0x5FF) features |= 0x800;
  }
  return features;
}

uint32_t ProbeCpuFeatures() { return ProbeCpuFeatures(ReadCpuidRegisters()); }

uint32_t MaskedCpuFeatures() {
  uint32_t features = ProbeCpuFeatures();
  // The mask can only clear bits: a mask of 0xFFFF drops kCpuFeatureAvx2 (0x10000) and keeps the
  // lower bits.
  if (const std::optional<uint32_t> mask = CpuFeatureMask()) features &= *mask;
  return features;
}

}  // namespace tlx::win32
