#include "SoundGen/sound_gen.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace soundgen
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kSampleRate = 22050;

void PutLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBe16(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutText(Bytes& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// A small generator of its own, so the noise is the same on every machine.
class Noise
{
public:
    explicit Noise(std::uint32_t seed) : _state(seed) {}
    double Next()
    {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<double>((_state >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }

private:
    std::uint32_t _state;
};

enum class Wave
{
    Sine,
    Soft, // a rounded square: buzzier than a sine, without the harsh edges
    Triangle
};

double Oscillator(Wave wave, double phase)
{
    switch (wave)
    {
    case Wave::Sine:
        return std::sin(2 * kPi * phase);
    case Wave::Soft:
        return std::tanh(3 * std::sin(2 * kPi * phase)) * 0.8;
    case Wave::Triangle:
        return 4 * std::fabs(phase - std::floor(phase + 0.5)) - 1;
    }
    return 0;
}

// A sound being drawn at 22050 Hz, as floating-point samples.
class Sketch
{
public:
    explicit Sketch(double seconds) : _x(static_cast<size_t>(seconds * kSampleRate)) {}

    // A tone gliding from f0 to f1 Hz, with a 3 ms attack and an exponential decay (time constant in s).
    void Tone(double start, double length, double f0, double f1, double amp, double decay,
              Wave wave = Wave::Sine)
    {
        double phase = 0;
        Span(start, length,
             [&](double t, double& x)
             {
                 double f = f0 + (f1 - f0) * (t / length);
                 phase += f / kSampleRate;
                 x += amp * Envelope(t, decay) * Oscillator(wave, phase);
             });
    }

    // Noise through a one-pole low-pass whose opening moves from a0 to a1 (0..1, 1 = unfiltered).
    void Hiss(double start, double length, double amp, double decay, double a0, double a1, std::uint32_t seed)
    {
        Noise noise(seed);
        double y = 0;
        Span(start, length,
             [&](double t, double& x)
             {
                 double a = a0 + (a1 - a0) * (t / length);
                 y += a * (noise.Next() - y);
                 x += amp * Envelope(t, decay) * y;
             });
    }

    // A swell: rises over the first half, falls over the second.
    void Swell(double start, double length, double amp, double a0, double a1, std::uint32_t seed)
    {
        Noise noise(seed);
        double y = 0;
        Span(start, length,
             [&](double t, double& x)
             {
                 double a = a0 + (a1 - a0) * (t / length);
                 y += a * (noise.Next() - y);
                 x += amp * std::sin(kPi * t / length) * y;
             });
    }

    // Scales to the peak (0..1 of full scale) and fades out the last 5 ms so nothing clicks.
    std::vector<std::int16_t> Finish(double peak) const
    {
        double top = 1e-9;
        for (double v : _x)
            top = std::max(top, std::fabs(v));
        std::vector<std::int16_t> out(_x.size());
        size_t fade = std::min<size_t>(_x.size(), kSampleRate / 200);
        for (size_t i = 0; i < _x.size(); ++i)
        {
            double v = _x[i] / top * peak;
            if (i + fade >= _x.size())
                v *= static_cast<double>(_x.size() - i) / static_cast<double>(fade);
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        }
        return out;
    }

private:
    static double Envelope(double t, double decay)
    {
        double attack = std::min(1.0, t / 0.003);
        return attack * std::exp(-t / decay);
    }

    void Span(double start, double length, const std::function<void(double, double&)>& f)
    {
        size_t first = static_cast<size_t>(start * kSampleRate);
        size_t count = static_cast<size_t>(length * kSampleRate);
        for (size_t i = 0; i < count && first + i < _x.size(); ++i)
            f(static_cast<double>(i) / kSampleRate, _x[first + i]);
    }

    std::vector<double> _x;
};

// Notes by MIDI number, for the chimes.
double Hz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void Arpeggio(Sketch& s, const std::vector<int>& notes, double step, double decay, Wave wave)
{
    for (size_t i = 0; i < notes.size(); ++i)
    {
        double f = Hz(notes[i]);
        s.Tone(step * static_cast<double>(i), decay * 5, f, f, 1.0, decay, wave);
        s.Tone(step * static_cast<double>(i), decay * 3, 2 * f, 2 * f, 0.25, decay / 2);
    }
}

struct SampleRecipe
{
    const char* alias;
    double seconds;
    std::function<void(Sketch&)> draw;
};

std::vector<SampleRecipe> SampleRecipes()
{
    return {
        {"int_click", 0.06,
         [](Sketch& s)
         {
             s.Hiss(0, 0.01, 0.6, 0.003, 0.9, 0.9, 11);
             s.Tone(0, 0.05, 1800, 1500, 0.7, 0.012);
         }},
        // The soft tick of the mouse coming over a button.
        {"btn_enter", 0.05,
         [](Sketch& s)
         {
             s.Tone(0, 0.05, 2400, 2600, 0.5, 0.008, Wave::Soft);
             s.Hiss(0, 0.006, 0.2, 0.002, 0.95, 0.95, 41);
         }},
        {"int_panel_open", 0.35, [](Sketch& s) { s.Swell(0, 0.35, 1.0, 0.05, 0.4, 12); }},
        {"panel_up", 0.3, [](Sketch& s) { s.Swell(0, 0.3, 1.0, 0.03, 0.5, 13); }},
        {"panel_down", 0.3, [](Sketch& s) { s.Swell(0, 0.3, 1.0, 0.5, 0.03, 14); }},
        {"int_label_counter", 0.04, [](Sketch& s) { s.Tone(0, 0.04, 1400, 1400, 1.0, 0.01); }},
        {"it_select", 0.1, [](Sketch& s) { s.Tone(0, 0.1, 700, 350, 1.0, 0.03); }},
        {"it_mismatch", 0.26,
         [](Sketch& s)
         {
             s.Tone(0, 0.12, 220, 220, 1.0, 0.2, Wave::Soft);
             s.Tone(0.13, 0.12, 160, 155, 1.0, 0.2, Wave::Soft);
         }},
        {"ball_pop", 0.12,
         [](Sketch& s)
         {
             s.Tone(0, 0.12, 520, 180, 1.0, 0.035);
             s.Hiss(0, 0.015, 0.4, 0.004, 0.6, 0.6, 15);
         }},
        {"ball_pop_high", 0.1,
         [](Sketch& s)
         {
             s.Tone(0, 0.1, 900, 400, 1.0, 0.025);
             s.Hiss(0, 0.01, 0.3, 0.003, 0.8, 0.8, 16);
         }},
        {"bn_select", 0.45,
         [](Sketch& s) {
             Arpeggio(s, {81, 88}, 0.0, 0.12, Wave::Sine);
         }},
        {"bn_cancel", 0.35,
         [](Sketch& s) {
             Arpeggio(s, {76, 69}, 0.1, 0.06, Wave::Triangle);
         }},
        {"bn_activate", 0.6,
         [](Sketch& s) {
             Arpeggio(s, {72, 76, 79, 84}, 0.07, 0.12, Wave::Sine);
         }},
        {"bonus_image_change", 0.3,
         [](Sketch& s) {
             Arpeggio(s, {91, 96}, 0.05, 0.05, Wave::Sine);
         }},
        {"lives_up", 0.7,
         [](Sketch& s) {
             Arpeggio(s, {72, 76, 79, 84}, 0.09, 0.1, Wave::Triangle);
         }},
        {"lives_down", 0.7,
         [](Sketch& s) {
             Arpeggio(s, {79, 75, 72, 67}, 0.11, 0.1, Wave::Triangle);
         }},
        {"time_warning", 0.3,
         [](Sketch& s)
         {
             s.Tone(0, 0.09, 880, 880, 1.0, 0.5, Wave::Soft);
             s.Tone(0.15, 0.09, 880, 880, 1.0, 0.5, Wave::Soft);
         }},
        {"constr_built", 1.4,
         [](Sketch& s)
         {
             for (int note : {67, 71, 74})
             {
                 s.Tone(0, 1.4, Hz(note), Hz(note), 1.0, 0.4);
                 s.Tone(0, 0.6, Hz(note) * 2.76, Hz(note) * 2.76, 0.3, 0.12);
             }
         }},
        // The city's fireworks: a rocket's whistle, its burst, and the tune that loops over the show.
        {"salut_fly", 0.8,
         [](Sketch& s)
         {
             s.Tone(0, 0.8, 700, 2100, 0.6, 1.5);
             s.Hiss(0, 0.8, 0.5, 0.6, 0.2, 0.5, 17);
         }},
        {"salut_blow", 1.3,
         [](Sketch& s)
         {
             s.Hiss(0, 1.3, 1.0, 0.35, 0.5, 0.05, 18);
             s.Tone(0, 0.4, 90, 40, 1.0, 0.15);
             s.Hiss(0.2, 1.0, 0.25, 0.3, 0.9, 0.9, 19);
         }},
        // Four bars of a bright march over a bass on each bar; the last beat rests and every note has died
        // by the end, so the tune loops without a seam for as long as the rockets fly.
        {"episode_complete", 4.0,
         [](Sketch& s)
         {
             const int melody[15] = {72, 76, 79, 84, 77, 81, 84, 89, 79, 83, 86, 91, 84, 79, 76};
             for (int i = 0; i < 15; ++i)
             {
                 const double at = 0.25 * i;
                 const double decay = i == 14 ? 0.08 : 0.12;
                 s.Tone(at, 0.5, Hz(melody[i]), Hz(melody[i]), 0.6, decay, Wave::Triangle);
                 s.Tone(at, 0.3, Hz(melody[i]) * 2, Hz(melody[i]) * 2, 0.12, decay / 2);
             }
             const int bass[4] = {48, 53, 55, 48};
             for (int bar = 0; bar < 4; ++bar)
                 s.Tone(bar * 1.0, 1.0, Hz(bass[bar]), Hz(bass[bar]), 0.5, 0.2, Wave::Soft);
         }},
        {"explosion", 0.9,
         [](Sketch& s)
         {
             s.Hiss(0, 0.9, 1.0, 0.25, 0.35, 0.04, 20);
             s.Tone(0, 0.3, 110, 45, 0.9, 0.1);
         }},
        {"lock_break", 0.4,
         [](Sketch& s)
         {
             s.Tone(0, 0.4, 1250, 1250, 0.7, 0.08);
             s.Tone(0, 0.4, 3340, 3340, 0.4, 0.05);
             s.Hiss(0, 0.03, 0.6, 0.01, 0.9, 0.9, 21);
         }},
        {"box_break", 0.3,
         [](Sketch& s)
         {
             s.Tone(0, 0.2, 320, 260, 0.8, 0.04, Wave::Triangle);
             s.Hiss(0, 0.25, 0.8, 0.05, 0.3, 0.1, 22);
         }},
        {"wall_break", 0.6,
         [](Sketch& s)
         {
             s.Hiss(0, 0.6, 1.0, 0.15, 0.2, 0.05, 23);
             s.Hiss(0.08, 0.4, 0.5, 0.1, 0.4, 0.1, 24);
             s.Tone(0, 0.2, 80, 50, 0.6, 0.08);
         }},
        // A puzzle layer splitting: a dry crack and the chips settling.
        {"tile_break", 0.35,
         [](Sketch& s)
         {
             s.Hiss(0, 0.05, 1.0, 0.012, 0.95, 0.7, 25);
             s.Tone(0, 0.12, 240, 150, 0.5, 0.04, Wave::Triangle);
             s.Hiss(0.09, 0.04, 0.35, 0.01, 0.8, 0.8, 26);
             s.Hiss(0.17, 0.03, 0.25, 0.008, 0.85, 0.85, 27);
         }},
        // Multiballs appearing: a bright rising shimmer.
        {"mlty_appear", 0.7,
         [](Sketch& s)
         {
             Arpeggio(s, {79, 83, 86, 91, 95}, 0.06, 0.09, Wave::Sine);
             s.Tone(0.05, 0.6, 1800, 3600, 0.12, 0.3, Wave::Triangle);
         }},
        // The grid growing in: an airy swell under a rising glide, chimes climbing as the cells settle.
        {"field_start", 0.75,
         [](Sketch& s)
         {
             s.Swell(0, 0.65, 0.6, 0.03, 0.45, 28);
             s.Tone(0, 0.6, 330, 990, 0.3, 0.8, Wave::Triangle);
             Arpeggio(s, {72, 76, 79, 84}, 0.11, 0.06, Wave::Sine);
         }},
        // The grid shrinking away: the same, falling.
        {"field_over", 0.75,
         [](Sketch& s)
         {
             s.Swell(0, 0.65, 0.6, 0.45, 0.03, 29);
             s.Tone(0, 0.6, 990, 300, 0.3, 0.8, Wave::Triangle);
             Arpeggio(s, {84, 79, 76, 72}, 0.11, 0.06, Wave::Sine);
         }},
        // A level won: a rising fanfare of two voices that lands on a held chord.
        {"end_level", 1.8,
         [](Sketch& s)
         {
             Arpeggio(s, {60, 64, 67, 72}, 0.12, 0.1, Wave::Soft);
             Arpeggio(s, {67, 72, 76, 79}, 0.12, 0.08, Wave::Triangle);
             for (int note : {72, 76, 79, 84})
                 s.Tone(0.5, 1.3, Hz(note), Hz(note), 0.6, 0.45, note == 84 ? Wave::Sine : Wave::Triangle);
         }},
        // A new title: a bright rising call answered by a held major chord.
        {"promotion", 1.6,
         [](Sketch& s)
         {
             Arpeggio(s, {67, 72, 76, 79, 84}, 0.09, 0.1, Wave::Triangle);
             for (int note : {72, 76, 79, 84, 88})
                 s.Tone(0.5, 1.1, Hz(note), Hz(note), 0.5, 0.4, note == 88 ? Wave::Sine : Wave::Soft);
         }},
        // The dynamite: a fizzing fuse, then the blast.
        {"bn_dynamite", 1.1,
         [](Sketch& s)
         {
             s.Hiss(0, 0.18, 0.35, 0.5, 0.95, 0.8, 32);
             s.Hiss(0.16, 0.94, 1.0, 0.22, 0.45, 0.04, 33);
             s.Tone(0.16, 0.35, 120, 40, 1.0, 0.12);
         }},
        // The magic wand, at each wave: a glittering run up and a high glide.
        {"bn_magic_wand", 0.7,
         [](Sketch& s)
         {
             Arpeggio(s, {84, 88, 91, 96, 100}, 0.05, 0.07, Wave::Sine);
             s.Tone(0, 0.6, 2400, 4200, 0.15, 0.25, Wave::Triangle);
         }},
        // The lightning, at each wave: a sharp crack and the thunder rolling off.
        {"bn_lightning", 1.0,
         [](Sketch& s)
         {
             s.Hiss(0, 0.06, 1.0, 0.02, 1.0, 0.9, 34);
             s.Hiss(0.03, 0.97, 0.7, 0.35, 0.12, 0.03, 35);
             s.Tone(0.03, 0.5, 70, 45, 0.5, 0.2);
         }},
        // The clover: a soft trill of two notes.
        {"bn_clover", 0.5,
         [](Sketch& s) {
             Arpeggio(s, {79, 83, 79, 83, 86}, 0.06, 0.05, Wave::Sine);
         }},
        // The sand clock, at the start and as each flyer reaches the bar: sand trickling and a bell.
        {"bn_sand_clock", 0.6,
         [](Sketch& s)
         {
             s.Hiss(0, 0.4, 0.3, 0.3, 0.7, 0.5, 36);
             s.Tone(0.05, 0.55, Hz(88), Hz(88), 0.8, 0.18);
             s.Tone(0.05, 0.4, Hz(88) * 2.76, Hz(88) * 2.76, 0.2, 0.08);
         }},
        // The burner: a roar that swells as the flames set off.
        {"bn_burner", 0.9,
         [](Sketch& s)
         {
             s.Swell(0, 0.9, 1.0, 0.08, 0.3, 37);
             s.Tone(0, 0.8, 90, 140, 0.35, 0.6, Wave::Soft);
         }},
        // The bag, at each wave: coins jingling into it.
        {"bn_bag", 0.55,
         [](Sketch& s)
         {
             const double at[5] = {0.0, 0.06, 0.11, 0.19, 0.26};
             const double hz[5] = {3100, 3600, 2900, 3900, 3300};
             for (int i = 0; i < 5; ++i)
             {
                 s.Tone(at[i], 0.25, hz[i], hz[i], 0.7, 0.04);
                 s.Tone(at[i], 0.2, hz[i] * 1.5, hz[i] * 1.5, 0.25, 0.03);
             }
         }},
        // The mixer, at each wave: a whirl that rises and falls.
        {"bn_mixer", 0.7,
         [](Sketch& s)
         {
             s.Swell(0, 0.7, 0.6, 0.1, 0.6, 38);
             s.Tone(0, 0.35, 300, 900, 0.5, 0.5, Wave::Triangle);
             s.Tone(0.35, 0.35, 900, 300, 0.5, 0.5, Wave::Triangle);
         }},
        // A clock ticking while the time left is counted: tick and tock a quarter of a second apart, each
        // dying away well before the next, so the sample loops without a seam.
        {"time_left", 0.5,
         [](Sketch& s)
         {
             s.Hiss(0, 0.02, 0.7, 0.004, 0.95, 0.95, 30);
             s.Tone(0, 0.06, 2500, 2400, 0.6, 0.006, Wave::Soft);
             s.Hiss(0.25, 0.02, 0.6, 0.004, 0.9, 0.9, 31);
             s.Tone(0.25, 0.06, 1900, 1800, 0.6, 0.006, Wave::Soft);
         }},
        // The epoch selector: a new epoch opens with a rising chime over a soft shimmer.
        {"epoch_change", 1.6,
         [](Sketch& s)
         {
             const int notes[4] = {60, 64, 67, 72};
             for (int i = 0; i < 4; ++i)
             {
                 s.Tone(0.18 * i, 1.6 - 0.18 * i, Hz(notes[i]), Hz(notes[i]), 0.5, 0.5, Wave::Triangle);
                 s.Tone(0.18 * i, 0.8, Hz(notes[i]) * 2, Hz(notes[i]) * 2, 0.12, 0.25);
             }
             s.Hiss(0, 1.6, 0.12, 0.8, 0.98, 0.98, 41);
         }},
    };
}

// ProTracker periods (finetune 0) for C-1 .. B-3.
const int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// The rate a sample plays at on C-2, the note the drum sounds are meant for.
constexpr double kC2Rate = 8287.0;

std::vector<std::int8_t> ToSigned8(const std::vector<double>& x, double peak)
{
    double top = 1e-9;
    for (double v : x)
        top = std::max(top, std::fabs(v));
    std::vector<std::int8_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<std::int8_t>(std::lround(x[i] / top * peak * 127));
    if (out.size() % 2)
        out.push_back(0);
    return out;
}

// One cycle of a wave over n bytes: looped, it plays C of the octave the note names.
ModInstrument Looped(const char* name, int n, int volume, const std::function<double(double)>& wave)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = wave(static_cast<double>(i) / n);
    ModInstrument inst{name, ToSigned8(x, 0.85), volume, 0, n};
    return inst;
}

ModInstrument OneShot(const char* name, double seconds, int volume,
                      const std::function<double(double)>& sound)
{
    size_t n = static_cast<size_t>(seconds * kC2Rate) & ~static_cast<size_t>(1);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = sound(static_cast<double>(i) / kC2Rate);
    return ModInstrument{name, ToSigned8(x, 0.95), volume, 0, 0};
}

enum EInstrument
{
    kLead = 1,
    kBass = 2,
    kPad = 3,
    kKick = 4,
    kSnare = 5,
    kHat = 6,
    kBell = 7
};

std::vector<ModInstrument> Instruments()
{
    Noise snareNoise(31), hatNoise(32);
    double hatY = 0, hatPrev = 0;
    return {
        Looped("lead", 32, 36,
               [](double p) { return std::tanh(4 * std::sin(2 * kPi * p)) + 0.3 * std::sin(4 * kPi * p); }),
        Looped("bass", 64, 48, [](double p) { return Oscillator(Wave::Triangle, p); }),
        Looped("pad", 32, 18, [](double p) { return std::sin(2 * kPi * p) + 0.35 * std::sin(6 * kPi * p); }),
        OneShot("kick", 0.25, 64,
                [](double t)
                {
                    double phase = 45 * t + (150 - 45) * 0.03 * (1 - std::exp(-t / 0.03));
                    return std::exp(-t / 0.08) * std::sin(2 * kPi * phase);
                }),
        OneShot("snare", 0.22, 44,
                [snareNoise](double t) mutable {
                    return std::exp(-t / 0.06) *
                           (0.8 * snareNoise.Next() + 0.5 * std::sin(2 * kPi * 185 * t));
                }),
        OneShot("hat", 0.06, 28,
                [hatNoise, hatY, hatPrev](double t) mutable
                {
                    double n = hatNoise.Next();
                    hatY = n - hatPrev; // a difference: only the hiss is left
                    hatPrev = n;
                    return std::exp(-t / 0.015) * hatY;
                }),
        OneShot("bell", 0.9, 40,
                [](double t)
                {
                    double f = kC2Rate / 32; // in tune with the looped waves
                    return std::exp(-t / 0.3) *
                           (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * f * 2.76 * t) +
                            0.15 * std::sin(2 * kPi * f * 5.4 * t));
                }),
    };
}

struct TuneStyle
{
    const char* alias;
    const char* title;
    int speed;
    int tempo;
    int root; // the key's tonic, 0 = C
    bool minor;
    std::vector<std::vector<int>> progressions; // four chords (scale degrees) per pattern
    std::vector<int> orders;
    std::uint32_t seed;
    int drums;  // 0 none, 1 soft, 2 full
    bool bells; // melody on the bell instead of the lead
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// The semitone of a scale degree (may run past one octave) above the tonic.
int Degree(const TuneStyle& style, int degree)
{
    const int* scale = style.minor ? kMinor : kMajor;
    return scale[degree % 7] + 12 * (degree / 7);
}

ModSong::Pattern ComposePattern(const TuneStyle& style, size_t index)
{
    ModSong::Pattern p = ModSong::EmptyPattern();
    const std::vector<int>& chords = style.progressions[index];
    Noise rng(style.seed * 7919u + static_cast<std::uint32_t>(index) * 104729u);
    int melody = 7 + 2; // a scale degree in the second octave
    for (int bar = 0; bar < 4; ++bar)
    {
        int chord = chords[static_cast<size_t>(bar)];
        int row0 = bar * 16;
        // Bass: the chord's root on the beat, its fifth before the next one.
        ModSong::Cell(p, row0, 1) = {style.root + Degree(style, chord) % 12, kBass, 0, 0};
        ModSong::Cell(p, row0 + 8, 1) = {style.root + Degree(style, chord) % 12, kBass, 0xC, 40};
        ModSong::Cell(p, row0 + 12, 1) = {style.root + Degree(style, chord + 4) % 12, kBass, 0xC, 32};
        // Chord: one channel playing the triad as an arpeggio.
        int third = Degree(style, chord + 2) - Degree(style, chord);
        int fifth = Degree(style, chord + 4) - Degree(style, chord);
        for (int r = 0; r < 16; ++r)
            ModSong::Cell(p, row0 + r, 2) = {-1, 0, 0, third << 4 | fifth};
        ModSong::Cell(p, row0, 2).note = 12 + style.root + Degree(style, chord) % 12;
        ModSong::Cell(p, row0, 2).instrument = kPad;
        // Melody: a walk over the scale that lands on chord tones on the beats.
        for (int r = 0; r < 16; r += 2)
        {
            bool beat = r % 4 == 0;
            double roll = rng.Next();
            if (!beat && roll < 0.2)
                continue;
            if (beat)
                melody = 7 + chord + 2 * static_cast<int>((roll + 1) * 1.5);
            else
                melody += roll < 0.5 ? -1 : 1;
            melody = std::clamp(melody, 7, 7 + 11);
            int note = std::clamp(12 + style.root + Degree(style, melody) - 12, 12, 35);
            ModSong::Cell(p, row0 + r, 0) = {note, style.bells ? kBell : kLead, 0, 0};
            if (!style.bells)
                ModSong::Cell(p, row0 + r + 1, 0) = {-1, 0, 0xA, 0x02}; // let the note die away
        }
        // Drums on the fourth channel.
        for (int r = 0; r < 16; ++r)
        {
            ModCell& c = ModSong::Cell(p, row0 + r, 3);
            if (style.drums == 2 && (r == 0 || r == 8 || r == 10))
                c = {12, kKick, 0, 0};
            else if (style.drums == 2 && (r == 4 || r == 12))
                c = {12, kSnare, 0, 0};
            else if (style.drums >= 1 && r % 4 == 2)
                c = {12, kHat, 0, 0};
            else if (style.drums == 1 && r == 0)
                c = {12, kKick, 0xC, 36};
        }
    }
    // Every pattern sets the pace, so the tune plays the same from any order position.
    ModSong::Cell(p, 0, 1).effect = 0xF;
    ModSong::Cell(p, 0, 1).param = style.speed;
    ModSong::Cell(p, 0, 3).effect = 0xF;
    ModSong::Cell(p, 0, 3).param = style.tempo;
    return p;
}

ModSong ComposeTune(const TuneStyle& style)
{
    ModSong song;
    song.title = style.title;
    song.instruments = Instruments();
    for (size_t i = 0; i < style.progressions.size(); ++i)
        song.patterns.push_back(ComposePattern(style, i));
    song.orders = style.orders;
    return song;
}

std::vector<TuneStyle> TuneStyles()
{
    const std::vector<int> orders = {0, 1, 0, 2, 3, 1, 2, 3};
    return {
        {"MUS_MENU",
         "kelmirane menu",
         6,
         100,
         0,
         false,
         {{0, 5, 3, 4}, {0, 3, 4, 0}, {5, 3, 0, 4}, {3, 4, 5, 4}},
         orders,
         1,
         1,
         true},
        {"MUS_GAME1",
         "kelmirane meadow",
         6,
         125,
         7,
         false,
         {{0, 4, 5, 3}, {0, 3, 0, 4}, {5, 4, 3, 4}, {1, 4, 0, 0}},
         orders,
         2,
         2,
         false},
        {"MUS_GAME2",
         "kelmirane river",
         5,
         118,
         9,
         true,
         {{0, 5, 2, 6}, {0, 3, 4, 0}, {5, 6, 0, 4}, {3, 4, 0, 0}},
         orders,
         3,
         2,
         false},
        {"MUS_GAME3",
         "kelmirane market",
         6,
         132,
         2,
         false,
         {{0, 3, 4, 3}, {5, 1, 4, 0}, {0, 5, 3, 4}, {3, 0, 1, 4}},
         orders,
         4,
         2,
         false},
        {"MUS_GAME4",
         "kelmirane harbour",
         6,
         112,
         4,
         true,
         {{0, 3, 6, 2}, {5, 3, 0, 4}, {0, 6, 5, 4}, {3, 4, 0, 0}},
         orders,
         5,
         2,
         false},
        {"MUS_CITY",
         "kelmirane city",
         6,
         108,
         5,
         false,
         {{0, 3, 0, 4}, {5, 3, 4, 0}, {1, 4, 0, 5}, {3, 4, 0, 0}},
         orders,
         6,
         1,
         false},
        {"MUS_NATURE",
         "kelmirane nature",
         8,
         90,
         2,
         false,
         {{0, 3, 0, 3}, {5, 3, 0, 4}, {0, 5, 3, 0}, {3, 4, 3, 0}},
         orders,
         7,
         0,
         true},
    };
}

} // namespace

Bytes MakeWav(const std::vector<std::int16_t>& samples, int rate)
{
    Bytes out;
    std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutText(out, "RIFF", 4);
    PutLe(out, 36 + dataBytes, 4);
    PutText(out, "WAVE", 4);
    PutText(out, "fmt ", 4);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    PutLe(out, static_cast<std::uint32_t>(rate) * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutText(out, "data", 4);
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples)
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

Bytes WriteMod(const ModSong& song)
{
    Bytes out;
    PutText(out, song.title, 20);
    for (size_t i = 0; i < 31; ++i)
    {
        ModInstrument inst;
        if (i < song.instruments.size())
            inst = song.instruments[i];
        PutText(out, inst.name, 22);
        PutBe16(out, static_cast<int>(inst.data.size() / 2));
        out.push_back(0); // finetune
        out.push_back(static_cast<std::uint8_t>(std::clamp(inst.volume, 0, 64)));
        PutBe16(out, inst.loopLength > 0 ? inst.loopStart / 2 : 0);
        PutBe16(out, inst.loopLength > 0 ? inst.loopLength / 2 : 1);
    }
    out.push_back(static_cast<std::uint8_t>(song.orders.size()));
    out.push_back(0); // restart position
    int patterns = 0;
    for (size_t i = 0; i < 128; ++i)
    {
        int order = i < song.orders.size() ? song.orders[i] : 0;
        patterns = std::max(patterns, order + 1);
        out.push_back(static_cast<std::uint8_t>(order));
    }
    PutText(out, "M.K.", 4);
    for (int pi = 0; pi < patterns; ++pi)
    {
        ModSong::Pattern empty = ModSong::EmptyPattern();
        const ModSong::Pattern& p =
            static_cast<size_t>(pi) < song.patterns.size() ? song.patterns[pi] : empty;
        for (const ModCell& c : p)
        {
            int period = c.note >= 0 && c.note < 36 ? kPeriods[c.note] : 0;
            out.push_back(static_cast<std::uint8_t>((c.instrument & 0xF0) | ((period >> 8) & 0x0F)));
            out.push_back(static_cast<std::uint8_t>(period & 0xFF));
            out.push_back(static_cast<std::uint8_t>(((c.instrument & 0x0F) << 4) | (c.effect & 0x0F)));
            out.push_back(static_cast<std::uint8_t>(c.param));
        }
    }
    for (const ModInstrument& inst : song.instruments)
        for (std::int8_t s : inst.data)
            out.push_back(static_cast<std::uint8_t>(s));
    return out;
}

std::vector<ContentFile> MakeSamples()
{
    std::vector<ContentFile> files;
    for (const SampleRecipe& r : SampleRecipes())
    {
        Sketch sketch(r.seconds);
        r.draw(sketch);
        files.push_back(
            {std::string("Sounds/") + r.alias + ".wav", MakeWav(sketch.Finish(0.8), kSampleRate)});
    }
    return files;
}

std::vector<ContentFile> MakeTunes()
{
    std::vector<ContentFile> files;
    for (const TuneStyle& style : TuneStyles())
        files.push_back({std::string("Music/") + style.alias + ".mod", WriteMod(ComposeTune(style))});
    return files;
}

} // namespace soundgen
