#pragma once

// The signal path guards against NaN and infinite levels, gains and parameter values in many places (the
// ballistics' clamp, the curve's domain, the listeners, the filters' reset). Under finite-math-only
// optimisations the compiler may assume no such value ever occurs and remove every one of those guards
// without a warning, so such a build is refused here rather than shipped.
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "zanOrvo_Yub must not be built with -ffast-math or -ffinite-math-only: they remove its NaN and infinity guards"
#endif
