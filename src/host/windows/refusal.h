// The refusals a test may set (host_failure.h) as the Win32 calls give them.
#pragma once

// true, with the last error set and the failure noted, when the refusal in
// force refuses a call that writes a file's bytes (`writes_bytes`) or one that
// opens for writing or changes names.
bool refuse_as_set(bool writes_bytes);
// Notes GetLastError() as the reason of a call that failed, and gives false.
bool note_failure();
