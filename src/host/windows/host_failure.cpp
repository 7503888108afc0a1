// The system's messages on Windows, in the user's language, and the error
// codes of the refusals a test may set.
#include "host/host_failure.h"

#include <windows.h>

#include <string>

#include "host/windows/refusal.h"
#include "host/windows/wide_text.h"

std::string host_system_message(int system_code) {
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(system_code), 0, reinterpret_cast<wchar_t*>(&text),
                                0, nullptr);
  if (length == 0 || text == nullptr) return "Windows error " + std::to_string(system_code);
  std::string message = utf8_from_wide(text, length);
  LocalFree(text);
  return message;
}

bool refuse_as_set(bool writes_bytes) {
  DWORD code = 0;
  if (host_refusal_in_force() == host_refusal::full_disk && writes_bytes) code = ERROR_DISK_FULL;
  if (host_refusal_in_force() == host_refusal::read_only_file_system) code = ERROR_WRITE_PROTECT;
  if (code == 0) return false;
  SetLastError(code);
  host_note_failure(static_cast<int>(code));
  return true;
}

bool note_failure() {
  host_note_failure(static_cast<int>(GetLastError()));
  return false;
}
