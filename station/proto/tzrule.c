/*
 * Reads a time-zone text through a bounds-checked cursor into a record of two change rules, works
 * out the second at which each rule falls in a given year, and serialises the record. Parsing
 * resets the record, then takes names, offsets and rules in text order, so an early stop keeps
 * what was stored before it. Parsing leaves the year and both change times at 0; to have them
 * filled, call tzrule_compute_changes_into with a year from 1970 to 2037 after parsing and before
 * tzrule_encode. The functions at the end do the same work on one shared static record.
 */
#include "tzrule.h"

#include "bytes.h"

#include <string.h>

enum {
    /* With this cap the largest hh:mm:ss value is 65535 * 3661 = 239923635 seconds, well inside
       int32_t. */
    TZRULE_NUMBER_MAX = 65535, /* the largest number a field of the text may carry */
    TZRULE_DEFAULT_TIME_HOURS = 2,
    TZRULE_DAYLIGHT_SHIFT = 3600, /* daylight offset when the text gives none: std - 1 h */
    TZRULE_YEAR_FIRST = 1970,
    /* Signed 32-bit seconds since 1970 run out in January 2038, so 2037 is the last year that fits
       whole. */
    TZRULE_YEAR_LAST = 2037,
};

/* A read position inside the text; every look stays inside [0, len). */
typedef struct cursor
{
    const char *text;
    size_t len;
    /* Stays at or below len, because the readers step only over characters they have already
       peeked at. */
    size_t pos;
} cursor_t;

static char peek_at(const cursor_t *c, size_t ahead)
{
    /* Comparing with the bytes left avoids overflow in pos + ahead, and pos <= len keeps the
       subtraction from wrapping. The '\0' returned at the end fails the character tests below,
       which is what stops the reading loops. */
    if (ahead >= c->len - c->pos)
        return '\0';
    return c->text[c->pos + ahead];
}

static char peek(const cursor_t *c)
{
    return peek_at(c, 0);
}

static int at_end(const cursor_t *c)
{
    return c->pos >= c->len;
}

static int is_digit(char ch)
{
    return ch >= '0' && ch <= '9';
}

static int is_ascii_letter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

/* Reads a run of decimal digits (nothing else: no blank, no sign). 1 when one was there. */
static int read_number(cursor_t *c, uint32_t *out)
{
    /* Leaves *out untouched when no digit is there; read_hms relies on this to keep its default
       hours. */
    if (!is_digit(peek(c)))
        return 0;
    uint32_t v = 0;
    while (is_digit(peek(c))) {
        v = v * 10 + (uint32_t)(peek(c) - '0');
        /* Clamping inside the loop keeps v * 10 + 9 far from overflow while the remaining digits
           are still consumed: 700001 reaches 70000, becomes 65535, then 655351 and 65535 again. */
        if (v > TZRULE_NUMBER_MAX)
            v = TZRULE_NUMBER_MAX;
        c->pos++;
    }
    *out = v;
    return 1;
}

/* Reads ":" and a number when both are there (1); otherwise reads nothing (0). */
static int read_colon_number(cursor_t *c, uint32_t *out)
{
    /* The digit is checked before the colon is consumed, so a colon without a number stays in the
       text. */
    if (peek(c) != ':' || !is_digit(peek_at(c, 1)))
        return 0;
    c->pos++;
    return read_number(c, out);
}

/*
 * [+|-]hh[:mm[:ss]] into signed seconds; the sign applies to the whole value. Returns 1 when
 * the hours were there; without them only the sign is consumed and the value uses
 * default_hours.
 */
static int read_hms(cursor_t *c, uint32_t default_hours, int32_t *seconds)
{
    /* Example: "-5:30" gives -(5 * 3600 + 30 * 60) = -19800. */
    int32_t sign = 1;
    if (peek(c) == '+' || peek(c) == '-') {
        sign = peek(c) == '-' ? -1 : 1;
        c->pos++;
    }
    uint32_t h = default_hours, m = 0, s = 0;
    int got = read_number(c, &h);
    if (got && read_colon_number(c, &m))
        read_colon_number(c, &s);
    *seconds = sign * (int32_t)(h * 3600 + m * 60 + s);
    return got;
}

static int is_quoted_name_char(char ch)
{
    return is_ascii_letter(ch) || is_digit(ch) || ch == '+' || ch == '-';
}

static int is_plain_name_char(char ch)
{
    return ch != '\0' && !is_digit(ch) && ch != ',' && ch != '+' && ch != '-';
}

/* A zone name, quoted (<...>, 3 to 10 characters) or plain (1 to 10). 1 when valid. */
static int read_name(cursor_t *c)
{
    size_t n = 0;
    if (peek(c) == '<') {
        while (n <= TZRULE_NAME_MAX && is_quoted_name_char(peek_at(c, 1 + n)))
            n++;
        if (peek_at(c, 1 + n) != '>' || n < TZRULE_NAME_MIN_QUOTED || n > TZRULE_NAME_MAX)
            return 0;
        /* The 2 counts the angle brackets: "<+03>" has n = 3 and moves the cursor by five. */
        c->pos += n + 2;
        return 1;
    }
    while (n < TZRULE_NAME_MAX && is_plain_name_char(peek_at(c, n)))
        n++;
    c->pos += n;
    return n > 0;
}

/* One change rule: [,](Mm.w.d | Jn | n | nothing)[/time]. 0, or -1 when the text is wrong. */
static int read_rule(cursor_t *c, tzrule_rule_t *rule, int which)
{
    /* Without a date the rules become M3.2.0 and M11.1.0, the second Sunday of March and the first
       Sunday of November. */
    static const int32_t default_month[2] = {3, 11};
    static const int32_t default_week[2] = {2, 1};
    int32_t kind = TZRULE_KIND_MONTH, month = default_month[which], week = default_week[which];
    uint32_t day = 0;

    if (peek(c) == ',')
        c->pos++;
    if (peek(c) == 'M') {
        uint32_t m = 0, w = 0;
        c->pos++;
        if (!read_number(c, &m) || peek(c) != '.')
            return -1;
        c->pos++;
        if (!read_number(c, &w) || peek(c) != '.')
            return -1;
        c->pos++;
        if (!read_number(c, &day))
            return -1;
        /* Checked before the record is written, so a bad month rule leaves *rule as it was. */
        if (m < 1 || m > 12 || w < 1 || w > 5 || day > 6)
            return -1;
        month = (int32_t)m;
        week = (int32_t)w;
    } else {
        int julian = peek(c) == 'J';
        if (julian)
            c->pos++;
        /* The day's range is not checked here: J400 is stored, and rule_year_day turns it down
           later. */
        if (read_number(c, &day)) {
            kind = julian ? TZRULE_KIND_JULIAN : TZRULE_KIND_DAY;
            month = 0;
            week = 0;
        }
    }

    int32_t time = TZRULE_DEFAULT_TIME_HOURS * 3600;
    if (peek(c) == '/') {
        c->pos++;
        read_hms(c, TZRULE_DEFAULT_TIME_HOURS, &time);
    }
    /* Offset and change are left alone, because tzrule_parse_into has already stored the offset. */
    rule->kind = kind;
    rule->month = month;
    rule->week = week;
    rule->day = (int32_t)day;
    rule->time = time;
    return 0;
}

void tzrule_set_default(tzrule_record_t *rec)
{
    memset(rec, 0, sizeof *rec);
    rec->north = 1;
    rec->rule[0].kind = TZRULE_KIND_JULIAN;
    rec->rule[1].kind = TZRULE_KIND_JULIAN;
}

int tzrule_record_is_default(const tzrule_record_t *rec)
{
    tzrule_record_t def;
    tzrule_set_default(&def);
    /* A byte comparison is enough because the record is sixteen int32_t fields with no padding
       between them. */
    return memcmp(rec, &def, sizeof def) == 0;
}

int tzrule_parse_into(const char *text, size_t len, tzrule_record_t *rec)
{
    tzrule_set_default(rec);
    if (!text)
        len = 0;
    /* Cutting the text at the first NUL lets '\0' from peek_at mean the end and nothing else. */
    const char *nul = len ? memchr(text, '\0', len) : NULL;
    cursor_t c = {text, nul ? (size_t)(nul - text) : len, 0};

    if (peek(&c) == ':')
        c.pos++;
    int32_t std_offset = 0;
    if (!read_name(&c) || !read_hms(&c, 0, &std_offset))
        return -1;
    rec->rule[0].offset = std_offset;

    /* No second name means no daylight time: both rules then carry the standard offset and keep
       kind 'J' with day 0. A malformed second name also lands here, but its leftover text gives
       -1. */
    if (!read_name(&c)) {
        rec->rule[1] = rec->rule[0];
        return at_end(&c) ? 0 : -1;
    }
    int32_t dst_offset = 0;
    /* Offsets count west, so daylight time is one hour less: "CET-1CEST" gives -3600 - 3600 =
       -7200. */
    if (!read_hms(&c, 0, &dst_offset))
        dst_offset = std_offset - TZRULE_DAYLIGHT_SHIFT;
    rec->rule[1].offset = dst_offset;

    for (int which = 0; which < 2; which++) {
        if (read_rule(&c, &rec->rule[which], which) != 0)
            return -1;
    }
    tzrule_compute_changes_into(rec, rec->year);
    return at_end(&c) ? 0 : -1;
}

static int is_leap(int32_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

/* Days from 1970-01-01 to the first of January of year y (y >= 1970). */
static int64_t days_to_year(int32_t y)
{
    int64_t days = 0;
    for (int32_t i = TZRULE_YEAR_FIRST; i < y; i++)
        days += is_leap(i) ? 366 : 365;
    return days;
}

/* Zero-based day of the year on which the rule changes, or -1 when its date is not valid. */
static int32_t rule_year_day(const tzrule_rule_t *r, int32_t year, int64_t year_start_days)
{
    static const int32_t month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int leap = is_leap(year);
    switch (r->kind) {
    case TZRULE_KIND_JULIAN:
        if (r->day < 1 || r->day > 365)
            return -1;
        /* Day 60 means 1 March in both kinds of year: zero-based day 59 in a common year, 60 in a
           leap year. */
        return r->day - 1 + (leap && r->day >= 60 ? 1 : 0);
    case TZRULE_KIND_DAY:
        if (r->day < 0 || r->day > 365)
            return -1;
        return r->day;
    case TZRULE_KIND_MONTH: {
        if (r->month < 1 || r->month > 12 || r->week < 1 || r->week > 5 || r->day < 0 || r->day > 6)
            return -1;
        int32_t first = 0;
        for (int32_t m = 0; m < r->month - 1; m++)
            first += month_days[m] + (m == 1 && leap ? 1 : 0);
        int32_t length = month_days[r->month - 1] + (r->month == 2 && leap ? 1 : 0);
        /* 1970-01-01 was a Thursday (weekday 4). */
        int32_t first_weekday = (int32_t)((year_start_days + first + 4) % 7);
        /* Distance from the first of the month to the first matching weekday, plus whole weeks.
           For M3.5.0 in 2024, 1 March is a Friday (5), so (0 - 5 + 7) % 7 + 28 = 30, the 31st. */
        int32_t mday = (r->day - first_weekday + 7) % 7 + (r->week - 1) * 7;
        /* Week 5 means the last one, so an overshoot steps back: M10.5.0 in 2024 gives 5 + 28 =
           33, then 26, which is 27 October. */
        while (mday >= length)
            mday -= 7;
        return first + mday;
    }
    default:
        return -1;
    }
}

int tzrule_compute_changes_into(tzrule_record_t *rec, int32_t year)
{
    if (year < TZRULE_YEAR_FIRST || year > TZRULE_YEAR_LAST)
        return -1;
    int64_t start = days_to_year(year);
    /* Both results wait here in 64 bits until both rules have passed, so a failure in the second
       leaves the record unchanged. */
    int64_t change[2];
    for (int which = 0; which < 2; which++) {
        const tzrule_rule_t *r = &rec->rule[which];
        /* For "CET-1CEST,M3.5.0,M10.5.0/3" both changes fall at 01:00 UTC: 7200 - 3600 and 10800 -
           7200 are both 3600 seconds into the day. */
        int32_t yday = rule_year_day(r, year, start);
        if (yday < 0)
            return -1;
        /* The rule's local time is standard time for rule 1 and daylight time for rule 2,
         * each with its own offset, which counts west of Greenwich. */
        change[which] = (start + yday) * 86400 + r->time + r->offset;
        /* Time and offset can each reach about 240 million seconds, enough to push a date late in
           2037 past the 32-bit field. */
        if (change[which] < INT32_MIN || change[which] > INT32_MAX)
            return -1;
    }
    rec->year = year;
    rec->rule[0].change = (int32_t)change[0];
    rec->rule[1].change = (int32_t)change[1];
    return 0;
}

int tzrule_encode(const tzrule_record_t *rec, uint8_t *buf, size_t len)
{
    if (!bytes_fit(len, 0, TZRULE_RECORD_SIZE))
        return -1;
    /* This order is the wire layout; moving an entry moves its field in the encoded record. */
    const int32_t fields[16] = {
        rec->north,          rec->year,         rec->rule[0].kind,   rec->rule[0].month,
        rec->rule[0].week,   rec->rule[0].day,  rec->rule[0].time,   rec->rule[0].change,
        rec->rule[0].offset, rec->rule[1].kind, rec->rule[1].month,  rec->rule[1].week,
        rec->rule[1].day,    rec->rule[1].time, rec->rule[1].change, rec->rule[1].offset,
    };
    /* The cast keeps the two's complement bits of negative values: -3600 is written as F0 F1 FF
       FF. */
    for (size_t i = 0; i < 16; i++)
        bytes_put_le32(buf, len, i * 4, (uint32_t)fields[i]);
    return TZRULE_RECORD_SIZE;
}

/* Starts equal to the default record, so tzrule_is_default gives 1 before the first parse. */
static tzrule_record_t static_record = {
    1, 0, {{TZRULE_KIND_JULIAN, 0, 0, 0, 0, 0, 0}, {TZRULE_KIND_JULIAN, 0, 0, 0, 0, 0, 0}}};

const tzrule_record_t *tzrule_from_string(const char *tz)
{
    if (!tz)
        tzrule_set_default(&static_record);
    else
        tzrule_parse(tz);
    return &static_record;
}

void tzrule_parse(const char *tz)
{
    /* The result is dropped, so a malformed text shows only in what the static record holds
       afterwards. */
    tzrule_parse_into(tz, tz ? strlen(tz) : 0, &static_record);
}

int tzrule_is_default(void)
{
    return tzrule_record_is_default(&static_record);
}

void tzrule_compute_changes(int32_t year)
{
    /* On failure the static record keeps its earlier year and change times, and the caller is not
       told. */
    tzrule_compute_changes_into(&static_record, year);
}
