// CATALOG --json: the volume's fields and one object per file and folder, in
// the order the listing shows them, as members of a JSON document that the
// caller has opened. docs/json-schema.md describes every field.
#pragma once

class json_writer;
struct prodos_image;

// The "volume" member: the volume directory header's fields, the container
// kind and the block counts.
void write_volume_json(const prodos_image& image, json_writer& json);

// The "volume" and "entries" members.
void write_catalog_json(const prodos_image& image, json_writer& json);
