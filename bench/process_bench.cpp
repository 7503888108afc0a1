// Whole-process timings of prodisk's commands on two full-size volumes, next to
// `cat IMAGE > /dev/null` and `cp -r` of an extracted tree, with the peak
// memory of each process. A benchmark, not a test: it prints a table and
// asserts nothing.
//
// Each row is one command line, the row it is compared with (if any) and a step
// that prepares each run without being timed. A command that changes a volume
// (ADDFILE, ADDFOLDER, ...) gets rows whose preparation copies a fresh image;
// see fresh_copy below.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_volumes.h"
#include "tree_volume.h"
#include "process_timing.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using bench::process_measure;

namespace {

constexpr int timed_runs = 5;

struct bench_row {
  std::string label;
  std::vector<std::string> command;
  std::string compared_with;           // label of an earlier row, or empty
  std::string target;                  // what the row should reach, for the reader
  std::function<void()> prepare = [] {};  // before every run, not timed
};

struct row_result {
  double wall_ms;  // median of the timed runs
  long peak_kb;    // largest of the runs
  bool failed;
};

row_result measure_row(const bench_row& row, const std::string& working_folder) {
  std::vector<double> walls;
  long peak_kb = 0;
  bool failed = false;
  for (int run = 0; run <= timed_runs; ++run) {  // run 0 warms the caches
    row.prepare();
    process_measure measure = bench::run_measured(row.command, working_folder);
    failed = failed || measure.exit_code != 0;
    if (run == 0) continue;
    walls.push_back(measure.wall_ms);
    peak_kb = std::max(peak_kb, measure.peak_kb);
  }
  std::sort(walls.begin(), walls.end());
  return {walls[walls.size() / 2], peak_kb, failed};
}

// Preparation that removes what the previous run left, so each run starts clean.
std::function<void()> remove_first(const fs::path& path) {
  return [path] { fs::remove_all(path); };
}

// Preparation for a command that changes its image: a fresh copy every run.
std::function<void()> fresh_copy(const fs::path& original, const fs::path& copy) {
  return [original, copy] { fs::copy_file(original, copy, fs::copy_options::overwrite_existing); };
}

// The rows of one volume: reading commands against `cat`, extraction against `cp -r`.
void add_volume_rows(std::vector<bench_row>& rows, const std::string& prodisk, const std::string& name,
                     const fs::path& folder, const std::string& image, const std::string& volume_name,
                     bool with_targets) {
  std::string cat = "cat " + name;
  std::string copy = "cp -r " + name;
  fs::path extracted = folder / ("extract-" + name);
  fs::path reference = folder / ("reference-" + name);
  fs::path copied = folder / ("copy-" + name);
  auto target = [with_targets](const char* text) { return with_targets ? std::string(text) : std::string(); };
  rows.push_back({cat, {"cat", image}, "", ""});
  rows.push_back({"CATALOG " + name, {prodisk, "CATALOG", image}, cat, "<= 2x, <= 16 MB"});
  rows.push_back({"CATALOG -V " + name, {prodisk, "CATALOG", image, "-V"}, cat, ""});
  rows.push_back({"CHECKVOLUME " + name, {prodisk, "CHECKVOLUME", image}, cat, target("<= 3x")});
  rows.push_back({"CHECKVOLUME -V " + name, {prodisk, "CHECKVOLUME", image, "-V"}, cat, ""});
  rows.push_back({copy, {"cp", "-r", (reference / volume_name).string(), copied.string()}, "", "",
                  remove_first(copied)});
  rows.push_back({"EXTRACTVOLUME " + name, {prodisk, "EXTRACTVOLUME", image, extracted.string()}, copy,
                  target("<= 1.5x"), remove_first(extracted)});
}

// DELETEFOLDER and MOVEFOLDER of a tree of `files` files, each run on a fresh
// copy, next to `cp` of the image: twice the files should take twice the time
// beyond the load, not four times.
void add_tree_rows(std::vector<bench_row>& rows, const std::string& prodisk, const fs::path& folder,
                   const std::string& name, int files) {
  std::string image = (folder / ("tree-" + name + ".po")).string();
  std::string copy = (folder / ("work-" + name + ".po")).string();
  bench::build_folder_tree_volume(image, files);
  std::string cp = "cp " + name;
  rows.push_back({cp, {"cp", image, copy}, "", ""});
  rows.push_back({"DELETEFOLDER " + name, {prodisk, "DELETEFOLDER", copy, "/BENCH/TREE"}, cp, "linear",
                  fresh_copy(image, copy)});
  rows.push_back({"MOVEFOLDER " + name, {prodisk, "MOVEFOLDER", copy, "/BENCH/TREE", "/BENCH/TARGET"}, cp,
                  "linear", fresh_copy(image, copy)});
}

void print_table(const std::vector<bench_row>& rows, const std::map<std::string, row_result>& results) {
  std::printf("%-20s %10s %10s %9s  %-16s %s\n", "command", "wall ms", "peak MB", "ratio", "compared with",
              "target");
  for (const bench_row& row : rows) {
    const row_result& result = results.at(row.label);
    std::string ratio = "";
    if (!row.compared_with.empty()) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2fx", result.wall_ms / results.at(row.compared_with).wall_ms);
      ratio = text;
    }
    std::printf("%-20s %10.1f %10.1f %9s  %-16s %s%s\n", row.label.c_str(), result.wall_ms,
                static_cast<double>(result.peak_kb) / 1024.0, ratio.c_str(), row.compared_with.c_str(),
                row.target.c_str(), result.failed ? "  (a run failed)" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string prodisk = argc > 1 ? argv[1] : PRODISK_BINARY;
  test_support::temp_folder folder;
  std::printf("Building the volumes in %s ...\n", folder.path().c_str());
  std::fflush(stdout);
  std::string many = folder.file("many.po");
  std::string one = folder.file("one.po");
  bench::build_many_folders_volume(many);
  bench::build_one_big_folder_volume(one);
  // The trees that `cp -r` copies: the extractions of the two volumes.
  bench::run_measured({prodisk, "EXTRACTVOLUME", many, folder.file("reference-(c)")}, "");
  bench::run_measured({prodisk, "EXTRACTVOLUME", one, folder.file("reference-(d)")}, "");

  std::vector<bench_row> rows;
  add_volume_rows(rows, prodisk, "(c)", folder.path(), many, "MANY", true);
  add_volume_rows(rows, prodisk, "(d)", folder.path(), one, "ONE", false);
  add_tree_rows(rows, prodisk, folder.path(), "(t1k)", 1000);
  add_tree_rows(rows, prodisk, folder.path(), "(t2k)", 2000);

  std::map<std::string, row_result> results;
  for (const bench_row& row : rows) results[row.label] = measure_row(row, folder.path().string());
  std::printf("Median of %d runs after one warm-up run; (c) 3,010 files in 100 folders, (d) 2,000 files in one folder;\n"
              "(t1k), (t2k): DELETEFOLDER and MOVEFOLDER of a tree of 1,000 or 2,000 files in folders of 50.\n",
              timed_runs);
  print_table(rows, results);
  return 0;
}
