// The game's 27 sound effects, synthesised at 22050 Hz and stored as WAV
// images (16-bit and 8-bit PCM, Microsoft ADPCM mono and stereo) in the
// sound archive "sounds.var".
#include "generators/mkdata/mkdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/frontend/game_sound_names.h"

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr int RATE = 22050;

// --- synthesis ---------------------------------------------------------------------

struct Track {
  std::vector<float> l, r;  // r empty for mono
  explicit Track(double seconds, bool stereo = false)
      : l(size_t(seconds * RATE), 0.0f), r(stereo ? l.size() : 0, 0.0f) {}
  size_t n() const { return l.size(); }
  bool stereo() const { return !r.empty(); }
};

double Noise(Rng& rng) { return rng.Unit() * 2 - 1; }

const std::vector<std::pair<double, double>> BELL = {{1, 1}, {2, 0.35}, {3, 0.12}, {4.2, 0.06}};
const std::vector<std::pair<double, double>> MARIMBA = {{1, 1}, {4, 0.18}, {10, 0.04}};
const std::vector<std::pair<double, double>> SOFT = {{1, 1}, {2, 0.15}};
const std::vector<std::pair<double, double>> SINE = {{1, 1}};
const std::vector<std::pair<double, double>> REED = {{1, 1}, {2, 0.4}, {3, 0.2}};
const std::vector<std::pair<double, double>> WARM = {{1, 1}, {2, 0.25}, {3, 0.08}};

// Adds a tone with exponential decay: frequency glides from f0 to f1
// (exponentially) over its length; harmonics as (multiple, level) pairs.
struct Tone {
  double start = 0, length = 0.2, f0 = 440, f1 = 440, amp = 0.5;
  double attack = 0.004, decay = 8;  // decay: 1/seconds of the envelope's e-folding
  double vibrato = 0, vibratoRate = 6;
  double pan = 0;  // -1 left, 1 right
  const std::vector<std::pair<double, double>>* harmonics = nullptr;  // (multiple, level); null: a sine
};

void AddTone(Track& t, const Tone& tone) {
  size_t s0 = size_t(tone.start * RATE), len = size_t(tone.length * RATE);
  double phase[8] = {0};
  for (size_t i = 0; i < len && s0 + i < t.n(); ++i) {
    double u = double(i) / RATE;
    double k = u / tone.length;
    double f = tone.f0 * std::pow(tone.f1 / tone.f0, k);
    f *= 1 + tone.vibrato * std::sin(2 * PI * tone.vibratoRate * u);
    double env = std::min(1.0, u / tone.attack) * std::exp(-tone.decay * u);
    env *= 1 - Smooth(0.85, 1.0, k);  // always end at silence
    double v = 0;
    const auto& partials = tone.harmonics ? *tone.harmonics : SINE;
    for (size_t h = 0; h < partials.size() && h < 8; ++h) {
      phase[h] += 2 * PI * f * partials[h].first / RATE;
      // Upper harmonics die away faster: a struck, bell-like tone.
      v += std::sin(phase[h]) * partials[h].second * std::exp(-u * tone.decay * (h * 0.8));
    }
    v *= env * tone.amp;
    if (t.stereo()) {
      t.l[s0 + i] += float(v * std::sqrt(0.5 * (1 - tone.pan)));
      t.r[s0 + i] += float(v * std::sqrt(0.5 * (1 + tone.pan)));
    } else {
      t.l[s0 + i] += float(v);
    }
  }
}

// Band-passed noise: centre frequency glides from f0 to f1, envelope rises
// for rise seconds then falls.
struct Hiss {
  double start = 0, length = 0.2, f0 = 1000, f1 = 1000, q = 1.5, amp = 0.5, rise = 0.05;
  double pan0 = 0, pan1 = 0;
  uint64_t seed = 1;
};

void AddHiss(Track& t, const Hiss& h) {
  Rng rng(h.seed);
  size_t s0 = size_t(h.start * RATE), len = size_t(h.length * RATE);
  double z1 = 0, z2 = 0;  // state-variable filter
  for (size_t i = 0; i < len && s0 + i < t.n(); ++i) {
    double k = double(i) / len;
    double f = h.f0 * std::pow(h.f1 / h.f0, k);
    // The state-variable filter stays stable only well below a sixth of the rate.
    double g = 2 * std::sin(PI * std::min(f, 3000.0) / RATE);
    double x = Noise(rng);
    double high = x - z2 - z1 / h.q;
    z1 += g * high;
    z2 += g * z1;
    double band = z1;
    double u = double(i) / RATE;
    double env = u < h.rise ? Smooth(0, h.rise, u) : 1 - Smooth(h.rise, h.length, u);
    double v = band * env * h.amp;
    if (t.stereo()) {
      double pan = Mix(h.pan0, h.pan1, k);
      t.l[s0 + i] += float(v * std::sqrt(0.5 * (1 - pan)));
      t.r[s0 + i] += float(v * std::sqrt(0.5 * (1 + pan)));
    } else {
      t.l[s0 + i] += float(v);
    }
  }
}

// A tiny click: a few samples of decaying filtered noise.
void AddClick(Track& t, double start, double amp, double brightness, uint64_t seed) {
  Rng rng(seed);
  size_t s0 = size_t(start * RATE);
  double lp = 0;
  for (size_t i = 0; i < size_t(0.012 * RATE) && s0 + i < t.n(); ++i) {
    lp += brightness * (Noise(rng) - lp);
    double v = lp * amp * std::exp(-double(i) / (0.0018 * RATE));
    t.l[s0 + i] += float(v);
    if (t.stereo()) t.r[s0 + i] += float(v);
  }
}

void Normalise(Track& t, double peak) {
  double m = 1e-9;
  for (float v : t.l) m = std::max(m, double(std::fabs(v)));
  for (float v : t.r) m = std::max(m, double(std::fabs(v)));
  double k = peak / m;
  // Short fades at both ends so that no sound starts or stops with a click.
  size_t fade = std::min(t.n() / 4, size_t(0.003 * RATE));
  for (size_t i = 0; i < t.n(); ++i) {
    double f = 1;
    if (i < fade) f = double(i) / fade;
    if (t.n() - 1 - i < fade) f = std::min(f, double(t.n() - 1 - i) / fade);
    t.l[i] = float(t.l[i] * k * f);
    if (t.stereo()) t.r[i] = float(t.r[i] * k * f);
  }
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }


// --- the sounds ------------------------------------------------------------------------

Track Select(int kind) {
  Track t(kind == 3 ? 0.14 : 0.09);
  Tone a;
  a.harmonics = &SOFT;
  switch (kind) {
    case 1: a.f0 = 1250; a.f1 = 980; a.length = 0.08; a.decay = 40; break;   // a bright tick
    case 2: a.f0 = 720; a.f1 = 520; a.length = 0.09; a.decay = 32; break;    // back: lower
    case 3: {                                                                 // two notes up
      a.f0 = a.f1 = Note(7); a.length = 0.07; a.decay = 30;
      AddTone(t, a);
      a.start = 0.055; a.f0 = a.f1 = Note(14); a.length = 0.08;
      break;
    }
    default: a.f0 = 480; a.f1 = 1500; a.length = 0.08; a.decay = 28; break;  // a bubbly pop
  }
  AddTone(t, a);
  AddClick(t, 0, 0.25, 0.5, 10 + kind);
  Normalise(t, 0.55);
  return t;
}

Track Oops() {
  Track t(0.46);
  Tone a;
  a.harmonics = &REED;
  a.vibrato = 0.015;
  a.f0 = 560; a.f1 = 520; a.length = 0.17; a.decay = 6;
  AddTone(t, a);
  a.start = 0.18; a.f0 = 430; a.f1 = 330; a.length = 0.28; a.decay = 5;
  AddTone(t, a);
  Normalise(t, 0.6);
  return t;
}

Track LevelUp() {
  Track t(1.15, true);
  const int notes[] = {3, 7, 10, 15, 19, 22};  // C major arpeggio from C5, and its top
  for (int i = 0; i < 6; ++i) {
    Tone a;
    a.harmonics = &BELL;
    a.start = i * 0.085;
    a.f0 = a.f1 = Note(notes[i]);
    a.length = i == 5 ? 0.7 : 0.45;
    a.decay = i == 5 ? 3.5 : 6;
    a.amp = i == 5 ? 0.55 : 0.42;
    a.pan = (i % 2 ? 0.45 : -0.45);
    AddTone(t, a);
  }
  // A shimmer on top.
  for (int i = 0; i < 8; ++i) {
    Tone s;
    s.harmonics = &SOFT;
    s.start = 0.45 + i * 0.04;
    s.f0 = s.f1 = Note(27 + (i % 3) * 4);
    s.length = 0.25;
    s.decay = 14;
    s.amp = 0.1;
    s.pan = i % 2 ? 0.8 : -0.8;
    AddTone(t, s);
  }
  Normalise(t, 0.7);
  return t;
}

Track GameOver() {
  Track t(1.9, true);
  const int notes[] = {-2, -5, -9, -14};  // G4, E4, C4, G3: a falling, gentle phrase
  for (int i = 0; i < 4; ++i) {
    Tone a;
    a.harmonics = &WARM;
    a.start = i * 0.28;
    a.f0 = a.f1 = Note(notes[i]);
    a.length = i == 3 ? 0.95 : 0.5;
    a.decay = i == 3 ? 2.5 : 4.5;
    a.vibrato = 0.004;
    a.amp = 0.45;
    a.pan = -0.3 + 0.2 * i;
    AddTone(t, a);
    a.f0 = a.f1 = a.f0 * 1.003;  // a slightly detuned twin: a soft chorus
    a.pan = -a.pan;
    a.amp = 0.25;
    AddTone(t, a);
  }
  Tone low;  // a low C under the last note
  low.harmonics = &SOFT;
  low.start = 0.84;
  low.f0 = low.f1 = Note(-33);
  low.length = 1.0;
  low.decay = 2.2;
  low.amp = 0.35;
  AddTone(t, low);
  Normalise(t, 0.65);
  return t;
}

Track PageTurn() {
  Track t(0.3, true);
  Hiss h;
  h.length = 0.28; h.f0 = 900; h.f1 = 3800; h.q = 0.9; h.rise = 0.09; h.amp = 1;
  h.pan0 = -0.6; h.pan1 = 0.6; h.seed = 8;
  AddHiss(t, h);
  Hiss flick = h;
  flick.start = 0.2; flick.length = 0.06; flick.f0 = flick.f1 = 5000; flick.rise = 0.005; flick.amp = 0.6;
  flick.pan0 = flick.pan1 = 0.6; flick.seed = 9;
  AddHiss(t, flick);
  Normalise(t, 0.5);
  return t;
}

Track EggRemove(int kind) {
  Track t(kind == 1 ? 0.16 : 0.26);
  Tone pop;
  pop.harmonics = &SOFT;
  pop.f0 = kind == 1 ? 950 : 1300;
  pop.f1 = kind == 1 ? 260 : 480;
  pop.length = kind == 1 ? 0.11 : 0.12;
  pop.decay = 22;
  AddTone(t, pop);
  AddClick(t, 0, 0.35, 0.35, 20 + kind);
  if (kind == 2) {  // and a little chime as the egg goes
    Tone c;
    c.harmonics = &BELL;
    c.start = 0.05;
    c.f0 = c.f1 = Note(22);
    c.length = 0.2;
    c.decay = 16;
    c.amp = 0.3;
    AddTone(t, c);
  }
  Normalise(t, 0.6);
  return t;
}

// Several rows at once: a quick rising run of bells over a bright swell of
// shimmer, ending on a high, ringing chord.
Track EggRemoveMany() {
  Track t(0.95, true);
  const int run[] = {10, 14, 17, 22, 26};  // G5 B5 D6 G6 B6
  for (int i = 0; i < 5; ++i) {
    Tone a;
    a.harmonics = &BELL;
    a.start = i * 0.055;
    a.f0 = a.f1 = Note(run[i]);
    a.length = i == 4 ? 0.75 : 0.32;
    a.decay = i == 4 ? 4.5 : 9;
    a.amp = i == 4 ? 0.5 : 0.38;
    a.pan = -0.6 + 0.3 * i;
    AddTone(t, a);
  }
  const int chord[] = {14, 17, 22};  // the chord the run lands on
  for (int i = 0; i < 3; ++i) {
    Tone c;
    c.harmonics = &SOFT;
    c.start = 0.22;
    c.f0 = c.f1 = Note(chord[i]);
    c.length = 0.7;
    c.decay = 4;
    c.amp = 0.22;
    c.pan = i == 0 ? -0.5 : (i == 2 ? 0.5 : 0);
    AddTone(t, c);
  }
  Hiss shimmer;
  shimmer.length = 0.6;
  shimmer.f0 = 2200;
  shimmer.f1 = 2900;
  shimmer.q = 2.5;
  shimmer.amp = 0.35;
  shimmer.rise = 0.18;
  shimmer.pan0 = -0.7;
  shimmer.pan1 = 0.7;
  shimmer.seed = 27;
  AddHiss(t, shimmer);
  Normalise(t, 0.7);
  return t;
}

Track EggRotate() {
  Track t(0.17);
  Hiss h;
  h.length = 0.16; h.f0 = 700; h.f1 = 2600; h.q = 2.2; h.rise = 0.07; h.amp = 1; h.seed = 11;
  AddHiss(t, h);
  Normalise(t, 0.45);
  return t;
}

Track LayEggs(int n) {
  // A mellow wooden note per size, up a pentatonic scale, with straw rustle.
  const int scale[8] = {-9, -7, -5, -2, 0, 3, 5, 7};  // C4 D4 E4 G4 A4 C5 D5 E5
  Track t(0.34);
  Tone a;
  a.harmonics = &MARIMBA;
  a.f0 = a.f1 = Note(scale[n - 1]);
  a.length = 0.32;
  a.decay = 9;
  AddTone(t, a);
  Hiss straw;
  straw.length = 0.12; straw.f0 = 2500; straw.f1 = 1800; straw.q = 0.8; straw.rise = 0.01; straw.amp = 0.35;
  straw.seed = 30 + n;
  AddHiss(t, straw);
  Normalise(t, 0.55);
  return t;
}

Track EggPlace(int size) {
  // Soft thuds, deeper and fuller for bigger formations.
  Track t(0.2 + 0.06 * size);
  for (int i = 0; i < size; ++i) {
    Tone thud;
    thud.harmonics = &SOFT;
    thud.start = i * 0.035;
    thud.f0 = 210 - 25 * size + 10 * i;
    thud.f1 = thud.f0 * 0.55;
    thud.length = 0.16;
    thud.decay = 20;
    thud.amp = 0.6 / (1 + i * 0.3);
    AddTone(t, thud);
    AddClick(t, i * 0.035, 0.12, 0.2, 40 + size * 4 + i);
  }
  Normalise(t, 0.6 + 0.05 * size);
  return t;
}

Track EggCrack() {
  Track t(0.32);
  Rng rng(50);
  // A quick run of sharp crackles, then the shell settling.
  for (int i = 0; i < 9; ++i) {
    double at = i < 5 ? i * 0.012 + rng.Range(0, 0.006) : 0.08 + rng.Range(0, 0.18);
    AddClick(t, at, i < 5 ? 1.0 : 0.35, 0.8, 60 + i);
  }
  Hiss body;
  body.length = 0.09; body.f0 = 3200; body.f1 = 1400; body.q = 1.2; body.rise = 0.003; body.amp = 0.5; body.seed = 51;
  AddHiss(t, body);
  Normalise(t, 0.7);
  return t;
}

Track EggCracking(int k) {
  // Ticks of an old egg: a short high click with a faint ring.
  Track t(0.06);
  Tone ring;
  ring.harmonics = &SOFT;
  ring.f0 = ring.f1 = k == 1 ? 2400 : k == 2 ? 2100 : 2750;
  ring.length = 0.05;
  ring.decay = 90;
  ring.amp = 0.5;
  AddTone(t, ring);
  AddClick(t, 0, 0.8, 0.9, 70 + k);
  Normalise(t, 0.5);
  return t;
}

// --- WAV images ---------------------------------------------------------------------------

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

int16_t ToS16(float v) { return int16_t(std::clamp(int(std::lround(v * 32767.0)), -32768, 32767)); }

enum class Format { Pcm16, Pcm8, Adpcm };

std::vector<int16_t> Interleaved(const Track& t) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < t.n(); ++i) {
    s.push_back(ToS16(t.l[i]));
    if (t.stereo()) s.push_back(ToS16(t.r[i]));
  }
  return s;
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& extra,
                          const std::vector<uint8_t>& data) {
  std::vector<uint8_t> w;
  PutTag(w, "RIFF");
  Put32(w, uint32_t(4 + 8 + fmt.size() + extra.size() + 8 + data.size() + (data.size() & 1)));
  PutTag(w, "WAVE");
  PutTag(w, "fmt ");
  Put32(w, uint32_t(fmt.size()));
  w.insert(w.end(), fmt.begin(), fmt.end());
  w.insert(w.end(), extra.begin(), extra.end());
  PutTag(w, "data");
  Put32(w, uint32_t(data.size()));
  w.insert(w.end(), data.begin(), data.end());
  if (data.size() & 1) w.push_back(0);  // chunks are padded to an even length
  return w;
}

std::vector<uint8_t> PcmWav(const Track& t, int bits) {
  int ch = t.stereo() ? 2 : 1;
  std::vector<uint8_t> fmt;
  Put16(fmt, 1);
  Put16(fmt, uint32_t(ch));
  Put32(fmt, RATE);
  Put32(fmt, uint32_t(RATE * ch * bits / 8));
  Put16(fmt, uint32_t(ch * bits / 8));
  Put16(fmt, uint32_t(bits));
  std::vector<uint8_t> data;
  for (int16_t s : Interleaved(t)) {
    if (bits == 16)
      Put16(data, uint16_t(s));
    else
      data.push_back(uint8_t(std::clamp((s + 32768 + 128) >> 8, 0, 255)));  // unsigned, centred on 128
  }
  return Riff(fmt, {}, data);
}

// --- Microsoft ADPCM -------------------------------------------------------------------------

const int ADAPT[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
const int COEF1[7] = {256, 512, 0, 192, 240, 460, 392};
const int COEF2[7] = {0, -256, 0, 64, 0, -208, -232};

struct ChannelCode {
  int predictor = 0, delta = 16;
  std::vector<uint8_t> nibbles;
  double error = 0;
};

// Encodes one channel's samples of a block (s[0], s[1] go in the header).
ChannelCode EncodeChannel(const int16_t* s, int count, int predictor, int delta) {
  ChannelCode c;
  c.predictor = predictor;
  c.delta = delta;
  int s2 = s[0], s1 = s[1];
  for (int i = 2; i < count; ++i) {
    int predicted = (s1 * COEF1[predictor] + s2 * COEF2[predictor]) >> 8;
    int diff = s[i] - predicted;
    int n = int(std::lround(double(diff) / delta));
    n = std::clamp(n, -8, 7);
    int decoded = std::clamp(predicted + n * delta, -32768, 32767);
    double e = decoded - s[i];
    c.error += e * e;
    c.nibbles.push_back(uint8_t(n & 15));
    s2 = s1;
    s1 = decoded;
    delta = std::max(16, (ADAPT[n & 15] * delta) >> 8);
  }
  return c;
}

std::vector<uint8_t> AdpcmWav(const Track& t) {
  const int ch = t.stereo() ? 2 : 1;
  const int blockAlign = 256 * ch;
  const int perBlock = (blockAlign - 7 * ch) * 2 / ch + 2;  // 500 frames
  std::vector<int16_t> frames = Interleaved(t);
  int total = int(frames.size()) / ch;
  std::vector<uint8_t> data;
  for (int start = 0; start < total; start += perBlock) {
    int count = std::min(perBlock, total - start);
    // A short last block needs at least 2 frames and an even number of
    // nibbles per byte: pad it with silence.
    int padded = std::max(2, count);
    if (ch == 1 && (padded - 2) % 2) ++padded;
    std::vector<int16_t> chan[2];
    for (int c = 0; c < ch; ++c)
      for (int i = 0; i < padded; ++i) chan[c].push_back(i < count ? frames[size_t(start + i) * ch + c] : int16_t(0));
    ChannelCode best[2];
    for (int c = 0; c < ch; ++c) {
      best[c].error = 1e300;
      for (int p = 0; p < 7; ++p)
        for (int d = 16; d <= 4096; d *= 2) {
          ChannelCode code = EncodeChannel(chan[c].data(), padded, p, d);
          if (code.error < best[c].error) best[c] = code;
        }
    }
    for (int c = 0; c < ch; ++c) data.push_back(uint8_t(best[c].predictor));
    for (int c = 0; c < ch; ++c) Put16(data, uint16_t(int16_t(best[c].delta)));
    for (int c = 0; c < ch; ++c) Put16(data, uint16_t(chan[c][1]));  // sample 1: the newer
    for (int c = 0; c < ch; ++c) Put16(data, uint16_t(chan[c][0]));  // sample 2: the older
    std::vector<uint8_t> nibbles;
    for (int i = 0; i < padded - 2; ++i)
      for (int c = 0; c < ch; ++c) nibbles.push_back(best[c].nibbles[size_t(i)]);
    for (size_t i = 0; i + 1 < nibbles.size(); i += 2) data.push_back(uint8_t((nibbles[i] << 4) | nibbles[i + 1]));
  }
  std::vector<uint8_t> fmt;
  Put16(fmt, 2);
  Put16(fmt, uint32_t(ch));
  Put32(fmt, RATE);
  Put32(fmt, uint32_t(RATE * blockAlign / perBlock));
  Put16(fmt, uint32_t(blockAlign));
  Put16(fmt, 4);
  Put16(fmt, 32);  // extra bytes
  Put16(fmt, uint32_t(perBlock));
  Put16(fmt, 7);
  for (int i = 0; i < 7; ++i) {
    Put16(fmt, uint16_t(int16_t(COEF1[i])));
    Put16(fmt, uint16_t(int16_t(COEF2[i])));
  }
  std::vector<uint8_t> fact;  // the length in frames, as ADPCM files carry it
  PutTag(fact, "fact");
  Put32(fact, 4);
  Put32(fact, uint32_t(total));
  return Riff(fmt, fact, data);
}

std::vector<uint8_t> Wav(const Track& t, Format f) {
  switch (f) {
    case Format::Pcm16: return PcmWav(t, 16);
    case Format::Pcm8: return PcmWav(t, 8);
    case Format::Adpcm: return AdpcmWav(t);
  }
  return {};
}

void PutBE32(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v >> 24));
  b.push_back(uint8_t(v >> 16));
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
}  // namespace

bool WriteSoundArchive(const std::string& path) {
  struct Entry {
    std::string name;
    std::vector<uint8_t> wav;
  };
  std::vector<Entry> entries;
  // Entries in slot order, each under the name the game loads its slot by.
  bool inOrder = true;
  auto add = [&](int slot, const Track& t, Format f) {
    inOrder = inOrder && slot == int(entries.size()) + 1;
    if (const char* name = GameSoundName(slot)) entries.push_back({name, Wav(t, f)});
  };
  // Clicks, the page, the laying notes and the crack in 16-bit PCM; the ticks,
  // pops and the swish in 8-bit PCM; tonal sounds in ADPCM, which keeps them
  // clean at a quarter of the size (the two jingles in stereo). Noisy sounds
  // stay PCM: ADPCM turns noise into audible grain.
  add(SOUND_SELECT1, Select(1), Format::Pcm16);
  add(SOUND_SELECT2, Select(2), Format::Pcm16);
  add(SOUND_SELECT3, Select(3), Format::Pcm16);
  add(SOUND_SELECT4, Select(4), Format::Pcm16);
  add(SOUND_OOPS, Oops(), Format::Adpcm);
  add(SOUND_LEVEL_UP, LevelUp(), Format::Adpcm);
  add(SOUND_GAME_OVER, GameOver(), Format::Adpcm);
  add(SOUND_PAGE_TURN, PageTurn(), Format::Pcm16);
  add(SOUND_EGG_REMOVE1, EggRemove(1), Format::Pcm8);
  add(SOUND_EGG_REMOVE2, EggRemove(2), Format::Pcm8);
  add(SOUND_EGG_ROTATE, EggRotate(), Format::Pcm8);
  for (int n = 1; n <= 8; ++n) add(SOUND_LAY_EGGS1 + n - 1, LayEggs(n), Format::Pcm16);
  for (int n = 1; n <= 3; ++n) add(SOUND_EGG_PLACE1 + n - 1, EggPlace(n), Format::Adpcm);
  add(SOUND_EGG_CRACK, EggCrack(), Format::Pcm16);
  for (int n = 1; n <= 3; ++n) add(SOUND_EGG_CRACKING1 + n - 1, EggCracking(n), Format::Pcm8);
  add(SOUND_EGG_REMOVE_MANY, EggRemoveMany(), Format::Adpcm);
  if (!inOrder || entries.size() != size_t(GAME_SOUND_COUNT)) {
    std::fprintf(stderr, "mkdata: the sounds do not fill the game's %d slots in order\n", GAME_SOUND_COUNT);
    return false;
  }

  std::vector<uint8_t> out;
  PutBE32(out, uint32_t(entries.size()));
  uint32_t offset = 0;
  for (const Entry& e : entries) {
    PutBE32(out, uint32_t(e.wav.size()));
    PutBE32(out, offset);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
    offset += uint32_t(e.wav.size());
  }
  for (const Entry& e : entries) out.insert(out.end(), e.wav.begin(), e.wav.end());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}
