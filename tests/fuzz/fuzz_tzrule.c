/*
 * Time-zone rule texts come from the cloud. The parser gets the fuzzer's bytes as they are
 * (no terminator), and every record it makes must be one the station can be sent.
 */
#include "tzrule.h"

#include <stdlib.h>
#include <string.h>

static void check_rule(const tzrule_rule_t *r)
{
    switch (r->kind) {
    case TZRULE_KIND_MONTH:
        if (r->month < 1 || r->month > 12 || r->week < 1 || r->week > 5 || r->day < 0 || r->day > 6)
            abort();
        break;
    case TZRULE_KIND_JULIAN:
    case TZRULE_KIND_DAY:
        if (r->month != 0 || r->week != 0 || r->day < 0 || r->day > 65535)
            abort();
        break;
    default:
        abort();
    }
    if (r->change != 0)
        abort();
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tzrule_record_t rec, again;
    tzrule_parse_into((const char *)data, size, &rec);
    if (rec.north != 1 || rec.year != 0)
        abort();
    check_rule(&rec.rule[0]);
    check_rule(&rec.rule[1]);

    tzrule_parse_into((const char *)data, size, &again);
    if (memcmp(&rec, &again, sizeof rec) != 0)
        abort();

    uint8_t out[TZRULE_RECORD_SIZE];
    if (tzrule_encode(&rec, out, sizeof out) != TZRULE_RECORD_SIZE)
        abort();
    if (tzrule_compute_changes_into(&rec, 2030) == 0 && rec.year != 2030)
        abort();
    return 0;
}
