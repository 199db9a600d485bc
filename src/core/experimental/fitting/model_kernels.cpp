// Kept as one file over the usual size: the kernels and their Jacobians share the guards, the
// scratch array and the Gaussian-term memo (a Jacobian reuses the exponentials its kernel just
// computed), and each Jacobian reads best next to the kernel it differentiates.
#include "core/experimental/fitting/model_kernels.h"

#include "core/experimental/fitting/vector_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace velorim::experimental::kernels {

namespace {

constexpr double kGuard = 1e-15;      // replaces a zero (or too small) width or time
constexpr double kTimeGuard = 1e-30;  // smallest |t| the thermal-lens models divide by

// Only an exact zero is replaced, so the sign survives: −2 stays −2, whereas `width` would turn it
// into 2.
double nonzero(double v) { return v == 0.0 ? kGuard : v; }
// Taking the magnitude makes a negative width draw the same curve as the positive one, so a fit
// may cross zero without the curve breaking.
double width(double v) { return std::max(std::abs(v), kGuard); }
// A tiny negative time also becomes +1e-30; times of larger magnitude keep their sign.
double lens_time(double t) { return std::abs(t) < kTimeGuard ? kTimeGuard : t; }

// `a` where `take_a` holds, else `b`. Both are computed before, so a loop over the samples keeps
// no branch and vectorises: a conditional expression leaves arithmetic that may raise
// floating-point flags behind a branch the compiler will not remove.
double pick(bool take_a, double a, double b) {
    // All ones keeps every bit of `a`, zero every bit of `b`. Selecting bits rather than
    // multiplying by 0 or 1 matters because an infinity or not-a-number in the rejected operand
    // must not reach the result.
    const std::uint64_t mask = take_a ? ~std::uint64_t{0} : 0;
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) | (std::bit_cast<std::uint64_t>(b) & ~mask));
}

// −1, 0 or +1; 0 for not-a-number. Built from integers, for the same reason as `pick`.
double sign_of(double v) { return static_cast<double>(static_cast<int>(v > 0) - static_cast<int>(v < 0)); }

// Hot loops of the fits: built twice, for AVX2 and for any x86-64, picked at load.
#if defined(__x86_64__)
#define VELORIM_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VELORIM_HOT_LOOP
#endif

// A second array for kernels that need a second vectorised term.
std::vector<double>& scratch(std::size_t size) {
    // One buffer per thread, so parallel fits do not share it. Within a thread each call returns
    // the same vector: a caller can hold only one such term at a time, and the contents on entry
    // are leftovers that must be overwritten.
    thread_local std::vector<double> buffer;
    buffer.resize(size);
    return buffer;
}
}  // namespace

// `out` must have room for x.size() values and, being declared restrict, must not overlap the
// samples.
VELORIM_HOT_LOOP void k_linear(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * x[i] + p[1];
}

VELORIM_HOT_LOOP void k_quadratic(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * x[i] * x[i] + p[1] * x[i] + p[2];
}

VELORIM_HOT_LOOP void k_cubic(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        out[i] = p[0] * v * v * v + p[1] * v * v + p[2] * v + p[3];
    }
}

// Coefficients run from the highest power down to the constant, so p[4] is the value at x = 0.
VELORIM_HOT_LOOP void k_quartic(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        const double v2 = v * v;
        out[i] = p[0] * v2 * v2 + p[1] * v2 * v + p[2] * v2 + p[3] * v + p[4];
    }
}
namespace {

// out[i] = exp(scale·x[i] + shift)
VELORIM_HOT_LOOP void exp_affine(Samples x, double scale, double shift, double* __restrict out) {
    // The exponents go into `out` first and are then exponentiated where they lie, so no temporary
    // array is needed.
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = scale * x[i] + shift;
    exp_in_place(out, x.size());
}

// The last Gaussian terms this thread evaluated. A fit asks for the Jacobian at the point it has
// just evaluated, and the exponential is most of the cost of both. The samples themselves are
// compared, not their address, so a reused buffer never hands back another record's values.
class GaussTermMemo {
public:
    // A hit needs the exact centre and width and equal samples of equal length; the cheap scalar
    // tests come first so that most mismatches skip the array comparison. A not-a-number centre or
    // width equals nothing, so it is recomputed each time.
    bool recall(Samples x, double centre, double w, double* out) const {
        for (const Slot& s : slots_) {
            if (s.centre == centre && s.w == w && std::equal(x.begin(), x.end(), s.x.begin(), s.x.end())) {
                std::copy(s.values.begin(), s.values.end(), out);
                return true;
            }
        }
        return false;
    }

    // Overwrites the two slots in turn. Samples and values are copied in, so the caller may go on
    // to change its own array without spoiling the stored term.
    void keep(Samples x, double centre, double w, const double* values) {
        Slot& s = slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        s.x.assign(x.begin(), x.end());
        s.values.assign(values, values + x.size());
        s.centre = centre;
        s.w = w;
    }

private:
    struct Slot {
        std::vector<double> x;
        std::vector<double> values;
        // Not-a-number compares unequal even to itself, so a slot that has not been filled cannot
        // match a request.
        double centre = std::nan("");
        double w = std::nan("");
    };
    std::array<Slot, 2> slots_;  // the two terms of a double Gaussian
    std::size_t next_ = 0;
};

// Each thread has its own memo, so no lock is needed, but a Jacobian gains from it only when it
// runs on the thread that evaluated its kernel.
GaussTermMemo& gauss_memo() {
    thread_local GaussTermMemo memo;
    return memo;
}

// out[i] = exp(−(x[i] − centre)²/(2·w²))
VELORIM_HOT_LOOP void exp_gauss(Samples x, double centre, double w, double* __restrict out) {
    // `w` must already be guarded by `width`: it is both part of the key and a divisor below.
    // Kernel and Jacobian have to pass the same guarded value for the second request to hit.
    if (gauss_memo().recall(x, centre, w, out)) return;
    const double k = -1.0 / (2.0 * w * w);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - centre;
        out[i] = d * d * k;
    }
    exp_in_place(out, x.size());
    // Stored before the caller multiplies by its amplitude, so the memo holds terms of unit height
    // that serve for any amplitude.
    gauss_memo().keep(x, centre, w, out);
}
}  // namespace

// With p = (2, 4, 1) and x = 4 the exponential is e⁻¹ ≈ 0.368 and the value 2·0.368 + 1 ≈ 1.736. A
// negative time is kept as it is and gives a growing curve.
VELORIM_HOT_LOOP void k_exp_decay(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    exp_affine(x, -1.0 / nonzero(p[1]), 0.0, out);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] + p[2];
}

// For a positive time the curve starts at p[2] when x = 0 and approaches p[0] + p[2]: with p = (2,
// 4, 1) it goes from 1 towards 3.
VELORIM_HOT_LOOP void k_exp_growth(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    exp_affine(x, -1.0 / nonzero(p[1]), 0.0, out);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * (1.0 - out[i]) + p[2];
}

VELORIM_HOT_LOOP void k_double_exp(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    // The first exponential occupies `out` until the final sum, so the second needs an array of
    // its own.
    std::vector<double>& second = scratch(x.size());
    exp_affine(x, -1.0 / nonzero(p[1]), 0.0, out);
    exp_affine(x, -1.0 / nonzero(p[3]), 0.0, second.data());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] + p[2] * second[i];
}

// exp(−(|x|/τ)^β) as exp(−exp(β·ln(|x|/τ))); |x| = 0 gives ln 0 = −∞ and so the value A.
VELORIM_HOT_LOOP void k_stretched_exp(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    const double tau = width(p[1]);
    // Outside 0.1 to 3 the curve stops responding to p[2], and the Jacobian uses the same limits.
    // The positive lower limit also matters at x = 0, where the logarithm is −∞: times a positive
    // β it stays −∞, while times 0 it would be not-a-number.
    const double beta = std::clamp(p[2], 0.1, 3.0);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = std::abs(x[i]) / tau;
    log_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] *= beta;
    exp_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = -out[i];
    exp_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] *= p[0];
}

// p[1] is the centre and p[2] the width, whose sign has no effect. `out` holds the unit Gaussian
// first and is scaled only after the memo has taken its copy.
VELORIM_HOT_LOOP void k_gaussian(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    exp_gauss(x, p[1], width(p[2]), out);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] *= p[0];
}

// The two terms fill both memo slots, so the Jacobian at the same parameters can take both
// exponentials from there.
VELORIM_HOT_LOOP void k_double_gaussian(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    std::vector<double>& second = scratch(x.size());
    exp_gauss(x, p[1], width(p[2]), out);
    exp_gauss(x, p[4], width(p[5]), second.data());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] + p[3] * second[i];
}
namespace {

// Zero, negative and not-a-number samples all fail the comparison and become 1e-15, which keeps
// both the logarithm and the division by x finite.
double positive(double v) { return v > 0 ? v : kGuard; }
}  // namespace

VELORIM_HOT_LOOP void k_lognormal(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    const double s = width(p[2]);
    const double k = -1.0 / (2.0 * s * s);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = positive(x[i]);
    log_in_place(out, x.size());
    // The array now holds ln x, and the loop turns it into the exponent −(ln x − p[1])²/(2s²). At
    // x = 1 with p[1] = 0 the exponent is 0 and the final value is exactly p[0].
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = out[i] - p[1];
        out[i] = d * d * k;
    }
    exp_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] / positive(x[i]);
}
namespace {

// Takes the squared width. The result is 1 at d = 0 and 1/2 where |d| equals the width; the
// guarded width keeps the denominator above zero even at the centre.
double lorentz(double d, double g2) { return g2 / (d * d + g2); }
}  // namespace

VELORIM_HOT_LOOP void k_lorentzian(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    const double g = width(p[2]);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * lorentz(x[i] - p[1], g * g);
}

// The parameters are two triples of amplitude, centre and width, and the terms add sample by
// sample.
VELORIM_HOT_LOOP void k_double_lorentzian(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    const double g1 = width(p[2]);
    const double g2 = width(p[5]);
    for (std::size_t i = 0; i < x.size(); ++i) {
        out[i] = p[0] * lorentz(x[i] - p[1], g1 * g1) + p[3] * lorentz(x[i] - p[4], g2 * g2);
    }
}

// The Gaussian and Lorentzian parts share the centre and amplitude but have separate widths, p[2]
// and p[3]. Both are 1 at the centre, so the value there is p[0] whatever the mixture.
VELORIM_HOT_LOOP void k_pseudo_voigt(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    const double s = width(p[2]);
    const double g = width(p[3]);
    // Clamping makes the mixture a weighted mean of the two shapes; past either limit the curve no
    // longer depends on p[4], which the Jacobian mirrors with a zero slope.
    const double eta = std::clamp(p[4], 0.0, 1.0);
    exp_gauss(x, p[1], s, out);
    for (std::size_t i = 0; i < x.size(); ++i) {
        out[i] = p[0] * (eta * lorentz(x[i] - p[1], g * g) + (1.0 - eta) * out[i]);
    }
}

// p[1] multiplies x directly, so it is an angular frequency: one period spans 2π/p[1] in x.
VELORIM_HOT_LOOP void k_sinusoidal(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[1] * x[i] + p[2];
    sin_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] + p[3];
}

VELORIM_HOT_LOOP void k_damped_osc(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    // The decay waits in the scratch array because `out` is needed for the phase and its cosine.
    std::vector<double>& envelope = scratch(x.size());
    exp_affine(x, -1.0 / nonzero(p[1]), 0.0, envelope.data());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[2] * x[i] + p[3];
    cos_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * envelope[i] * out[i] + p[4];
}

VELORIM_HOT_LOOP void k_power_law(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    // The tiny shift keeps the base of the power off zero at x = 0, where a negative exponent
    // would otherwise give infinity.
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = std::abs(x[i] + kGuard);
    pow_in_place(out, p[1], x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double sign = sign_of(x[i]);
        // The curve is odd about p[2]: with p = (1, 2, 0), x = 3 gives about 9 and x = −3 about
        // −9. At x = 0 the offset is selected outright, since a power that overflowed times a zero
        // sign would be not-a-number.
        out[i] = pick(sign == 0.0, p[2], p[0] * sign * out[i] + p[2]);
    }
}

VELORIM_HOT_LOOP void k_sigmoid(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    // The exponent −p[1]·(x − p[2]) is expanded into a scale and a shift to fit the shared helper.
    // At x = p[2] the exponential is 1 and the value p[0]/2; where it overflows to infinity the
    // quotient becomes 0, the correct limit.
    exp_affine(x, -p[1], p[1] * p[2], out);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] / (1.0 + out[i]);
}

// With p[0] and p[1] positive the curve climbs from p[3] − p[0] to p[3] + p[0], passing p[3] at x
// = p[2]; p[0] is therefore half the step height.
VELORIM_HOT_LOOP void k_tanh_func(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[1] * (x[i] - p[2]);
    tanh_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] + p[3];
}

VELORIM_HOT_LOOP void k_erf_func(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[1] * (x[i] - p[2]);
    erf_in_place(out, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] + p[3];
}

// The value is 0 where eps = −p[3] and, for p[3] other than 0, peaks where eps = 1/p[3]. With p[3]
// = 2 and eps = 0.5 it is 2.5²/1.25 = 5 times p[0], that is 1 + p[3]².
VELORIM_HOT_LOOP void k_fano(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    const double g = width(p[2]);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double eps = (x[i] - p[1]) / g;
        out[i] = p[0] * (p[3] + eps) * (p[3] + eps) / (1.0 + eps * eps);
    }
}
namespace {

// Negative and not-a-number samples both become 0; a negative base with a fractional exponent
// would give not-a-number.
double hill_base(double v) { return v >= 0 ? v : 0.0; }
}  // namespace

VELORIM_HOT_LOOP void k_hill(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    // The constant power is computed once outside the loop. At x equal to the guarded p[1] both
    // powers agree and the value is p[0]/2; with p[1] = 1, p[2] = 2 and x = 3 it is 9/10 of p[0].
    const double kn = std::pow(width(p[1]), p[2]);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = hill_base(x[i]);
    pow_in_place(out, p[2], x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * out[i] / (kn + out[i]);
}

VELORIM_HOT_LOOP void k_hyperbola(Samples x, const double* p, const ShenGeometry&, double* __restrict out) {
    // Without the guard, p[1] = 0 would make the sample at x = 0 a 0/0; with it that sample gives
    // 0.
    const double b = nonzero(p[1]);
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = p[0] * x[i] / (b + x[i]);
}

// 1 − θ/(1 + 2·tc/t) written as 1 − θ·t/(t + 2·tc): one division per sample.
VELORIM_HOT_LOOP void k_thermal_lens(Samples t, const double* p, const ShenGeometry&, double* __restrict out) {
    const double ip = p[0];
    const double theta = p[1];
    const double two_tc = 2.0 * p[2];
    const double* __restrict tv = t.data();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double ti = lens_time(tv[i]);
        // For t = 4, tc = 2 and θ = 0.1 the fraction is 4/(4 + 4) = 0.5, so u = 0.95 and the value
        // is 0.9025·ip. Near t = 0 the curve starts at ip, and for long times with positive tc it
        // tends to ip·(1 − θ)².
        const double u = 1.0 - theta * ti / (ti + two_tc);
        out[i] = ip * u * u;
    }
}

void k_thermal_lens_offset(Samples t, const double* p, const ShenGeometry& g, double* __restrict out) {
    // The lens kernel reads only p[0] to p[2], so the same parameter array serves both and the
    // offset is added afterwards.
    k_thermal_lens(t, p, g, out);
    const double c = p[3];
    for (std::size_t i = 0; i < t.size(); ++i) out[i] += c;
}
namespace {

VELORIM_HOT_LOOP void thermal_lens_jacobian(Samples t, const double* p, double* __restrict d_ip,
                                            double* __restrict d_theta, double* __restrict d_tc) {
    const double ip = p[0];
    const double theta = p[1];
    const double two_tc = 2.0 * p[2];
    const double* __restrict tv = t.data();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double ti = lens_time(tv[i]);
        // With r = 1/(t + 2·tc) and q = t·r, the slope of q in tc is −2·q·r; together with the
        // factor −2·ip·u·θ that gives the +4 in the tc column. For ip = 1, θ = 0.1, tc = 2 and t =
        // 4 the three columns are 0.9025, −0.95 and 0.02375.
        const double r = 1.0 / (ti + two_tc);
        const double q = ti * r;
        const double u = 1.0 - theta * q;
        d_ip[i] = u * u;
        d_theta[i] = -2.0 * ip * u * q;
        d_tc[i] = 4.0 * ip * u * theta * q * r;
    }
}

// ∂/∂σ of a guarded width max(|σ|, 10⁻¹⁵): the sign of σ, 0 where the guard holds.
double width_slope(double v) { return std::abs(v) > kGuard ? (v > 0 ? 1.0 : -1.0) : 0.0; }

// Columns of a Gaussian term A·g at (centre, σ): ∂/∂A, ∂/∂centre, ∂/∂σ.
VELORIM_HOT_LOOP void gaussian_columns(Samples x, double amplitude, double centre, double sigma,
                                       double* __restrict d_a, double* __restrict d_centre, double* __restrict d_sigma) {
    const double w = width(sigma);
    // The amplitude column is the unit Gaussian itself, usually recalled from the kernel's
    // evaluation. It stays unscaled because the other two columns are built from it.
    exp_gauss(x, centre, w, d_a);
    // The derivative in σ is A·g·d²/w³, times the sign of σ because the curve depends only on its
    // magnitude.
    const double slope = amplitude * width_slope(sigma) / (w * w * w);
    const double k = amplitude / (w * w);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - centre;
        d_centre[i] = k * d * d_a[i];
        d_sigma[i] = slope * d * d * d_a[i];
    }
}

// Columns of a Lorentzian term A·γ²/(d² + γ²): ∂/∂A, ∂/∂centre, ∂/∂γ.
VELORIM_HOT_LOOP void lorentzian_columns(Samples x, double amplitude, double centre, double gamma,
                                         double* __restrict d_a, double* __restrict d_centre, double* __restrict d_gamma) {
    const double w = width(gamma);
    const double w2 = w * w;
    const double slope = 2.0 * amplitude * w * width_slope(gamma);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - centre;
        // One reciprocal serves all three columns. With amplitude, width and d all equal to 1 it
        // is 0.5, and each column comes out as 0.5.
        const double inv = 1.0 / (d * d + w2);
        d_a[i] = w2 * inv;
        d_centre[i] = 2.0 * amplitude * w2 * d * inv * inv;
        d_gamma[i] = slope * d * d * inv * inv;
    }
}

// ∂/∂τ of a time guarded only at exactly zero. The columns in τ scale by 1/τ twice in turn, and
// are 0 where the exponential is: with τ near 0, 1/τ² or x/τ alone would overflow where
// x·exp(−x/τ)/τ² is 0.
double time_slope(double v) { return v == 0.0 ? 0.0 : 1.0; }

// Columns of A·exp(−x/τ) (∂/∂A, ∂/∂τ); `sign` −1 gives those of A·(1 − exp(−x/τ)).
VELORIM_HOT_LOOP void exp_columns(Samples x, double amplitude, double tau, double sign, double* __restrict d_a,
                                  double* __restrict d_tau) {
    const double t = nonzero(tau);
    exp_affine(x, -1.0 / t, 0.0, d_a);
    const double k = sign * amplitude * time_slope(tau);
    const double inv_t = 1.0 / t;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // For amplitude 2, time 4 and x = 4 this is 2·(0.368·1)/4 ≈ 0.184. The selection is needed
        // as well as the ordering, because an overflowed x/τ times a vanished exponential would be
        // not-a-number.
        d_tau[i] = pick(d_a[i] == 0.0, 0.0, k * (d_a[i] * (x[i] * inv_t)) * inv_t);
    }
    // The flip to 1 − exp(−x/τ) has to come last: the τ column above reads the plain exponential
    // from `d_a`.
    if (sign < 0) {
        for (std::size_t i = 0; i < x.size(); ++i) d_a[i] = 1.0 - d_a[i];
    }
}

VELORIM_HOT_LOOP void stretched_exp_jacobian(Samples x, const double* p, double* __restrict d_a,
                                             double* __restrict d_tau, double* __restrict d_beta) {
    const double tau = width(p[1]);
    const double beta = std::clamp(p[2], 0.1, 3.0);
    // Where the kernel clamps β the curve is flat in it, so this column is zero there, the two
    // limits included.
    const double beta_slope = p[2] > 0.1 && p[2] < 3.0 ? 1.0 : 0.0;
    // The three output columns double as work space: `d_beta` carries the logarithm, `d_tau` the
    // power u and `d_a` the final exponential, until the last loop turns the first two into
    // derivatives.
    for (std::size_t i = 0; i < x.size(); ++i) d_beta[i] = std::abs(x[i]) / tau;
    log_in_place(d_beta, x.size());  // ln(|x|/τ)
    for (std::size_t i = 0; i < x.size(); ++i) d_tau[i] = beta * d_beta[i];
    exp_in_place(d_tau, x.size());  // u = (|x|/τ)^β
    for (std::size_t i = 0; i < x.size(); ++i) d_a[i] = -d_tau[i];
    exp_in_place(d_a, x.size());  // exp(−u)
    const double tau_k = p[0] * beta * width_slope(p[1]) / tau;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = d_tau[i];
        const double au = p[0] * d_a[i] * u;
        // At x = 0 the logarithm is −∞ and u is 0, whose product is not-a-number; the true limit 0
        // is selected instead. At |x| = τ the logarithm is 0, so β has no effect there.
        d_beta[i] = pick(u == 0.0, 0.0, -au * d_beta[i] * beta_slope);
        d_tau[i] = tau_k * d_a[i] * u;
    }
}

VELORIM_HOT_LOOP void fano_jacobian(Samples x, const double* p, double* __restrict d_a, double* __restrict d_x0,
                                    double* __restrict d_gamma, double* __restrict d_q) {
    const double g = width(p[2]);
    const double slope = width_slope(p[2]);
    const double q = p[3];
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double eps = (x[i] - p[1]) / g;
        const double inv = 1.0 / (1.0 + eps * eps);
        const double qe = q + eps;
        // The derivative of (q + ε)²/(1 + ε²) in ε simplifies to 2(q + ε)(1 − qε)/(1 + ε²)². The
        // centre and width columns follow by the chain rule, with factors −1/g and −ε/g.
        const double d_eps = 2.0 * p[0] * qe * (1.0 - q * eps) * inv * inv;
        d_a[i] = qe * qe * inv;
        d_x0[i] = -d_eps / g;
        d_gamma[i] = -d_eps * eps / g * slope;
        d_q[i] = 2.0 * p[0] * qe * inv;
    }
}

// Lorentzian columns of amplitude A in d_a, d_x0, d_g, Gaussian ones of unit amplitude in d_eta,
// `gauss_centre` and d_s, mixed in place by η.
VELORIM_HOT_LOOP void mix_pseudo_voigt_columns(std::size_t count, double amplitude, double eta, double eta_slope,
                                               double* __restrict d_a, double* __restrict d_x0,
                                               double* __restrict d_s, double* __restrict d_g,
                                               double* __restrict d_eta, const double* __restrict gauss_centre) {
    const double eta_k = amplitude * eta_slope;
    for (std::size_t i = 0; i < count; ++i) {
        // Both pure shapes are copied out first, since `d_a` and `d_eta` are overwritten below
        // while the last line still needs their difference.
        const double lorentz_value = d_a[i];
        const double gauss_value = d_eta[i];
        d_a[i] = eta * lorentz_value + (1.0 - eta) * gauss_value;
        d_x0[i] = eta * d_x0[i] + (1.0 - eta) * gauss_centre[i];
        // Each width belongs to one shape only, so its column is just scaled by that shape's
        // share.
        d_s[i] *= 1.0 - eta;
        d_g[i] *= eta;
        d_eta[i] = eta_k * (lorentz_value - gauss_value);
    }
}

void pseudo_voigt_jacobian(Samples x, const double* p, double* d_a, double* d_x0, double* d_s, double* d_g,
                           double* d_eta) {
    const double eta = std::clamp(p[4], 0.0, 1.0);
    const double eta_slope = p[4] > 0.0 && p[4] < 1.0 ? 1.0 : 0.0;
    std::vector<double>& gauss_centre = scratch(x.size());
    // The Lorentzian call fills the amplitude, centre and γ columns; the Gaussian one must use
    // other storage, so its unit shape is parked in `d_eta` and its centre column in the scratch
    // array. Neither helper calls `scratch`, which would hand back this same buffer.
    lorentzian_columns(x, p[0], p[1], p[3], d_a, d_x0, d_g);
    gaussian_columns(x, p[0], p[1], p[2], d_eta, gauss_centre.data(), d_s);
    mix_pseudo_voigt_columns(x.size(), p[0], eta, eta_slope, d_a, d_x0, d_s, d_g, d_eta, gauss_centre.data());
}

VELORIM_HOT_LOOP void lognormal_jacobian(Samples x, const double* p, double* __restrict d_a, double* __restrict d_mu,
                                         double* __restrict d_sigma) {
    const double s = width(p[2]);
    const double k = -1.0 / (2.0 * s * s);
    const double mu_k = p[0] / (s * s);
    const double sigma_k = p[0] * width_slope(p[2]) / (s * s * s);
    for (std::size_t i = 0; i < x.size(); ++i) d_mu[i] = positive(x[i]);
    log_in_place(d_mu, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = d_mu[i] - p[1];
        // The difference ln x − μ is kept in its column because both derivatives in the last loop
        // need it after the exponential has been taken.
        d_mu[i] = d;
        d_a[i] = d * d * k;
    }
    exp_in_place(d_a, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = d_mu[i];
        // This is the curve for unit amplitude. Multiplied by A·d/s² it gives the μ column, and by
        // A·d²/s³ the σ column.
        const double shape = d_a[i] / positive(x[i]);
        d_a[i] = shape;
        d_mu[i] = mu_k * shape * d;
        d_sigma[i] = sigma_k * shape * d * d;
    }
}

// ∂/∂n is A·sign(x)·|x′|ⁿ·ln|x′|, taken as 0 where the power vanishes (x = 0, or x′ = 0 with n > 0).
VELORIM_HOT_LOOP void power_law_jacobian(Samples x, const double* p, double* __restrict d_a, double* __restrict d_n,
                                         double* __restrict d_c) {
    // Two copies of the shifted magnitude are made, one to be raised to the power and one for its
    // logarithm, as both calls work in place.
    for (std::size_t i = 0; i < x.size(); ++i) {
        d_a[i] = std::abs(x[i] + kGuard);
        d_n[i] = d_a[i];
    }
    pow_in_place(d_a, p[1], x.size());
    log_in_place(d_n, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double sign = sign_of(x[i]);
        // Selecting 0 at x = 0 avoids a zero sign times an infinite power. The next selection
        // tests this result, so a vanished power also discards the logarithm.
        const double power = pick(sign == 0.0, 0.0, sign * d_a[i]);
        d_a[i] = power;
        d_n[i] = pick(power == 0.0, 0.0, p[0] * power * d_n[i]);
        d_c[i] = 1.0;
    }
}

// With r = xⁿ/(Kⁿ + xⁿ) and q = Kⁿ/(Kⁿ + xⁿ): ∂/∂K = −A·r·q·n/K, ∂/∂n = A·r·q·(ln x − ln K), the
// latter 0 where x₊ = 0; the logarithm is then given 1 instead, off glibc's slow path for 0.
VELORIM_HOT_LOOP void hill_jacobian(Samples x, const double* p, double* __restrict d_a, double* __restrict d_k,
                                    double* __restrict d_n) {
    const double k = width(p[1]);
    const double n = p[2];
    const double kn = std::pow(k, n);
    const double log_k = std::log(k);
    const double k_slope = -n * width_slope(p[1]) / k;
    for (std::size_t i = 0; i < x.size(); ++i) {
        d_a[i] = hill_base(x[i]);
        d_n[i] = x[i] > 0 ? x[i] : 1.0;
    }
    pow_in_place(d_a, n, x.size());
    log_in_place(d_n, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double xn = d_a[i];
        const double den = kn + xn;
        // Dividing each factor by the denominator separately keeps both ratios between 0 and 1,
        // where squaring the denominator could overflow. For A = 1, K = 1, n = 2 and x = 3 they
        // are 0.9 and 0.1, so the product is 0.09, the K column −0.18 and the n column 0.09·ln 3 ≈
        // 0.099.
        const double arq = p[0] * (xn / den) * (kn / den);
        d_a[i] = xn / den;
        d_k[i] = k_slope * arq;
        d_n[i] = pick(x[i] > 0, arq * (d_n[i] - log_k), 0.0);
    }
}

VELORIM_HOT_LOOP void sinusoidal_jacobian(Samples x, const double* p, double* __restrict d_a,
                                          double* __restrict d_omega, double* __restrict d_phi,
                                          double* __restrict d_c) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        d_a[i] = p[1] * x[i] + p[2];
        d_phi[i] = d_a[i];
    }
    sin_in_place(d_a, x.size());
    cos_in_place(d_phi, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The phase column A·cos(ωx + φ) must be complete first, because the frequency column is
        // that value times x.
        d_phi[i] *= p[0];
        d_omega[i] = x[i] * d_phi[i];
        d_c[i] = 1.0;
    }
}

// The envelope waits in the offset's column, filled with ones last.
VELORIM_HOT_LOOP void damped_osc_jacobian(Samples x, const double* p, double* __restrict d_a,
                                          double* __restrict d_tau, double* __restrict d_omega,
                                          double* __restrict d_phi, double* __restrict d_c) {
    const double tau = nonzero(p[1]);
    exp_affine(x, -1.0 / tau, 0.0, d_c);
    for (std::size_t i = 0; i < x.size(); ++i) {
        d_omega[i] = p[2] * x[i] + p[3];
        d_phi[i] = d_omega[i];
    }
    cos_in_place(d_omega, x.size());
    sin_in_place(d_phi, x.size());
    const double tau_k = p[0] * time_slope(p[1]);
    const double inv_tau = 1.0 / tau;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Envelope, cosine and sine are read into locals before any column is overwritten, since
        // their storage becomes the derivatives in this same pass.
        const double envelope = d_c[i];
        const double cosine = d_omega[i];
        const double a_sine = p[0] * envelope * d_phi[i];
        d_a[i] = envelope * cosine;
        // Same ordering and zero selection as in `exp_columns`, with the cosine as an extra
        // factor.
        d_tau[i] = pick(envelope == 0.0, 0.0, tau_k * cosine * (envelope * (x[i] * inv_tau)) * inv_tau);
        d_omega[i] = -a_sine * x[i];
        d_phi[i] = -a_sine;
        d_c[i] = 1.0;
    }
}

// Constants of the full Shen form: I0·[1 − (θ/2)·atan(a/(b·tc/(2t) + c))]².
struct ShenConstants {
    // For the default geometry, where m, M and V are all 1, these are a = 2, b = 3² + 1 = 10 and c
    // = 4.
    double a, b, c;
    explicit ShenConstants(const ShenGeometry& g)
        : a(2.0 * g.m * g.V), b((1.0 + 2.0 * g.M) * (1.0 + 2.0 * g.M) + g.V * g.V), c(1.0 + 2.0 * g.m + g.V * g.V) {}
};
}  // namespace

VELORIM_HOT_LOOP void k_shen_full(Samples t, const double* p, const ShenGeometry& g, double* __restrict out) {
    const ShenConstants k(g);
    // As t nears 0 the denominator grows for a nonzero tc, the angle goes to 0 and the signal
    // starts at p[0]. For long times the angle tends to atan(a/c), which is atan(0.5) ≈ 0.464 for
    // the default geometry.
    for (std::size_t i = 0; i < t.size(); ++i) out[i] = k.a / (k.b * p[2] / (2.0 * lens_time(t[i])) + k.c);
    atan_in_place(out, t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double w = 1.0 - 0.5 * p[1] * out[i];
        out[i] = p[0] * w * w;
    }
}

namespace {

// Eigen stores this matrix by columns, so the pointer addresses a contiguous run of values. The
// matrix must already have one row per sample, since the helpers write that many through it
// without a check.
double* column(Eigen::Ref<Eigen::MatrixXd> jac, Eigen::Index j) { return jac.col(j).data(); }

}  // namespace

void j_exp_decay(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    exp_columns(x, p[0], p[1], 1.0, column(jac, 0), column(jac, 1));
    jac.col(2).setOnes();
}

// The −1 flips the sign of the τ column and turns the amplitude column into 1 − exp(−x/τ).
void j_exp_growth(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    exp_columns(x, p[0], p[1], -1.0, column(jac, 0), column(jac, 1));
    jac.col(2).setOnes();
}

// No constant column here: the four parameters are two pairs of amplitude and time, and each pair
// fills its own two columns.
void j_double_exp(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    exp_columns(x, p[0], p[1], 1.0, column(jac, 0), column(jac, 1));
    exp_columns(x, p[2], p[3], 1.0, column(jac, 2), column(jac, 3));
}

void j_stretched_exp(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    stretched_exp_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2));
}

void j_gaussian(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    gaussian_columns(x, p[0], p[1], p[2], column(jac, 0), column(jac, 1), column(jac, 2));
}

// Because the terms are summed, each depends only on its own three parameters and can be
// differentiated independently.
void j_double_gaussian(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    gaussian_columns(x, p[0], p[1], p[2], column(jac, 0), column(jac, 1), column(jac, 2));
    gaussian_columns(x, p[3], p[4], p[5], column(jac, 3), column(jac, 4), column(jac, 5));
}

void j_lognormal(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    lognormal_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2));
}

void j_lorentzian(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    lorentzian_columns(x, p[0], p[1], p[2], column(jac, 0), column(jac, 1), column(jac, 2));
}

void j_double_lorentzian(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    lorentzian_columns(x, p[0], p[1], p[2], column(jac, 0), column(jac, 1), column(jac, 2));
    lorentzian_columns(x, p[3], p[4], p[5], column(jac, 3), column(jac, 4), column(jac, 5));
}

// Columns follow the parameter order, so the Gaussian width is column 2 and the Lorentzian width
// column 3.
void j_pseudo_voigt(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    pseudo_voigt_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2), column(jac, 3), column(jac, 4));
}

void j_sinusoidal(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    sinusoidal_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2), column(jac, 3));
}

void j_damped_osc(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    damped_osc_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2), column(jac, 3), column(jac, 4));
}

void j_power_law(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    power_law_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2));
}

void j_fano(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    fano_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2), column(jac, 3));
}

void j_hill(Samples x, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    hill_jacobian(x, p, column(jac, 0), column(jac, 1), column(jac, 2));
}

void j_thermal_lens(Samples t, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    thermal_lens_jacobian(t, p, column(jac, 0), column(jac, 1), column(jac, 2));
}

void j_thermal_lens_offset(Samples t, const double* p, const ShenGeometry&, Eigen::Ref<Eigen::MatrixXd> jac) {
    thermal_lens_jacobian(t, p, column(jac, 0), column(jac, 1), column(jac, 2));
    // The offset enters additively, so it leaves the three lens columns unchanged and its own
    // derivative is 1 for each sample.
    jac.col(3).setOnes();
}

void j_shen_full(Samples t, const double* p, const ShenGeometry& g, Eigen::Ref<Eigen::MatrixXd> jac) {
    const ShenConstants k(g);
    for (Eigen::Index i = 0; i < static_cast<Eigen::Index>(t.size()); ++i) {
        const double half_over_t = 0.5 / lens_time(t[static_cast<std::size_t>(i)]);
        const double den = k.b * p[2] * half_over_t + k.c;
        const double z = k.a / den;
        const double angle = std::atan(z);
        const double w = 1.0 - 0.5 * p[1] * angle;
        // The chain rule through the arctangent: z changes with tc by −z/den·b/(2t), and the angle
        // by that over 1 + z².
        const double dangle_dtc = -z / den * k.b * half_over_t / (1.0 + z * z);
        jac(i, 0) = w * w;
        // The factor 2 from squaring w cancels the 1/2 in front of θ, which is why neither number
        // appears in the last two columns.
        jac(i, 1) = -p[0] * w * angle;
        jac(i, 2) = -p[0] * w * p[1] * dangle_dtc;
    }
}

}  // namespace velorim::experimental::kernels
