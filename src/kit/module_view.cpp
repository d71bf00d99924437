#include "kit/module_view.h"

#include <xmp.h>

#include <algorithm>

#include "kit/playback.h"

namespace kit {
namespace {

const xmp_module* Module() {
  const PlaybackView view = PlaybackForView();
  if (!view.context) return nullptr;
  xmp_module_info mi{};
  xmp_get_module_info(static_cast<xmp_context>(view.context), &mi);
  return mi.mod;
}

// libxmp keeps an S3M effect under its own number; the letter a tracker shows.
// The S commands it keeps as the extended effect with some sub-commands moved.
struct EffectLetter {
  uint8_t fxt;
  char letter;
};
constexpr EffectLetter kEffectLetters[] = {
    {0xa3, 'A'}, {0x0b, 'B'}, {0x0d, 'C'}, {0x0a, 'D'}, {0x02, 'E'}, {0x01, 'F'}, {0x03, 'G'},
    {0x04, 'H'}, {0x1d, 'I'}, {0xb4, 'J'}, {0x06, 'K'}, {0x05, 'L'}, {0x09, 'O'}, {0x1b, 'Q'},
    {0x07, 'R'}, {0x0e, 'S'}, {0xab, 'T'}, {0xac, 'U'}, {0x10, 'V'},
};
constexpr uint8_t kSetPan = 0x08;  // from S8x (the pan << 4) or from Xxx (twice the pan)
// Extended sub-commands libxmp keeps under another number than S3M's S.
constexpr uint8_t kExtendedToS[16] = {0x0, 0x1, 0x2, 0x1, 0x3, 0x2, 0xB, 0x4, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF};

void SetEffect(uint8_t fxt, uint8_t fxp, PatternCell* cell) {
  if (fxt == 0 && fxp == 0) return;
  if (fxt == kSetPan) {
    const bool coarse = (fxp & 0x0F) == 0;
    cell->effect = coarse ? 'S' : 'X';
    cell->param = coarse ? static_cast<uint8_t>(0x80 | fxp >> 4) : static_cast<uint8_t>(fxp / 2);
    return;
  }
  for (const EffectLetter& e : kEffectLetters) {
    if (e.fxt != fxt) continue;
    cell->effect = e.letter;
    cell->param = fxt == 0x0e ? static_cast<uint8_t>(kExtendedToS[fxp >> 4] << 4 | (fxp & 0x0F)) : fxp;
    return;
  }
  cell->effect = '?';
  cell->param = fxp;
}

struct SongTimes {
  const std::vector<uint8_t>* module = nullptr;  // what they were computed for
  pc::MachineNs start = 0;
  std::vector<int64_t> first_sample;  // by order position; -1 never reached
};
SongTimes song_times;

// Plays the song through once in a context of its own, in the format the run
// plays it in, noting the sample at which each order position first sounds.
void ComputeSongTimes(const PlaybackView& view) {
  song_times = SongTimes{view.module, view.start, {}};
  xmp_context ctx = xmp_create_context();
  if (!ctx) return;
  if (xmp_load_module_from_memory(ctx, view.module->data(), static_cast<long>(view.module->size())) == 0) {
    int flags = 0;
    if (view.format.bits == 8) flags |= XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED;
    if (view.format.channels == 1) flags |= XMP_FORMAT_MONO;
    const int bytes_per_frame = view.format.channels * view.format.bits / 8;
    if (xmp_start_player(ctx, view.format.rate_hz, flags) == 0) {
      int64_t samples = 0;
      for (;;) {
        if (xmp_play_frame(ctx) != 0) break;
        xmp_frame_info fi{};
        xmp_get_frame_info(ctx, &fi);
        if (fi.loop_count > 0 || fi.buffer_size < bytes_per_frame) break;
        if (fi.pos >= static_cast<int>(song_times.first_sample.size())) song_times.first_sample.resize(fi.pos + 1, -1);
        if (song_times.first_sample[fi.pos] < 0) song_times.first_sample[fi.pos] = samples;
        samples += fi.buffer_size / bytes_per_frame;
      }
      xmp_end_player(ctx);
    }
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
}

}  // namespace

bool ModuleLoaded() { return Module() != nullptr; }

int ModuleChannels() {
  const xmp_module* m = Module();
  return m ? std::min(m->chn, kMaxViewChannels) : 0;
}

std::vector<uint8_t> ModuleOrders() {
  const xmp_module* m = Module();
  if (!m) return {};
  return std::vector<uint8_t>(m->xxo, m->xxo + m->len);
}

int PatternRows(int pattern) {
  const xmp_module* m = Module();
  if (!m || pattern < 0 || pattern >= m->pat) return 0;
  return m->xxp[pattern]->rows;
}

PatternCell ModuleCell(int pattern, int row, int channel) {
  PatternCell cell;
  const xmp_module* m = Module();
  if (!m || pattern < 0 || pattern >= m->pat || channel < 0 || channel >= m->chn) return cell;
  const xmp_track* track = m->xxt[m->xxp[pattern]->index[channel]];
  if (row < 0 || row >= track->rows) return cell;
  const xmp_event& e = track->event[row];
  if (e.note == XMP_KEY_OFF || e.note == XMP_KEY_CUT) {
    cell.key_off = true;
  } else if (e.note > 12 && e.note <= 132) {
    cell.note = static_cast<uint8_t>(e.note - 12);  // libxmp counts from an octave below C-0
  }
  cell.instrument = e.ins;
  if (e.vol > 0) cell.volume = static_cast<int8_t>(std::min(e.vol - 1, 64));
  SetEffect(e.fxt, e.fxp, &cell);
  return cell;
}

std::string InstrumentName(int instrument) {
  const xmp_module* m = Module();
  if (!m || instrument < 1 || instrument > m->ins) return "";
  return std::string(m->xxi[instrument - 1].name);
}

const ChannelsNow& ChannelsSounding() { return *PlaybackForView().channels; }

pc::MachineNs PositionStartTime(int position) {
  const PlaybackView view = PlaybackForView();
  if (!view.context || !view.playing || position < 0) return pc::kNever;
  if (song_times.module != view.module || song_times.start != view.start) ComputeSongTimes(view);
  if (position >= static_cast<int>(song_times.first_sample.size()) || song_times.first_sample[position] < 0) {
    return pc::kNever;
  }
  return view.start + pc::CeilDiv(static_cast<__int128>(song_times.first_sample[position]) * 1000000000,
                                  view.format.rate_hz);
}

}  // namespace kit
