// CATALOG of a partitioned drive named without a partition: one line per
// partition (its number, first block, block count, type, the volume it holds
// and that volume's free blocks), or the same as the "drive" member of a JSON
// listing.
#pragma once

struct drive_listing;
class json_writer;

void print_drive_catalog(const drive_listing& drive);
void write_drive_catalog_json(const drive_listing& drive, json_writer& json);
