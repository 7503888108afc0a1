// COPYFOLDER: a folder of one loaded volume, with everything below it, into a
// folder of another volume (or of the same one).
#pragma once

#include <string>

#include "support/transfer_counts.h"

struct prodos_image;

// Copies the source folder (a ProDOS path; the volume's own path copies every
// file and folder of the volume) into the destination folder, which is made
// as ADDFOLDER makes its target: /SRC/A into /DST/X gives /DST/X/A, /SRC into
// /DST/X gives the volume's files and folders in /DST/X. A folder that exists
// there already is copied into; a file of a name that is taken is refused with
// ADDFILE's message. What is copied is listed before anything changes, so a
// copy into a folder of its own source (within one image) never copies its
// own copies. Each file is announced with "      o Copy File  : %s\n" and its
// path on the destination, each folder made with "      + Add Folder : %s\n";
// each file is copied as copy_file_entry copies it, files before folders. A
// folder made for the copy takes its source's dates, access byte, aux type and
// version bytes, in its entry and its header; one that was there keeps its own.
// Files, folders made and errors are counted in `counts`. The destination is
// written once at the end, and only when every file and folder came over:
// after any error nothing is written, "    => Nothing written : '%s' is left
// as it was.\n" says so with the destination image's path, and the files and
// folders counted are set back to 0. A source folder that is not found is one
// error, and nothing else is done.
void copy_folder(const prodos_image& source, const std::string& source_folder_path, prodos_image& destination,
                 const std::string& destination_folder_path, transfer_counts& counts);
