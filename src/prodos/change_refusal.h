// Why a loaded volume must not be changed, asked by every command that would
// change one before it changes anything: a ShrinkIt archive (only read), a
// write-protected disk, an image whose checksum does not match its data (a
// checksum written now would vouch for damage), a bitmap that lies on the
// boot blocks or the volume directory (writing it would overwrite entries).
#pragma once

#include "prodos/image.h"
#include "support/status.h"

// The first of those refusals that holds, or success.
status refuse_change(const prodos_image& image);
