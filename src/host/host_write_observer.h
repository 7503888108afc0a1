// A hook for the tests of crash safety: every change that the program makes to
// host files through the host layer (new files, writes, lengths, syncs,
// removals, renames and folder syncs), reported in the order it is made.
// Replaying a prefix of them gives what a kill at that point leaves on the
// disk; dropping some of those that no sync covers gives what a power cut can
// leave. No observer is set outside the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class host_write_observer {
 public:
  virtual ~host_write_observer() = default;
  virtual void created(const std::string& path) = 0;  // a new, empty file
  virtual void written(const std::string& path, uint64_t offset, std::span<const uint8_t> bytes) = 0;
  virtual void resized(const std::string& path, uint64_t length) = 0;
  virtual void synced(const std::string& path) = 0;  // the file's bytes are on the disk
  virtual void removed(const std::string& path) = 0;
  virtual void renamed(const std::string& from, const std::string& to) = 0;
  // The names in the folder that holds `path` are on the disk.
  virtual void folder_synced(const std::string& path) = 0;
};

// nullptr (the default) reports to no one.
void set_host_write_observer(host_write_observer* observer);
host_write_observer* host_write_watcher();
