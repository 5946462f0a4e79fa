/*
 * cdsengine.h: the only door into the dataset engine (libcdsengine.so).
 *
 * The engine holds the records of one dataset, orders them, logs the changes
 * posted to them and serializes everything into a data packet, in a binary
 * form or an XML form (docs/packet-format.md describes every byte).
 *
 * The library exports one symbol, cds_get_api(), which returns a table of
 * function pointers for the interface version asked for. Everything else is
 * reached through that table, over opaque handles.
 *
 * Conventions, for every function in the table unless its comment says
 * otherwise:
 *  - It returns CDS_OK (0) on success, or a cds_status kind on failure. After
 *    a failure, last_error() gives the engine's text for it: code page 950
 *    bytes, zero-terminated, owned by the engine, valid until the next call
 *    on the same thread.
 *  - Out-parameters are written only on success.
 *  - Handles are used on one thread at a time; the engine takes no locks.
 *  - Texts (names, string values) are byte strings with an explicit length;
 *    they need not be zero-terminated and may contain zero bytes.
 *  - Pointers the engine returns into its own data (field names, string and
 *    blob values) stay valid until the next call that changes that data
 *    (insert, append_records, modify, delete, set_order, set_param, set_field_prop,
 *    release_data).
 */
#ifndef CDSENGINE_H
#define CDSENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CDS_ENGINE_BUILD)
#define CDS_EXPORT __attribute__((visibility("default")))
#else
#define CDS_EXPORT
#endif

/* The interface version this header describes. Version 2 adds the reading
 * of a packet in pieces (probe_packet, check_packet) at the end of the
 * table; version 3 adds the reading of the change log and its undoing
 * (change_at, get_logged_value, cancel_changes) and the streamed save
 * (save_streamed) after them; version 4 adds the reading of one field's
 * values for a run of positions (get_values) and the appending of many
 * records in one call (append_records) after save_streamed, and a packet's
 * memory given to the caller to fill (new_packet) after them. A library
 * asked for an earlier version gives the table without the later entries. */
#define CDS_API_VERSION 4u
/* The name of the one exported entry point, for dlsym(). */
#define CDS_ENTRY_POINT_NAME "cds_get_api"

/* ---- Status values ------------------------------------------------------ */

typedef enum cds_status {
  CDS_OK = 0,
  CDS_INVALID_ARGUMENT = 1, /* a bad handle, index, type or value */
  CDS_CORRUPTION = 2,       /* the packet is damaged or not a packet */
  CDS_NOT_FOUND = 3,        /* no such record, field or name */
  CDS_NO_MEMORY = 4,        /* an allocation failed */
  CDS_UNSUPPORTED = 5,      /* a valid request the engine does not serve */
  CDS_CONSTRAINT = 6        /* a value breaks a field's rule (required, size) */
} cds_status;

/* The status of creating an engine object (create_data, load), a 32-bit
 * code in the form the system uses for object creation: 0 is success; on
 * failure the high bit is set. Codes 0x8007xxxx carry a POSIX errno in
 * their low 16 bits (0x8007000C is out of memory); the caller shows the
 * system's text for that errno, or "OLE error %.8x" for any other code. */
typedef uint32_t cds_create_status;
#define CDS_CREATE_OK 0u
#define CDS_CREATE_ERRNO(e) (0x80070000u | ((uint32_t)(e)&0xFFFFu))

/* ---- Field types and values --------------------------------------------- */

typedef enum cds_field_type {
  CDS_FT_STRING = 1,     /* fixed-size string, code page 950 bytes; size = max bytes */
  CDS_FT_WIDESTRING = 2, /* UTF-16LE; size = max UTF-16 code units */
  CDS_FT_INT16 = 3,
  CDS_FT_INT32 = 4,
  CDS_FT_INT64 = 5,
  CDS_FT_UINT16 = 6,
  CDS_FT_AUTOINC = 7, /* 32-bit integer the engine assigns on insert when null */
  CDS_FT_BOOLEAN = 8,
  CDS_FT_FLOAT = 9,     /* IEEE double */
  CDS_FT_CURRENCY = 10, /* IEEE double, shown as money */
  CDS_FT_DATE = 11,     /* int32: day number, 0001-01-01 being day 1 */
  CDS_FT_TIME = 12,     /* int32: milliseconds since midnight */
  CDS_FT_DATETIME = 13, /* double: day number as for DATE, plus the fraction of the day */
  CDS_FT_MEMO = 14,     /* text of any length, code page 950 */
  CDS_FT_BLOB = 15      /* bytes of any length */
} cds_field_type;

/* Field flags in cds_field_info.flags. */
#define CDS_FIELD_REQUIRED 0x1u
#define CDS_FIELD_READONLY 0x2u
#define CDS_FIELD_HIDDEN 0x4u

/* The kind of a cds_value: which member of the union holds it. */
typedef enum cds_value_kind {
  CDS_VK_NULL = 0,
  CDS_VK_INT = 1,    /* i: integers, auto-increment, date, time, boolean (0/1) */
  CDS_VK_DOUBLE = 2, /* d: float, currency, date-time */
  CDS_VK_BYTES = 3   /* bytes: string, wide string, memo, blob; parameter texts */
} cds_value_kind;

/* A typed value: a field value, a parameter or a property. */
typedef struct cds_value {
  cds_value_kind kind;
  union {
    int64_t i;
    double d;
    struct {
      const void* data; /* kind BYTES: not owned; see lifetimes above */
      size_t size;
    } bytes;
  } u;
} cds_value;

/* A field, as described by the engine or given to create_data. */
typedef struct cds_field_info {
  const char* name; /* code page 950 bytes */
  size_t name_size;
  cds_field_type type;
  uint32_t size;      /* strings: maximum length; 0 for other types */
  uint32_t precision; /* currency and float: digits; 0 when unset */
  uint32_t flags;     /* CDS_FIELD_* */
} cds_field_info;

/* The two forms of a packet. load() tells them apart by their first bytes. */
typedef enum cds_packet_form { CDS_FORM_BINARY = 0, CDS_FORM_XML = 1 } cds_packet_form;

/* A record's identity: stable from its insertion or the load until it is
 * deleted or the data is released; never reused within one cds_data. */
typedef uint64_t cds_record_id;

/* The loaded data of one dataset: records, fields, parameters, change log
 * and the ordering in force. */
typedef struct cds_data cds_data;

/* Gives the next bytes of a packet, in order from its first: fills up to
 * `size` bytes at `buffer` and sets *got to their number, 0 only at the end
 * of the packet. Returns 0, or non-zero when the bytes cannot be read; the
 * caller's own context then says why, and the engine gives up with
 * CDS_UNSUPPORTED. */
typedef int (*cds_read_fn)(void* context, void* buffer, size_t size, size_t* got);

/* Takes the next `size` bytes of a packet, in order from its first.
 * Returns 0, or non-zero when they cannot be written; the caller's own
 * context then says why, and the engine gives up with CDS_UNSUPPORTED. */
typedef int (*cds_write_fn)(void* context, const void* bytes, size_t size);

/* What the header of a packet tells, without its records. */
typedef struct cds_packet_summary {
  cds_packet_form form;
  uint32_t version; /* the binary form's version */
  uint64_t size;    /* bytes, trailer included */
  uint64_t records; /* the record count (deleted records excluded) */
  uint64_t rows;    /* records and before-images */
  uint64_t changes; /* logged changes, as change_count gives after load */
} cds_packet_summary;

/* The kind of a logged change (cds_change.kind). */
typedef enum cds_change_kind {
  CDS_CHANGE_INSERT = 1,
  CDS_CHANGE_MODIFY = 2,
  CDS_CHANGE_DELETE = 3
} cds_change_kind;

/* One entry of the change log. `record` is the record the change was posted
 * to (CDS_NO_RECORD for a deletion); `image` is the record as it was before
 * the change, a before-image read with get_logged_value (CDS_NO_RECORD for
 * an insertion; for a deletion, the deleted record itself). An insertion's
 * and a modification's record may since have been modified again or
 * deleted: a later entry then names it. */
typedef struct cds_change {
  cds_change_kind kind;
  cds_record_id record;
  cds_record_id image;
} cds_change;

/* ---- The function table --------------------------------------------------- */

typedef struct cds_api {
  uint32_t version; /* CDS_API_VERSION */
  uint32_t size;    /* sizeof(cds_api) as built into the library */

  /* Text of the last failing call on this thread (see conventions); an
   * empty text when none failed. Never fails. */
  const char* (*last_error)(void);

  /* -- Creating and releasing data -- */

  /* Loads one complete packet, binary or XML, copying what it needs from
   * `packet` (the caller keeps ownership; it may be freed on return).
   * Returns CDS_CREATE_OK and *out on success. On a packet the engine
   * refuses, returns CDS_CREATE_OK with *out NULL and *status
   * CDS_CORRUPTION (or CDS_NO_MEMORY), last_error() telling where and what.
   * A non-zero return means the data object itself could not be created. */
  cds_create_status (*load)(const void* packet, size_t size, cds_data** out, cds_status* status);

  /* Creates empty data with the given fields (name, type, size, precision,
   * flags). Field names must be non-empty and distinct without regard to
   * ASCII letter case; otherwise *status is CDS_INVALID_ARGUMENT. */
  cds_create_status (*create_data)(const cds_field_info* fields, size_t field_count, cds_data** out,
                                   cds_status* status);

  /* Releases the data and everything it owns. NULL is ignored. */
  void (*release_data)(cds_data* data);

  /* Serializes the whole data, change log included, always in the default
   * order, into a new packet of the given form. *packet is owned by the
   * caller and freed with release_packet. */
  cds_status (*save)(cds_data* data, cds_packet_form form, uint8_t** packet, size_t* size);
  void (*release_packet)(uint8_t* packet);

  /* -- Description -- */

  cds_status (*field_count)(const cds_data* data, size_t* count);
  /* The name pointer lives as long as the data. */
  cds_status (*field_info)(const cds_data* data, size_t field, cds_field_info* out);

  /* Dataset-level optional parameters ("DISABLE_EDITS" and the like), in
   * stored order. */
  cds_status (*param_count)(const cds_data* data, size_t* count);
  cds_status (*param_at)(const cds_data* data, size_t index, const char** name, size_t* name_size,
                         cds_value* value);
  /* Sets a parameter (adds it when new); a value of kind NULL removes it. */
  cds_status (*set_param)(cds_data* data, const char* name, size_t name_size,
                          const cds_value* value);

  /* Field-level properties ("label", "width", "visible", "readonly" and any
   * other name), in stored order. */
  cds_status (*field_prop_count)(const cds_data* data, size_t field, size_t* count);
  cds_status (*field_prop_at)(const cds_data* data, size_t field, size_t index, const char** name,
                              size_t* name_size, cds_value* value);
  cds_status (*set_field_prop)(cds_data* data, size_t field, const char* name, size_t name_size,
                               const cds_value* value);

  /* -- Ordering and positions -- */

  /* Orders the records ascending on the listed fields, in list order;
   * stable: ties keep the default order. A count of 0 returns to the default
   * order. Built anew at every call. Nulls sort first; numbers, dates and
   * booleans in their natural order; strings by their bytes. */
  cds_status (*set_order)(cds_data* data, const size_t* fields, size_t field_count);

  /* The number of records (deleted ones excluded). */
  cds_status (*record_count)(const cds_data* data, size_t* count);
  /* The record at a 0-based position of the ordering in force; O(1). */
  cds_status (*record_at)(const cds_data* data, size_t position, cds_record_id* id);
  /* The position of a record in the ordering in force; O(1). */
  cds_status (*position_of)(const cds_data* data, cds_record_id id, size_t* position);

  /* -- Values -- */

  /* A field's value of a record. For BYTES kinds the pointer lives until
   * the data next changes. */
  cds_status (*get_value)(const cds_data* data, cds_record_id id, size_t field, cds_value* out);

  /* -- Changes; each posted change is logged -- */

  /* Inserts a record with `values` (one per field, in field order; kind
   * NULL for null) into the default order before record `before`, or at
   * the end when `before` is CDS_NO_RECORD. The ordering in force places it
   * by its keys. */
  cds_status (*insert)(cds_data* data, cds_record_id before, const cds_value* values,
                       size_t value_count, cds_record_id* id);
  /* Replaces all values of a record; the ordering in force moves it when a
   * key changed. */
  cds_status (*modify)(cds_data* data, cds_record_id id, const cds_value* values,
                       size_t value_count);
  cds_status (*remove)(cds_data* data, cds_record_id id);

  /* The number of logged changes not yet merged: posted insertions,
   * modifications and deletions since the data was created, including the
   * log loaded with the packet. */
  cds_status (*change_count)(const cds_data* data, size_t* count);

  /* Makes the current records the base data and empties the change log
   * (used when a dataset is made, never on the program's command path). */
  cds_status (*merge_changes)(cds_data* data);

  /* Tells which form a packet is in by its first bytes (at most
   * CDS_SIZE_CHECK_PREFIX are looked at), without loading it;
   * CDS_CORRUPTION when it is neither. */
  cds_status (*detect_form)(const void* packet, size_t size, cds_packet_form* form);

  /* Checks a packet's first bytes (at most CDS_SIZE_CHECK_PREFIX are looked
   * at) against the size of the whole packet, before the rest is read:
   * CDS_CORRUPTION, last_error() telling, when they start neither form or
   * the header declares another size, with the text load would give;
   * CDS_OK otherwise, also when the first bytes declare no size (the XML
   * form) and load must judge, and for no bytes at all. */
  cds_status (*check_size)(const void* prefix, size_t prefix_size, uint64_t packet_size);

  /* -- Version 2: a packet read in pieces, so that memory does not grow with
   * its records. `packet_size` is the size of the whole packet; `read`
   * gives its bytes in order (see cds_read_fn). Both serve the binary form
   * only: for the XML form, and for a packet of no bytes, they return
   * CDS_UNSUPPORTED, having read at most its first CDS_SIZE_CHECK_PREFIX
   * bytes, and the caller loads the packet whole; bytes that start neither
   * form are CDS_CORRUPTION, with load's text. -- */

  /* Reads the header, the fields and the properties, checking them as load
   * does, and stops before the records: *out gets data with the fields,
   * parameters and properties and no records (release it with
   * release_data), *summary the counts. Memory grows with the fields and
   * properties only. */
  cds_status (*probe_packet)(cds_read_fn read, void* context, uint64_t packet_size, cds_data** out,
                             cds_packet_summary* summary);

  /* Reads and checks every byte of the packet as load does (structure,
   * values, log and checksum) without keeping the records: CDS_OK when load
   * would take it, CDS_CORRUPTION with load's kind of text when it would
   * not. Memory grows with the fields and properties, and with the rows of
   * one column at a time: an eighth of a byte a row for its null bitmap, and
   * two bytes a row for a wide string's lengths. */
  cds_status (*check_packet)(cds_read_fn read, void* context, uint64_t packet_size,
                             cds_packet_summary* summary);

  /* -- Version 3: the change log read and undone, and the streamed save -- */

  /* The log entry at a 0-based index, oldest first, below change_count. */
  cds_status (*change_at)(const cds_data* data, size_t index, cds_change* out);
  /* A field's value of a record or a before-image that the log names, also
   * of a deleted record; lifetimes as get_value's. */
  cds_status (*get_logged_value)(const cds_data* data, cds_record_id id, size_t field,
                                 cds_value* out);
  /* Undoes every logged change, newest first, and empties the log: inserted
   * records go, modified ones get their before-images' values back, and
   * deleted ones come back at the end of the default order, oldest deletion
   * first (the log keeps no position). Record ids stay as they were; the
   * ordering in force is built anew. */
  cds_status (*cancel_changes)(cds_data* data);

  /* A close's two serializations in one call: serializes the data in
   * `form`, as save does, handing its bytes to `write` in order, in pieces
   * of about a MiB, as they are made (on one core, and for the XML form,
   * once the packet is whole); and serializes it in the binary form into a
   * new packet, *kept (freed with release_packet), as save does. The work
   * is shared among the cores the process may run on (its affinity mask);
   * `write` is called on the calling thread only, and no thread of the
   * engine runs once the call has returned. The bytes are
   * the same for any number of cores. After a write that fails, nothing
   * more is written and the call returns CDS_UNSUPPORTED; `write` is never
   * called when the data cannot be serialized at all. */
  cds_status (*save_streamed)(cds_data* data, cds_packet_form form, cds_write_fn write,
                              void* context, uint8_t** kept, size_t* kept_size);

  /* -- Version 4: values read a column at a time, and records appended many
   * at a call -- */

  /* One field's values of the records at the `count` consecutive positions
   * of the ordering in force from `position` on, written to out[0] to
   * out[count - 1], as get_value gives each (lifetimes as get_value's).
   * CDS_NOT_FOUND when the positions run past the last record; nothing is
   * written then. A count of 0 writes nothing and needs no `out`. */
  cds_status (*get_values)(const cds_data* data, size_t field, size_t position, size_t count,
                           cds_value* out);

  /* Appends `record_count` records at the end of the default order, each of
   * `value_count` values (one per field, in field order) taken row after
   * row from `values`: record r's are values[r * value_count] onwards. Each
   * record is checked, placed by the ordering in force and logged exactly as
   * insert with CDS_NO_RECORD would do it, one after the other; the call
   * only saves the per-call work. At a refused record the call returns
   * insert's status and text for its value; the records before it stay
   * appended and logged (record_count tells how many), nothing of it or
   * after it is kept. `room` is how many records the data is expected to
   * hold in all once the caller's appends are done, an estimate (0: none;
   * give the same one to every call): a call that finds less room than that
   * makes it at once, for strings by the bytes of its own values, so that
   * the records need not be moved as the data grows. Room not used costs
   * address space only. With CDS_APPEND_AS_BASE in `flags`, the way a
   * dataset is made: the records are not logged but join the base data, as
   * they would after insert and merge_changes (change_count stays 0, the
   * packet holds them as records without log entries); data with a change
   * logged refuses it with CDS_INVALID_ARGUMENT, appending nothing. */
  cds_status (*append_records)(cds_data* data, const cds_value* values, size_t value_count,
                               size_t record_count, size_t room, uint32_t flags);

  /* A block of at least `size` bytes for the caller to fill with a packet
   * (a file read whole before load), uninitialised, in *out; freed with
   * release_packet. It is memory of the kind the engine's own packets use:
   * a block of one freed a moment ago when there is one of that size, else
   * a fresh one whose pages are touched on the cores the process may use
   * before it is given, so that filling it on one thread finds them in
   * place; and once freed it serves the engine's next packets. A size of 0
   * gives a block too. CDS_NO_MEMORY when it cannot be had. */
  cds_status (*new_packet)(size_t size, uint8_t** out);
} cds_api;

#define CDS_SIZE_CHECK_PREFIX 4096u

/* append_records' flag: the records join the base data, unlogged. */
#define CDS_APPEND_AS_BASE 0x1u

#define CDS_NO_RECORD ((cds_record_id)UINT64_MAX)

/* Returns the function table for interface `version`, or NULL when the
 * library does not offer it. The table is static: never freed. */
CDS_EXPORT const cds_api* cds_get_api(uint32_t version);
typedef const cds_api* (*cds_get_api_fn)(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif /* CDSENGINE_H */
