// Synthesises the game's sound files: soundgen <recipe> <output file>.
// The file's format follows its extension (".ogg" Ogg Vorbis, ".wav" PCM).

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Turns a recipe name into mono audio and writes it through libsndfile. The main function passes
// the name to make, which picks one branch, fills a sample buffer from the small synthesis helpers
// and clamps it; main then chooses the container and encoding from the path and writes the buffer
// in one call. Some helpers return a fresh buffer, while addNote and mixAt add into an existing
// one, which is how sounds get layered. Noise comes from fixed seeds, so a recipe gives the same
// samples on each run. All timing derives from this one rate, in samples per second.
const int kRate = 22050;
const double kPi = 3.14159265358979323846;

// One channel of samples at kRate, so index i is heard at i / kRate seconds. Full scale is -1 to
// 1, but the helpers may go past it while mixing; make brings the result back into range at the
// end.
typedef std::vector<float> Samples;

/// One note: start and length in seconds, frequency in Hz, loudness 0..1.
struct Note
{
    double start;
    double length;
    double frequency;
    double loudness;
};

/// A soft sine tone with a short attack and an exponential decay.
void addNote(Samples& out, const Note& note, double decay)
{
    // Seconds become a sample index by truncation, so start and length must not be negative:
    // converting a negative double to an unsigned type is undefined.
    const std::size_t first = static_cast<std::size_t>(note.start * kRate);
    const std::size_t count = static_cast<std::size_t>(note.length * kRate);
    // The buffer only ever grows, and the new part is silent. A note that lies inside the existing
    // sound therefore leaves its length alone and is simply added on top.
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // The gain climbs from 0 to 1 over the first 10 ms, about 220 samples. Starting at full
        // level would be heard as a click.
        const double attack = std::min(1.0, t / 0.01);
        // Counts down over the last 20 ms. The exponential decay never reaches zero by itself, so
        // without this factor the note would end in a step.
        const double release = std::min(1.0, (note.length - t) / 0.02);
        const double envelope = attack * release * std::exp(-decay * t);
        // The second sine is one octave up at 0.3 strength. Together they peak below 1.3, and the
        // factor 0.7 on the next line keeps a single note at loudness 1 under 0.91.
        const double wave = std::sin(2.0 * kPi * note.frequency * t) + 0.3 * std::sin(4.0 * kPi * note.frequency * t);
        out[first + i] += static_cast<float>(note.loudness * envelope * wave * 0.7);
    }
}

/// A rising or falling sweep.
Samples sweep(double seconds, double from, double to, double loudness)
{
    Samples out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double f = from + (to - from) * t / seconds;
        // The phase is summed step by step because the frequency changes. Using sin(2 * pi * f *
        // t) with a moving f would glide twice as far: a sweep from 500 to 700 Hz would end near
        // 900 Hz.
        phase += 2.0 * kPi * f / kRate;
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (seconds - t) / 0.03);
        out[i] = static_cast<float>(loudness * envelope * std::sin(phase));
    }
    return out;
}

/// Low-passed noise from a fixed seed; loops without a click when fade is false.
Samples noise(double seconds, double smoothing, double loudness, unsigned seed, bool fade)
{
    Samples out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    std::uint32_t state = seed;
    double level = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // A linear congruential generator that relies on unsigned 32-bit wrap-around. The lowest
        // bits of such a generator repeat quickly, so the next line drops eight of them and maps
        // the remaining 24 bits to -1 up to just under 1.
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        // A one-pole low-pass filter: the level moves a fraction of the way to each new random
        // value. Near 1 the noise stays bright, near 0 it turns dull and also quieter, which the
        // factor 3.0 below partly makes up for.
        level += (white - level) * smoothing;
        double envelope = 1.0;
        if (fade)
        {
            const double t = static_cast<double>(i) / kRate;
            envelope = std::min(1.0, t / 0.05) * std::min(1.0, (seconds - t) / 0.2);
        }
        out[i] = static_cast<float>(loudness * envelope * level * 3.0);
    }
    return out;
}

/// A little tune of the given notes (semitones above A3), each beat seconds long.
Samples tune(const std::vector<int>& semitones, double beat, double loudness)
{
    Samples out;
    for (std::size_t i = 0; i < semitones.size(); ++i)
    {
        // The test comes after the position is fixed by i, so a rest such as -100 still takes up
        // its beat. Real notes may be negative, as the -5 in "yearend", which lies below A3.
        if (semitones[i] < -50)
            continue; // a rest
        // Twelve semitones double the frequency: 0 gives 220 Hz, 12 gives 440 Hz and -12 would
        // give 110 Hz.
        const double frequency = 220.0 * std::pow(2.0, semitones[i] / 12.0);
        // Each note rings for 1.8 beats, so it overlaps the next by 0.8 of a beat and the tune
        // sounds joined. The line after adds a quieter copy one octave lower as a bass.
        addNote(out, {beat * static_cast<double>(i), beat * 1.8, frequency, loudness}, 2.5);
        addNote(out, {beat * static_cast<double>(i), beat * 1.8, frequency / 2.0, loudness * 0.4}, 2.0);
    }
    return out;
}

/// A voice-like babble: a few vowel blips around a pitch.
Samples babble(double pitch, unsigned variant)
{
    Samples out;
    // Gives three to five syllables. Variant 1, for example, gives four.
    const int syllables = 3 + static_cast<int>(variant % 3);
    for (int i = 0; i < syllables; ++i)
    {
        // The sine keeps each syllable within 12 percent of the pitch, and the variant shifts the
        // pattern. For pitch 140 and variant 1 the first syllable is at about 154 Hz.
        const double frequency = pitch * (1.0 + 0.12 * std::sin(1.7 * i + variant));
        // Syllables start 0.13 s apart but last 0.11 s, which leaves a gap of 0.02 s between them.
        addNote(out, {0.13 * i, 0.11, frequency, 0.5}, 8.0);
    }
    return out;
}

/// Adds the samples into out from the given second on, growing out as needed.
void mixAt(Samples& out, const Samples& samples, double start)
{
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    if (out.size() < first + samples.size())
        out.resize(first + samples.size(), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[first + i] += samples[i];
}

/** A struck thing: a tone at the frequency and a burst of noise, both
    dying away fast; noiseShare 0..1 of the loudness is noise. */
Samples knock(double seconds, double frequency, double decay, double noiseShare, unsigned seed)
{
    Samples out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    std::uint32_t state = seed;
    double level = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        level += (white - level) * 0.6;
        // A 2 ms attack keeps the strike sharp. The closing 10 ms ramp is needed because the decay
        // may not be finished: "rock_drop" decays at 10 per second for 0.35 s, which still leaves
        // about 3 percent.
        const double envelope = std::min(1.0, t / 0.002) * std::exp(-decay * t) * std::min(1.0, (seconds - t) / 0.01);
        // The overtone at 2.7 times the base is not a whole multiple, so it sounds struck rather
        // than sung. It must stay below half of kRate, 11025 Hz, or it folds back to a wrong
        // pitch; that limits the base frequency to about 4080 Hz.
        const double tone = std::sin(2.0 * kPi * frequency * t) + 0.4 * std::sin(2.0 * kPi * frequency * 2.7 * t);
        out[i] = static_cast<float>(0.6 * envelope * ((1.0 - noiseShare) * tone + noiseShare * level * 2.5));
    }
    return out;
}

/// Noise in strokes (a saw, a rasp): loud in the middle of each stroke, quiet between.
Samples strokes(double seconds, double perSecond, double smoothing, double loudness, unsigned seed)
{
    Samples out = noise(seconds, smoothing, loudness, seed, true);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // The absolute sine has two humps per cycle, hence pi and not 2 * pi. At 4 strokes per
        // second each hump lasts 0.25 s, silent at its ends and loudest at 0.125 s.
        out[i] *= static_cast<float>(std::fabs(std::sin(kPi * perSecond * t)));
    }
    return out;
}

/** An animal's call: a voiced tone gliding from one pitch to another with
    a vibrato, rich in overtones. */
Samples call(double seconds, double from, double to, double vibratoHz, double vibratoDepth, double loudness)
{
    Samples out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // The straight glide is scaled by the vibrato. With a depth of 0.06, a glide passing 700
        // Hz swings between 658 and 742 Hz.
        const double f =
            (from + (to - from) * t / seconds) * (1.0 + vibratoDepth * std::sin(2.0 * kPi * vibratoHz * t));
        phase += 2.0 * kPi * f / kRate;
        const double envelope = std::min(1.0, t / 0.06) * std::min(1.0, (seconds - t) / 0.12);
        // Overtones are multiples of the one running phase, so they follow glide and vibrato
        // exactly. Their strengths add up to 1.95, and the 0.5 below keeps the sum under 1 at full
        // loudness.
        const double wave =
            std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.3 * std::sin(3.0 * phase) + 0.15 * std::sin(5.0 * phase);
        out[i] = static_cast<float>(loudness * envelope * wave * 0.5);
    }
    return out;
}

/// Gulps: a few short low blips, one after the other.
Samples gulps(int count, double gap)
{
    Samples out;
    for (int i = 0; i < count; ++i)
        addNote(out, {gap * i, 0.09, 180.0 + 25.0 * (i % 2), 0.6}, 30.0);
    return out;
}

// Returns false for an unknown name and leaves out untouched. Names are compared exactly, apart
// from the families that end in a variant character: ambient, eat, talk_man and talk_woman.
bool make(const std::string& recipe, Samples& out)
{
    if (recipe == "click")
        out = sweep(0.05, 1800.0, 1200.0, 0.5);
    else if (recipe == "show")
        out = sweep(0.18, 500.0, 900.0, 0.4);
    else if (recipe == "hide")
        out = sweep(0.18, 900.0, 500.0, 0.4);
    else if (recipe == "idle")
        out = tune({0, 4}, 0.12, 0.4);
    else if (recipe == "putplan")
        out = tune({7, 12}, 0.08, 0.5);
    else if (recipe == "rankpoints")
        out = tune({12, 16, 19}, 0.07, 0.5);
    // Cash coming in, a bigger chime for a bigger gain.
    else if (recipe == "income_1")
        out = tune({19, 24}, 0.06, 0.45);
    else if (recipe == "income_2")
        out = tune({16, 19, 24}, 0.06, 0.45);
    else if (recipe == "income_3")
        out = tune({12, 16, 19, 24}, 0.06, 0.5);
    else if (recipe == "goal")
        out = tune({0, 4, 7, 12}, 0.12, 0.5);
    else if (recipe == "rankup")
        out = tune({0, 4, 7, 12, 16, 19, 24}, 0.1, 0.5);
    else if (recipe == "envbonus")
        out = tune({7, 11, 14}, 0.1, 0.5);
    else if (recipe == "newstory")
        out = tune({0, 7, 5, 4, 0}, 0.15, 0.5);
    else if (recipe == "spring")
        out = tune({12, 14, 16, 19}, 0.2, 0.45);
    else if (recipe == "summer")
        out = tune({7, 11, 14, 19}, 0.2, 0.45);
    else if (recipe == "yearend")
        out = tune({0, 4, 7, 4, 0, -5, 0}, 0.18, 0.45);
    else if (recipe == "grade")
        out = tune({12, 19}, 0.15, 0.5);
    else if (recipe == "fail")
        out = tune({7, 6, 5, 4}, 0.25, 0.45);
    else if (recipe == "intro")
        out = tune({0, 4, 7, 12, 11, 7, 4, 2, 0, 4, 7, 9, 7, 5, 4, 2}, 0.3, 0.35);
    else if (recipe == "intro_ending")
        out = tune({7, 4, 2, 0}, 0.4, 0.35);
    else if (recipe == "theme")
        out = tune({0, 4, 7, 4, 5, 9, 12, 9, 7, 4, 5, 2, 0, -100, -5, -1, 2, 5, 4, 2, 0, -100, 7, 12}, 0.35, 0.3);
    else if (recipe == "theme_noon")
        out = tune({0, 4, 7, 12, 7, 12}, 0.18, 0.4); // a meal is ready
    else if (recipe == "theme_evening")
        out = tune({12, 7, 9, 4, 5, 2, 0}, 0.4, 0.35); // the day's end
    else if (recipe == "theme_harvest")
        out = tune({0, 4, 7, 9, 12, 9, 12, 16}, 0.2, 0.4); // the first sale of a summer
    else if (recipe == "time_speedup")
        out = strokes(2.0, 8.0, 0.6, 0.15, 41u); // looped while time runs fast
    // The seasons' background: a soft bed of air with a few birds or crickets over it, looped.
    else if (recipe.compare(0, 8, "ambient_") == 0 && recipe.size() > 9)
    {
        const bool summer = recipe.compare(0, 15, "ambient_summer_") == 0;
        // The name must end in a digit, as this value sets the seeds and the timing below.
        const unsigned variant = static_cast<unsigned>(recipe.back() - '0');
        out = noise(6.0, 0.9, 0.06, 50u + variant, false);
        for (int i = 0; i < 4; ++i)
        {
            // Variant 1 places its calls at 0.9, 2.2, 3.5 and 4.8 s. The bed is 6 s long and a
            // summer call lasts 0.5 s, so from variant 5 on the last one would run past the bed
            // and lengthen the loop.
            const double at = 0.7 + 1.3 * i + 0.2 * variant;
            if (summer)
                mixAt(out, strokes(0.5, 30.0, 0.2, 0.12, 60u + variant + static_cast<unsigned>(i)), at);
            else
                mixAt(out, sweep(0.12, 2600.0 + 150.0 * variant, 3400.0, 0.15), at);
        }
    }
    else if (recipe == "assignment")
        out = tune({12, 7}, 0.07, 0.5);
    else if (recipe == "nop")
        out = sweep(0.08, 600.0, 400.0, 0.4);
    else if (recipe == "skillup")
        out = tune({0, 7, 12, 19}, 0.08, 0.5);
    else if (recipe == "fatigueup")
        out = sweep(0.5, 400.0, 200.0, 0.4);
    else if (recipe == "critical")
        out = tune({12, 6, 12, 6}, 0.12, 0.5);
    else if (recipe == "refreshment")
        out = tune({4, 9}, 0.1, 0.4);
    else if (recipe == "place")
        out = noise(0.25, 0.2, 0.5, 7u, true);
    else if (recipe == "bigyield")
        out = tune({12, 16, 19, 24}, 0.06, 0.4);
    else if (recipe == "cooking")
        out = noise(2.0, 0.5, 0.15, 11u, false);
    else if (recipe == "baby_cry")
    {
        out = sweep(0.6, 500.0, 700.0, 0.5);
        const Samples second = sweep(0.8, 650.0, 450.0, 0.5);
        // Resizing pads with silence: the first cry of 0.6 s is followed by a 0.2 s pause, the
        // second runs from 0.8 to 1.6 s, and the last resize adds 0.4 s of quiet.
        out.resize(static_cast<std::size_t>(0.8 * kRate), 0.0f);
        out.insert(out.end(), second.begin(), second.end());
        out.resize(static_cast<std::size_t>(2.0 * kRate), 0.0f);
    }
    else if (recipe == "baby_care")
        out = tune({12, 9, 12, 9}, 0.2, 0.3);
    else if (recipe == "rain")
        out = noise(3.0, 0.8, 0.2, 3u, false);
    else if (recipe.compare(0, 3, "eat") == 0 && recipe.size() == 4)
        out = noise(0.3 + 0.05 * (recipe[3] - '0'), 0.3, 0.4, static_cast<unsigned>(recipe[3]), true);
    else if (recipe.compare(0, 8, "talk_man") == 0 && recipe.size() == 9)
        out = babble(140.0, static_cast<unsigned>(recipe[8] - '0'));
    else if (recipe.compare(0, 10, "talk_woman") == 0 && recipe.size() == 11)
        out = babble(240.0, static_cast<unsigned>(recipe[10] - '0'));
    // The work sounds that the activities' animation marks play.
    else if (recipe == "hammer_hit")
        out = knock(0.18, 1250.0, 28.0, 0.3, 21u);
    else if (recipe == "axe_chop")
        out = knock(0.22, 320.0, 22.0, 0.55, 22u);
    else if (recipe == "post_hit")
        out = knock(0.3, 140.0, 14.0, 0.45, 23u);
    else if (recipe == "rock_drop")
    {
        out = knock(0.35, 85.0, 10.0, 0.7, 24u);
        mixAt(out, knock(0.15, 110.0, 25.0, 0.8, 25u), 0.12);
    }
    else if (recipe == "egg_break")
    {
        out = knock(0.06, 2400.0, 60.0, 0.8, 26u);
        mixAt(out, noise(0.2, 0.35, 0.3, 27u, true), 0.03);
    }
    else if (recipe == "hoe_dig")
        out = noise(0.25, 0.25, 0.5, 31u, true);
    else if (recipe == "hoe_till")
        out = noise(0.3, 0.18, 0.5, 32u, true);
    else if (recipe == "spade_dig")
    {
        out = knock(0.08, 600.0, 40.0, 0.5, 33u);
        mixAt(out, noise(0.3, 0.2, 0.45, 34u, true), 0.04);
    }
    else if (recipe == "scythe_cut")
        out = noise(0.22, 0.85, 0.35, 35u, true);
    else if (recipe == "shears_cut")
    {
        out = knock(0.05, 3200.0, 70.0, 0.7, 36u);
        mixAt(out, knock(0.05, 3000.0, 70.0, 0.7, 37u), 0.14);
    }
    else if (recipe == "saw")
        out = strokes(0.9, 4.0, 0.7, 0.35, 38u);
    else if (recipe == "rod_cast")
        out = sweep(0.3, 1400.0, 350.0, 0.25);
    else if (recipe == "splash")
        out = noise(0.45, 0.9, 0.45, 41u, true);
    else if (recipe == "water_pour")
        out = noise(1.2, 0.55, 0.3, 42u, true);
    else if (recipe == "drink")
        out = gulps(3, 0.3);
    else if (recipe == "cow_refuse")
        out = call(0.9, 150.0, 115.0, 3.0, 0.02, 0.5);
    else if (recipe == "horse_refuse")
        out = call(0.7, 700.0, 450.0, 14.0, 0.06, 0.35);
    else if (recipe == "sheep_refuse")
        out = call(0.6, 330.0, 300.0, 9.0, 0.08, 0.4);
    else
        return false;
    // Overlapping notes and scaled noise can exceed full scale; "place", for instance, has a bound
    // of 0.5 * 3.0 = 1.5. Clamping here, after all mixing, covers every recipe in one spot.
    for (float& sample : out)
        sample = std::max(-1.0f, std::min(1.0f, sample));
    return true;
}

bool endsWith(const std::string& text, const char* ending)
{
    // The length test must come first, since the subtraction is unsigned and would wrap for a text
    // shorter than the ending. The match is case-sensitive, so ".OGG" is not accepted.
    const std::size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

} // namespace

// Returns 2 for wrong usage and 1 for any failure it detects. Recipe and extension are both
// checked before the file is opened, so a mistake in either leaves an existing output as it was.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: soundgen <recipe> <output file>\n");
        return 2;
    }
    const std::string recipe = argv[1];
    const std::string path = argv[2];
    Samples samples;
    if (!make(recipe, samples) || samples.empty())
    {
        std::fprintf(stderr, "soundgen: unknown recipe \"%s\"\n", recipe.c_str());
        return 1;
    }
    // Value initialisation zeroes every field; libsndfile then needs rate, channels and format set
    // before a file is opened for writing.
    SF_INFO info = SF_INFO();
    info.samplerate = kRate;
    info.channels = 1;
    if (endsWith(path, ".ogg"))
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (endsWith(path, ".wav"))
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    else
    {
        std::fprintf(stderr, "soundgen: %s: neither .ogg nor .wav\n", path.c_str());
        return 1;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        // No handle exists after a failed open, and passing null asks libsndfile for the error of
        // that last open.
        std::fprintf(stderr, "soundgen: %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return 1;
    }
    // The call counts frames, one sample per channel. With a single channel that equals the buffer
    // size; more channels would need a division.
    const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closed before the check, so that the file is no longer open if it has to be removed.
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size()))
    {
        std::fprintf(stderr, "soundgen: %s: short write\n", path.c_str());
        std::remove(path.c_str());
        return 1;
    }
    return 0;
}
