/*
 * Turns the study model into one JSON text by joining strings. Small helpers write a string, a
 * list and a number; a function for each section builds its object from them, and StudyMessage
 * gathers the model once and joins the sections. Machine times in nanoseconds leave as seconds, a
 * frame's ticks as fractions of the frame. Pixels are not copied: the text carries their address,
 * which is of use only while that memory stays in place.
 */
#include "host/web/study_message.h"

#include <cstdint>
#include <cstdio>

#include "host/core/seek.h"
#include "host/core/study.h"

namespace {

// A JSON string of text without quotes, backslashes or control characters.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // The cast keeps bytes from 0x80 up, which are negative where char is signed and would
    // otherwise be dropped with the control characters, breaking UTF-8 text.
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

// Joins what each returns with commas and escapes nothing, so each must return valid JSON; an
// empty list gives [].
template <typename List, typename Each>
std::string Array(const List& list, Each each) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ',';
    first = false;
    out += each(item);
  }
  return out + "]";
}

// Keeps nine significant digits: 1234.56789012 leaves as 1234.56789.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string Music(const StudyMusic& m) {
  std::string rows = "[";
  // Cells lie row after row: with four channels, row 2, channel 1 is cell 9. With no music playing
  // the loop ends at once and rows is [].
  for (int r = 0; r < kStudyRows && m.playing; ++r) {
    if (r) rows += ',';
    std::vector<std::string> cells;
    for (int c = 0; c < m.channels; ++c) cells.push_back(StudyCellText(m.cells[r * m.channels + c]));
    rows += Array(cells, Quoted);
  }
  rows += "]";
  std::vector<int> levels;
  std::vector<std::string> samples;
  for (int c = 0; c < m.channels; ++c) {
    levels.push_back(m.channel[c].level);
    samples.push_back(m.channel[c].instrument);
  }
  auto number = [](int v) { return std::to_string(v); };
  return "{\"playing\":" + std::string(m.playing ? "true" : "false") + ",\"orders\":" + Array(m.orders, number) +
         ",\"position\":" + number(m.position) + ",\"pattern\":" + number(m.pattern) + ",\"row\":" + number(m.row) +
         ",\"firstRow\":" + number(m.first_row) + ",\"rows\":" + rows + ",\"levels\":" + Array(levels, number) +
         ",\"samples\":" + Array(samples, Quoted) + ",\"cues\":" + Array(m.cues, [](const StudyCue& c) {
           // kNever leaves as null, so it cannot be read as a moment in seconds.
           return "{\"position\":" + std::to_string(c.position) + ",\"row\":" + std::to_string(c.row) +
                  ",\"at\":" + (c.at == pc::kNever ? std::string("null") : Number(c.at / 1e9)) + "}";
         }) + "}";
}

std::string Picture(const StudyPicture& p) {
  auto number = [](int v) { return std::to_string(v); };
  return "{\"dac\":" + Array(p.dac, number) + ",\"mode\":" + number(p.mode) + ",\"startAddress\":" +
         number(p.start_address) + ",\"maxScanLine\":" + number(p.max_scan_line) + ",\"scene\":" + Quoted(p.scene) +
         ",\"sceneFrames\":" + std::to_string(p.scene_frames) + ",\"fps\":" + Number(p.frames_per_second) +
         ",\"machineTime\":" + Number(p.machine_time / 1e9) + ",\"clock\":" + Quoted(p.clock) + "}";
}

std::string Frame(const StudyFrame& f) {
  const std::vector<StudyColumn> columns = StudyColumns(f, kStudyMessageColumns);
  std::string kinds = "[";
  for (int k = 0; k < kStudyAccessKinds; ++k) {
    if (k) kinds += ',';
    kinds += '[';
    bool first = true;
    for (int c = 0; c < kStudyMessageColumns && f.known; ++c) {
      // Only columns with accesses are listed, as a flat run of column and count: 3 in column 5
      // and 1 in column 9 give [5,3,9,1]. An unknown frame still gets one list for each kind, all
      // empty.
      if (columns[c][k] == 0) continue;
      if (!first) kinds += ',';
      first = false;
      kinds += std::to_string(c) + ',' + std::to_string(columns[c][k]);
    }
    kinds += ']';
  }
  kinds += "]";
  // A double, so that the ticks divide into fractions: in a frame from 100 to 300, a tick at 150
  // gives 0.25.
  const double span = static_cast<double>(f.end - f.begin);
  return "{\"known\":" + std::string(f.known ? "true" : "false") + ",\"number\":" + std::to_string(f.number - 1) +
         ",\"columns\":" + std::to_string(kStudyMessageColumns) + ",\"kinds\":" + kinds + ",\"dropped\":" +
         std::to_string(f.dropped) + ",\"ticks\":" + Array(f.ticks, [&](pc::MachineNs t) {
           return Number((t - f.begin) / span);
         }) + ",\"shown\":[" + Number(kStudyShownFrom) + "," + Number(kStudyShownTo) + "]}";
}

std::string Workings(const std::vector<StudyWorking>& workings) {
  return Array(workings, [](const StudyWorking& w) {
    const show::WorkingsPicture& p = *w.picture;
    std::vector<std::string> lines;
    for (int l = 0; l < p.line_count; ++l) {
      const show::WorkingsLine& line = p.lines[l];
      // Each line is already a JSON array here, so the list below passes the strings on unquoted.
      lines.push_back("[" + std::to_string(line.x0) + "," + std::to_string(line.y0) + "," + std::to_string(line.x1) +
                      "," + std::to_string(line.y1) + "]");
    }
    return "{\"name\":" + Quoted(w.name) + ",\"width\":" + std::to_string(p.width) + ",\"height\":" +
           std::to_string(p.height) + ",\"grey\":" + (p.colours == show::WorkingsColours::kGrey ? "true" : "false") +
           ",\"pixels\":" + std::to_string(reinterpret_cast<uintptr_t>(p.pixels.data())) + ",\"lines\":" +
           Array(lines, [](const std::string& s) { return s; }) + "}";
  });
}

// The run's scenes and its end, for the view's own timeline (machine seconds).
std::string Run() {
  // Until the run is known the object keeps its shape, and neither SceneStarts nor RunEnd is
  // asked.
  if (!RunKnown()) return "{\"scenes\":[],\"end\":0}";
  return "{\"scenes\":" + Array(SceneStarts(), [](const SceneStart& s) {
           return "{\"name\":" + Quoted(s.name) + ",\"at\":" + Number(s.at / 1e9) + "}";
         }) + ",\"end\":" + Number(RunEnd() / 1e9) + "}";
}

}  // namespace

std::string StudyMessage() {
  const StudyModel& m = GatherStudy();
  return "{\"music\":" + Music(m.music) + ",\"picture\":" + Picture(m.picture) + ",\"frame\":" + Frame(m.frame) +
         ",\"workings\":" + Workings(m.workings) + ",\"run\":" + Run() + "}";
}
