#include "engine/Compressor_ALG.h"
#include "engine/FastMath.h"
#include "shared/ZanConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
/** The static curve written out plainly in double precision: threshold T and knee on the level scale
    y = 1 + dB/96, ratio R (10000 and anything beyond 999 in size is infinite, negative ratios fall). */
double referenceStaticGain (double x, double thresholdDb, double ratio, double kneeKnob)
{
    const double t = 1.0 + thresholdDb / 96.0;
    const bool infinite = std::abs (ratio) > 999.0;
    const double inverse = infinite ? 0.0 : 1.0 / ratio;
    const double factor = infinite ? 1.0 : (ratio - 1.0) / ratio;
    const double kneeScale = ratio > 0.0 ? 1.0 : 0.01 + 0.4940388 * std::log10 (std::abs (ratio) + 0.9);
    const double w = kneeKnob * kneeScale;

    auto amplitude = [] (double z) { return std::pow (10.0, 4.8 * z - 4.8); };
    const double y = x < (double)_LOWEST_DBA ? 0.0 : 1.0 + std::log10 (x) / 4.8;

    double low = t, high = t;
    if (w >= 0.001)
    {
        low = t - factor * w / 4.0;
        high = t + factor * w / 4.0;
    }

    if (amplitude (low) < x && x < amplitude (high))
    {
        const double p = t + (2.0 - factor) * w / 4.0;
        const double q = t + (1.0 - factor) * w / 4.0;
        return amplitude (q - (y - p) * (y - p) / w) / x;
    }
    if (x < amplitude (high))
        return 1.0;
    return amplitude (y * inverse + factor * t) / x;
}

/** Prepares the gain computer as the processor does: the listeners publish ratio and knee, the audio thread
    takes them and moves the threshold. */
void prepare (Compressor_ALG& c, float thresholdDb, float ratio, float kneeKnob)
{
    c.publishRatio (ratio);
    c.publishKnee (kneeKnob);
    c.refreshCurve();
    c.setThreshold (1.0f + thresholdDb * 0.010416667f);
}

double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

constexpr double curveToleranceDb = 0.001;

/** The gains of the levels, one call of a per-level evaluation each. */
template <float (GainCurve::*gainOf) (float) const noexcept>
std::vector<float> levelByLevel (const GainCurve& curve, const GainCurve&, const std::vector<float>& levels,
                                 VectorUnit::Unit)
{
    std::vector<float> gains;
    for (float x : levels)
        gains.push_back ((curve.*gainOf) (x));
    return gains;
}
} // namespace

TEST (DspGainComputer, StaticGainFollowsTheCurveOverAGridOfLevelsThresholdsRatiosAndKnees)
{
    const float thresholds[] = { -60.0f, -24.0f, -6.0f, 0.0f };
    const float ratios[] = { 1.0f, 1.5f, 4.0f, 10.0f, 10000.0f, -0.1f, -1.0f, -10.0f, -50.0f };
    const float knees[] = { 0.0f, 0.3f, 1.0f, 1.92f };

    std::vector<float> levels;
    for (double levelDb = -130.0; levelDb <= 24.0; levelDb += 0.37)
        levels.push_back ((float)std::pow (10.0, levelDb / 20.0));
    const int count = (int)levels.size();

    // Every evaluation of the curve: level by level, on a serial chain, as blocks on each vector unit, and
    // moved to the threshold from a curve prepared at another one, as a threshold ramp does.
    struct Path
    {
        const char* what;
        std::vector<float> (*evaluate) (const GainCurve& curve, const GainCurve& elsewhere, const std::vector<float>& x,
                                        VectorUnit::Unit unit);
        bool perUnit;
    };
    const Path paths[] = {
        { "gain", levelByLevel<&GainCurve::gain>, false },
        { "gainOnChain", levelByLevel<&GainCurve::gainOnChain>, false },
        { "gains",
          [] (const GainCurve& c, const GainCurve&, const std::vector<float>& x, VectorUnit::Unit unit)
          {
              std::vector<float> g (x.size());
              c.gains (x.data(), g.data(), (int)x.size(), unit);
              return g;
          },
          true },
        { "gainAtThreshold",
          [] (const GainCurve& c, const GainCurve& elsewhere, const std::vector<float>& x, VectorUnit::Unit)
          {
              std::vector<float> g;
              for (float v : x)
                  g.push_back (elsewhere.gainAtThreshold (v, c.threshold));
              return g;
          },
          false },
        { "gainsAtThresholds",
          [] (const GainCurve& c, const GainCurve& elsewhere, const std::vector<float>& x, VectorUnit::Unit unit)
          {
              std::vector<float> g (x.size()), t (x.size(), c.threshold);
              elsewhere.gainsAtThresholds (x.data(), t.data(), g.data(), (int)x.size(), unit);
              return g;
          },
          true },
    };

    for (float thresholdDb : thresholds)
        for (float ratio : ratios)
            for (float knee : knees)
            {
                Compressor_ALG c;
                prepare (c, thresholdDb, ratio, knee);
                const auto elsewhere = GainCurve::prepared (1.0f - (thresholdDb + 30.0f) / 96.0f, ratio, knee);

                for (const auto& path : paths)
                    for (auto unit : { VectorUnit::Unit::portable, VectorUnit::Unit::avx2, VectorUnit::Unit::avx512 })
                    {
                        if (!VectorUnit::isAvailable (unit) || (!path.perUnit && unit != VectorUnit::Unit::portable))
                            continue;

                        const auto actual = path.evaluate (c.curve, elsewhere, levels, unit);
                        for (int i = 0; i < count; ++i)
                        {
                            const double expected = referenceStaticGain (levels[(size_t)i], thresholdDb, ratio, knee);
                            // Gains below 1e-30 are outside any audible range and below the float grid's comfort.
                            if (expected < 1.0e-30)
                                continue;
                            ASSERT_NEAR (decibels (actual[(size_t)i]), decibels (expected), curveToleranceDb)
                                << path.what << " on unit " << (int)unit << ": level "
                                << 20.0 * std::log10 (levels[(size_t)i]) << " dB, threshold " << thresholdDb
                                << " dB, ratio " << ratio << ", knee " << knee;
                        }
                    }
            }
}

TEST (DspGainComputer, CurveEdgeCases)
{
    struct Case
    {
        const char* what;
        float thresholdDb, ratio, knee, levelDb;
        double expectedGainDb;
    };
    const Case cases[] = {
        { "1:1 leaves every level alone", -24.0f, 1.0f, 1.92f, 0.0f, 0.0 },
        { "infinite ratio brings 12 dB over down to the threshold", -24.0f, 10000.0f, 0.0f, -12.0f, -12.0 },
        { "4:1 at -24 dB turns -12 dBFS into -21 dB", -24.0f, 4.0f, 0.0f, -12.0f, -9.0 },
        { "-1:1 puts 6 dB over at 6 dB under", -24.0f, -1.0f, 0.0f, -18.0f, -12.0 },
        { "hard knee: just below the threshold is untouched", -24.0f, 4.0f, 0.0f, -24.01f, 0.0 },
    };
    for (const auto& k : cases)
    {
        Compressor_ALG c;
        prepare (c, k.thresholdDb, k.ratio, k.knee);
        const auto x = (float)std::pow (10.0, k.levelDb / 20.0);
        EXPECT_NEAR (decibels (c.pCompressor (x)), k.expectedGainDb, curveToleranceDb) << k.what;
    }
}

TEST (DspGainComputer, LevelsBelowTheScaleInsideAWideKneeUseTheClampedScale)
{
    // Threshold -60 dB, infinite ratio and the widest knee put the knee's start near -106 dBFS.
    Compressor_ALG c;
    prepare (c, -60.0f, 10000.0f, 1.92f);
    ASSERT_LT (c.curve.kneeLowLin, _LOWEST_DBA);

    for (double levelDb : { -105.0, -100.0, -97.0 })
    {
        const auto x = (float)std::pow (10.0, levelDb / 20.0);
        const double expected = referenceStaticGain (x, -60.0, 10000.0, 1.92);
        EXPECT_NEAR (decibels (c.pCompressor (x)), decibels (expected), curveToleranceDb) << levelDb;
    }
}

TEST (DspGainComputer, KneeScaleAndRatioFactorsFromTheRatio)
{
    struct Case
    {
        float ratio;
        float invRatio, ratioFactor, kneeScale;
    };
    const Case cases[] = {
        { 4.0f, 0.25f, 0.75f, 1.0f },    { 1.0f, 1.0f, 0.0f, 1.0f },
        { 10000.0f, 0.0f, 1.0f, 1.0f },  { -1.0f, -1.0f, 2.0f, (float)(0.01 + 0.4940388 * std::log10 (1.9)) },
        { -0.1f, -10.0f, 11.0f, 0.01f }, { -100.0f, -0.01f, 1.01f, (float)(0.01 + 0.4940388 * std::log10 (100.9)) },
    };
    for (const auto& k : cases)
    {
        const auto c = GainCurve::prepared (1.0f, k.ratio, 1.5f);
        EXPECT_NEAR (c.invRatio, k.invRatio, 1e-6f) << k.ratio;
        EXPECT_NEAR (c.ratioFactor, k.ratioFactor, 1e-5f) << k.ratio;
        EXPECT_NEAR (c.kneeScale, k.kneeScale, 1e-6f) << k.ratio;
        EXPECT_NEAR (c.kneeWidth, 1.5f * k.kneeScale, 1e-6f) << k.ratio;
    }

    // An infinite ratio is put back to 1 by the preparation; the line stays flat from the first call.
    const auto infinite = GainCurve::prepared (1.0f, std::numeric_limits<float>::infinity(), 0.0f);
    EXPECT_EQ (infinite.ratio, 1.0f);
    EXPECT_EQ (infinite.slope, 0.0f);
}

TEST (DspGainComputer, PublishedRatioAndKneeReachTheCurveWhenTheAudioThreadTakesThem)
{
    Compressor_ALG c;
    prepare (c, -20.0f, 1.0f, 0.0f);
    EXPECT_FALSE (c.curveChanged.load());

    c.publishRatio (4.0f);
    c.publishKnee (0.5f);
    EXPECT_TRUE (c.curveChanged.load());

    // Until the audio thread takes them, the per-sample path keeps the curve it has.
    const float loud = 0.5f;
    EXPECT_EQ (c.calcAttenuatorGR (loud, 0), 1.0f);
    c.refreshCurve();
    EXPECT_FALSE (c.curveChanged.load());
    c.follower.gainState[0] = 1.0f;
    EXPECT_NEAR (c.calcAttenuatorGR (loud, 0), referenceStaticGain (loud, -20.0, 4.0, 0.5), 1e-5);

    // The curve the audio thread holds is the one any other thread prepares from the same settings.
    const auto same = GainCurve::prepared (c.curveThreshold.load(), 4.0f, 0.5f);
    EXPECT_EQ (std::memcmp (&same, &c.curve, sizeof (GainCurve)), 0);
}

TEST (DspGainComputer, CoefficientsAndHoldLengths)
{
    struct CoefficientCase
    {
        float numerator, timeMs, sampleRate;
        double expected;
    };
    const CoefficientCase coefficients[] = {
        { -0.7f, 10.0f, 48000.0f, std::exp (-0.7 / 480.0) },
        { -1.0f, 250.0f, 44100.0f, std::exp (-1.0 / 11025.0) },
        { -0.4f, 0.001f, 96000.0f, std::exp (-0.4 / 0.096) },
        { -0.7f, 0.000999f, 48000.0f, 0.0 },
        { -0.7f, 0.0f, 48000.0f, 0.0 },
    };
    for (const auto& k : coefficients)
        EXPECT_NEAR (Follower_ALG::coefficient (k.numerator, k.timeMs, k.sampleRate), k.expected, 1e-6)
            << k.timeMs << " ms at " << k.sampleRate;
    EXPECT_NEAR (Follower_ALG::coefficient (-0.7f, 10.0f, 48000.0f), 0.998543f, 1e-6f);

    struct HoldCase
    {
        float holdMs, sampleRate;
        int expected;
    };
    const HoldCase holds[] = {
        { 0.9f, 48000.0f, 0 },                                                        // whole milliseconds only
        { 1.5f, 48000.0f, 48 },    { 10.0f, 44100.0f, 441 }, { 5.0f, 44100.0f, 221 }, // 220.5 rounds away from zero
        { 50.0f, 96000.0f, 4800 }, { 0.0f, 48000.0f, 0 },
    };
    for (const auto& k : holds)
        EXPECT_EQ (Follower_ALG::holdLength (k.holdMs, k.sampleRate), k.expected) << k.holdMs << " ms";
}

TEST (DspGainComputer, BallisticsAttackHoldAndRelease)
{
    const float attack = 0.9f, release = 0.99f;
    const int holdLength = 441;
    float s = 1.0f;
    int hold = 0;

    // Attack: one step towards the lower gain, and the hold restarts.
    EXPECT_FLOAT_EQ (Follower_ALG::advance (0.5f, s, hold, attack, release, holdLength), (1.0f - 0.5f) * 0.9f + 0.5f);
    EXPECT_EQ (hold, holdLength);

    // A burst that ends holds the gain for 441 samples before the release moves it.
    const float held = s;
    for (int i = 0; i < holdLength; ++i)
        ASSERT_EQ (Follower_ALG::advance (1.0f, s, hold, attack, release, holdLength), held) << i;
    EXPECT_FLOAT_EQ (Follower_ALG::advance (1.0f, s, hold, attack, release, holdLength), (held - 1.0f) * 0.99f + 1.0f);

    // The release never moves a gain that has reached 1.
    float unity = 1.0f;
    int none = 0;
    EXPECT_EQ (Follower_ALG::advance (1.5f, unity, none, attack, release, holdLength), 1.0f);

    // An attack time below 0.001 ms (coefficient 0) follows the static gain within the same sample.
    float instant = 1.0f;
    EXPECT_EQ (Follower_ALG::advance (0.25f, instant, none, 0.0f, release, 0), 0.25f);
}

TEST (DspGainComputer, BallisticsClampNonFiniteAndOutOfRangeStates)
{
    struct Case
    {
        const char* what;
        float staticGain, state, expected;
        bool restartsHold;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "a NaN gain gives unity and restarts the hold", nan, 0.5f, 1.0f, true },
        { "an infinite gain gives unity", inf, 0.5f, 1.0f, false },
        { "a state above 1000 gives unity", 5000.0f, 2000.0f, 1.0f, false },
        { "a negative state gives 0", -5.0f, 0.5f, 0.0f, true },
    };
    for (const auto& k : cases)
    {
        float s = k.state;
        int hold = 0;
        EXPECT_EQ (Follower_ALG::advance (k.staticGain, s, hold, 0.5f, 0.5f, 7), k.expected) << k.what;
        EXPECT_EQ (hold, k.restartsHold ? 7 : 0) << k.what;
    }
}

TEST (DspGainComputer, FastLogarithmAndPowerStayWithinAFewPartsInTenMillion)
{
    struct Logarithm
    {
        const char* what;
        float (*log2) (float);
    };
    for (const auto& k : { Logarithm{ "log2", FastMath::log2 }, Logarithm{ "log2ByTable", FastMath::log2ByTable } })
        for (double e = -126.0; e < 128.0; e += 0.013)
        {
            const auto x = (float)std::exp2 (e);
            ASSERT_NEAR (k.log2 (x), std::log2 ((double)x), 2e-6 * std::max (1.0, std::abs (e))) << k.what << " " << x;
        }

    struct Power
    {
        const char* what;
        float (*exp2) (float);
    };
    for (const auto& k : { Power{ "exp2", FastMath::exp2 }, Power{ "exp2ByTable", FastMath::exp2ByTable } })
        for (double a = -126.0; a < 127.0; a += 0.011)
        {
            const auto f = (float)a;
            ASSERT_NEAR (k.exp2 (f) / std::exp2 ((double)f), 1.0, 3e-7) << k.what << " " << a;
        }
}

TEST (DspGainComputer, BlockEvaluationMatchesLevelByLevel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float thresholdDb, ratio, knee;
    };
    // The last case's steep falling line takes the gain's exponent out of the power's range for the loudest
    // levels, which must take the guarded way although every level is ordinary.
    for (const auto& k : { Case{ -24.0f, 4.0f, 1.0f }, Case{ -60.0f, 10000.0f, 1.92f }, Case{ -12.0f, -1.0f, 0.5f },
                           Case{ -60.0f, -0.1f, 0.3f } })
    {
        Compressor_ALG c;
        prepare (c, k.thresholdDb, k.ratio, k.knee);

        // The levels a signal has, and then the same with levels at the ends of the float range among them,
        // which take the block's guarded way.
        std::vector<float> ordinary;
        for (double dB = -140.0; dB < 30.0; dB += 0.29)
            ordinary.push_back ((float)std::pow (10.0, dB / 20.0));
        std::vector<float> withSpecials = ordinary;
        for (float special : { 0.0f, nan, inf, 1.0e-40f, 3.0e38f, -1.0f })
            withSpecials.insert (withSpecials.begin() + (std::ptrdiff_t)withSpecials.size() / 2, special);

        for (const auto& levels : { ordinary, withSpecials })
        {

            // A block of thresholds running down, as a ramp's do.
            std::vector<float> thresholds;
            for (size_t i = 0; i < levels.size(); ++i)
                thresholds.push_back (c.curve.threshold - 0.3f * (float)i / (float)levels.size());

            for (auto unit : { VectorUnit::Unit::portable, VectorUnit::Unit::avx2, VectorUnit::Unit::avx512 })
            {
                if (!VectorUnit::isAvailable (unit))
                    continue;

                std::vector<float> block (levels.size()), moved (levels.size());
                c.curve.gains (levels.data(), block.data(), (int)levels.size(), unit);
                c.curve.gainsAtThresholds (levels.data(), thresholds.data(), moved.data(), (int)levels.size(), unit);

                auto expectSame = [&] (float actual, float single, const char* what, size_t i)
                {
                    if (std::isnan (single))
                    {
                        EXPECT_TRUE (std::isnan (actual)) << what << " on unit " << (int)unit << ": " << levels[i];
                    }
                    else
                    {
                        EXPECT_EQ (actual, single) << what << " on unit " << (int)unit << ": " << levels[i];
                    }
                };
                for (size_t i = 0; i < levels.size(); ++i)
                {
                    expectSame (block[i], c.curve.gain (levels[i]), "gains", i);
                    expectSame (moved[i], c.curve.gainAtThreshold (levels[i], thresholds[i]), "gainsAtThresholds", i);
                }
            }

            // Two blocks in one call, as for the two channels of a stereo track: each keeps its own levels,
            // whether the other is loud too or silent.
            const std::vector<float> reversed (levels.rbegin(), levels.rend()), silence (levels.size(), 0.0f);
            auto same = [] (float actual, float single)
            { return std::isnan (single) ? std::isnan (actual) : actual == single; };
            for (const auto* partner : { &reversed, &silence })
            {
                std::vector<float> first (levels.size()), second (levels.size());
                c.curve.gains (levels.data(), first.data(), partner->data(), second.data(), (int)levels.size());
                for (size_t i = 0; i < levels.size(); ++i)
                {
                    EXPECT_TRUE (same (first[i], c.curve.gain (levels[i]))) << "first block: " << levels[i];
                    EXPECT_TRUE (same (second[i], c.curve.gain ((*partner)[i]))) << "second block: " << (*partner)[i];
                }
            }
        }
    }

    // Special levels: silence is untouched, NaN stays NaN (the ballistics make it unity), an infinite
    // level on a rising line has no defined gain, on a falling line none is left.
    Compressor_ALG rising, falling;
    prepare (rising, -24.0f, 4.0f, 0.0f);
    prepare (falling, -24.0f, -1.0f, 0.0f);
    EXPECT_EQ (rising.pCompressor (0.0f), 1.0f);
    EXPECT_TRUE (std::isnan (rising.pCompressor (nan)));
    EXPECT_TRUE (std::isnan (rising.pCompressor (inf)));
    EXPECT_EQ (falling.pCompressor (inf), 0.0f);
    for (const auto* curve : { &rising.curve, &falling.curve })
    {
        EXPECT_EQ (curve->gainOnChain (0.0f), 1.0f);
        EXPECT_EQ (curve->gainAtThreshold (0.0f, curve->threshold - 0.1f), 1.0f);
        EXPECT_TRUE (std::isnan (curve->gainOnChain (nan)));
        EXPECT_TRUE (std::isnan (curve->gainAtThreshold (nan, curve->threshold - 0.1f)));
    }
    EXPECT_TRUE (std::isnan (rising.curve.gainAtThreshold (inf, 0.5f)));
    EXPECT_EQ (falling.curve.gainOnChain (inf), 0.0f);
    EXPECT_EQ (falling.curve.gainAtThreshold (inf, 0.5f), 0.0f);
}
