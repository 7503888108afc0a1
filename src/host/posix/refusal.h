// The refusals a test may set (host_failure.h) as the POSIX calls give them.
#pragma once

// The errno that the refusal in force gives a call that writes a file's bytes
// (`writes_bytes`) or one that opens for writing or changes names; 0 when the
// call goes on.
int refused_errno(bool writes_bytes);
// true, with errno set and the failure noted, when such a call is refused.
bool refuse_as_set(bool writes_bytes);
