#pragma once
// What the processor offers beyond baseline x86-64, checked once. Vector loops built with
// `target("avx2,fma")` run only where this says so; everything else takes the portable loops.

namespace velorim::numerics {

// True on an x86-64 processor with AVX2 and FMA; false elsewhere.
bool has_avx2_fma();

// True on an x86-64 processor with the AVX-512 foundation instructions.
bool has_avx512f();

}  // namespace velorim::numerics
