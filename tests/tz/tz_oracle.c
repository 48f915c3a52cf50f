/*
 * Test oracle: the C library's own reading of POSIX TZ rule texts.
 *
 * Reads one rule text a line from standard input and, for every year named on the command
 * line, prints the state at the year's first UTC second and every change of state within
 * that UTC year, to the second:
 *
 *   Y <year> <isdst> <utc offset east, s>
 *   T <utc seconds> <isdst> <utc offset east, s>     (once per change)
 *   E
 *
 * It sets TZ in its own process, which is what this helper is for; TZDIR points nowhere so
 * that no text is ever read as a zone file name and rules left out of a text fall back to
 * the library's built-in defaults.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { ORACLE_STEP = 3600 };

typedef struct state
{
    int isdst;
    long gmtoff;
} state_t;

static state_t state_at(time_t t)
{
    struct tm tm;
    state_t s = {-1, 0};
    if (localtime_r(&t, &tm)) {
        s.isdst = tm.tm_isdst;
        s.gmtoff = tm.tm_gmtoff;
    }
    return s;
}

static int same(state_t a, state_t b)
{
    return a.isdst == b.isdst && a.gmtoff == b.gmtoff;
}

static time_t year_start(int year)
{
    struct tm tm = {0};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    return timegm(&tm);
}

static void report_year(int year)
{
    time_t t = year_start(year), last = year_start(year + 1) - 1;
    state_t cur = state_at(t);
    printf("Y %d %d %ld\n", year, cur.isdst, cur.gmtoff);
    while (t < last) {
        time_t next = t + ORACLE_STEP < last ? t + ORACLE_STEP : last;
        if (same(state_at(next), cur)) {
            t = next;
            continue;
        }
        /* The change lies in (t, next]: find its first second. */
        time_t lo = t, hi = next;
        while (hi - lo > 1) {
            time_t mid = lo + (hi - lo) / 2;
            if (same(state_at(mid), cur))
                lo = mid;
            else
                hi = mid;
        }
        cur = state_at(hi);
        printf("T %lld %d %ld\n", (long long)hi, cur.isdst, cur.gmtoff);
        t = hi;
    }
    printf("E\n");
}

int main(int argc, char **argv)
{
    char line[512];
    setenv("TZDIR", "/nonexistent/orvalon-tz-oracle", 1);
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = '\0';
        setenv("TZ", line, 1);
        tzset();
        for (int i = 1; i < argc; i++)
            report_year(atoi(argv[i]));
    }
    return 0;
}
