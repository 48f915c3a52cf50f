/*
 * Time-zone rule record: the station's daylight-saving rule, written as configuration item 5.
 *
 * The rule arrives from the cloud as a POSIX TZ text ("CET-1CEST,M3.5.0,M10.5.0/3") and is
 * turned into a 64-byte record of sixteen signed 32-bit little-endian fields:
 *
 *   [0] north (always 1)   [1] year (0: change times not computed)
 *   [2..8]  rule 1, start of daylight time, carrying the standard offset
 *   [9..15] rule 2, end of daylight time, carrying the daylight offset
 *   each rule: kind ('M', 'J' or 'D'), month, week, day, time of day (s), change (s since
 *   1970 for the record's year), offset (s, positive west of Greenwich, as in the TZ text).
 *
 * The text is untrusted. The parser reads at most the byte count it is given (and stops at a
 * NUL), accepts only digits where a number stands (no blanks, no second sign), and never
 * aborts: a malformed text gives the default record or one filled up to the point where the
 * text stopped making sense, and the caller sends whatever the record holds. Numbers larger
 * than 65535 count as 65535, so no field can overflow.
 *
 * The *_into functions and tzrule_encode are pure and reentrant. tzrule_from_string,
 * tzrule_parse, tzrule_is_default and tzrule_compute_changes work on one static record and
 * belong to the GUI thread only.
 */
#ifndef ORVALON_TZRULE_H
#define ORVALON_TZRULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    TZRULE_RECORD_SIZE = 64,
    TZRULE_NAME_MIN_QUOTED = 3,
    TZRULE_NAME_MAX = 10,
    TZRULE_KIND_MONTH = 'M',  /* month, week (5 = last), weekday (0 = Sunday) */
    TZRULE_KIND_JULIAN = 'J', /* day 1-365, 29 February never counted */
    TZRULE_KIND_DAY = 'D',    /* zero-based day 0-365 */
};

typedef struct tzrule_rule
{
    int32_t kind;
    int32_t month;
    int32_t week;
    int32_t day;
    int32_t time;
    int32_t change;
    int32_t offset;
} tzrule_rule_t;

typedef struct tzrule_record
{
    int32_t north;
    int32_t year;
    tzrule_rule_t rule[2];
} tzrule_record_t;

/* The default record: north 1, year 0, both rules of kind 'J' with every other field 0. */
void tzrule_set_default(tzrule_record_t *rec);
/* 1 when rec equals the default record field for field, else 0. */
int tzrule_record_is_default(const tzrule_record_t *rec);

/*
 * Parses the first len bytes of text (less when a NUL comes first) into rec. rec always ends
 * up holding the record the text gives, complete or partly filled. Returns 0 when the whole
 * text was read as a rule, -1 when the parse stopped early (rec is still valid then).
 * text may be NULL only when len is 0.
 */
int tzrule_parse_into(const char *text, size_t len, tzrule_record_t *rec);

/*
 * Fills year and both change times of rec for year (1970 to 2037). Returns 0, or -1 with rec
 * unchanged when the year is out of that range, a rule's date is not a valid date of its
 * kind (the no-daylight record has 'J' day 0), or a change time does not fit its field.
 */
int tzrule_compute_changes_into(tzrule_record_t *rec, int32_t year);

/* Writes the 64-byte little-endian form of rec into buf; returns 64, or -1 when len < 64. */
int tzrule_encode(const tzrule_record_t *rec, uint8_t *buf, size_t len);

/*
 * NULL gives the default record, any other text the record tzrule_parse makes of it. The
 * record is static: the next call overwrites it, so copy it at once. GUI thread only.
 */
const tzrule_record_t *tzrule_from_string(const char *tz);
/* Parses the NUL-terminated tz into the static record. GUI thread only. */
void tzrule_parse(const char *tz);
/* 1 when the static record equals the default record. GUI thread only. */
int tzrule_is_default(void);
/* tzrule_compute_changes_into on the static record; an earlier year returns at once. */
void tzrule_compute_changes(int32_t year);

#ifdef __cplusplus
}
#endif

#endif
