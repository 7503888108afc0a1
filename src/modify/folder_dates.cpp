#include "modify/folder_dates.h"

#include "prodos/entry_codec.h"
#include "prodos/entry_decoding.h"
#include "prodos/image.h"

void set_folder_dates(prodos_image& image, file_descriptive_entry& folder, prodos_date_time creation,
                      prodos_date_time modification) {
  folder.file_creation_date = decode_prodos_date(creation.date_word);
  folder.file_creation_time = decode_prodos_time(creation.time_word);
  folder.file_modification_date = decode_prodos_date(modification.date_word);
  folder.file_modification_time = decode_prodos_time(modification.time_word);

  block_bytes block = read_block(image, folder.block_location);
  auto bytes = entry_bytes_at(block, folder.entry_offset);
  stored_entry stored = decode_stored_entry(bytes);
  stored.file_creation = creation;
  stored.file_modification = modification;
  encode_stored_entry(stored, bytes);
  write_block(image, folder.block_location, block.data());

  block_bytes key = read_block(image, folder.key_pointer_block);
  stored_subdirectory_header header = decode_stored_subdirectory_header(key);
  header.folder_creation = creation;
  encode_stored_subdirectory_header(header, key);
  write_block(image, folder.key_pointer_block, key.data());
}
