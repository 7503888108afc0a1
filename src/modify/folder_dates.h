// Redating a folder on the volume: the creation and modification dates of its
// entry, and the creation date that its header repeats.
#pragma once

#include "prodos/entry.h"
#include "prodos/name_rules.h"

struct prodos_image;

// Writes both dates into the folder's entry (in memory and on the volume) and
// the creation date into its header.
void set_folder_dates(prodos_image& image, file_descriptive_entry& folder, prodos_date_time creation,
                      prodos_date_time modification);
