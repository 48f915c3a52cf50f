/*
 * Station link throughput: moves an image as 1008-byte station messages from the request pipe
 * through the real connection, link thread and HID transport to the simulated station, which
 * acknowledges each frame and answers each message with a short status reply that the host
 * reads before it sends the next message, as in a firmware transfer.
 *
 *   link_throughput [--size BYTES] [--paced | --unpaced] [--loss PERCENT]
 *
 * --paced (the default) lets the simulated device pass one 64-byte report per direction per
 * millisecond, like a full-speed interrupt endpoint; --unpaced none. --loss drops that share of
 * the frames in both directions once the session is open.
 *
 * Prints one "name: value" line each: bytes_per_s (measured), bound_bytes_per_s (the
 * stop-and-wait bound the report size and pacing allow for this exchange, every report of the
 * request, both acknowledgements and the reply counted as one 1 ms slot each; computed), ratio
 * (above 1 when the host's acknowledgement shares the next request's packet, or an idle
 * direction's first report leaves at once), cpu_s_per_mib (the
 * process's CPU time per MiB moved, simulated station included), host_cpu_s_per_mib (the same
 * for the host's own threads alone: link, HID writer, HID run loop and the requesting thread,
 * without the simulated station's thread, whose pacing is not the product's cost) and, after
 * 5 s connected and idle, idle_cpu_percent.
 */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "simdevice.h"
#include "simstation.h"
#include "rawreply.h"
#include "stn_conn.h"

enum {
    CHUNK = 1008,
    REPORT_COUNT = 63, /* 64-byte reports: id + 63 bytes, 62 of them payload */
    PACING_US = 1000,
    IDLE_S = 5,
    DATA_HEADER = 6, /* group, command, tid, session */
    MSG_HEADER = 4,
    STATUS_MSG = 5, /* type 0x0014, length 1, status */
    ACK_PAYLOAD = 6,
};

static double now_s(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static double cpu_s(void)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec / 1e6 +
           (double)ru.ru_stime.tv_sec + (double)ru.ru_stime.tv_usec / 1e6;
}

/* CPU time of this process's threads named like the simulated station's ("simstation"), from
 * /proc/self/task (clock-tick resolution). */
static double station_cpu_s(void)
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    const double tick = (double)sysconf(_SC_CLK_TCK);
    double total = 0;
    struct dirent *e;
    while ((e = readdir(tasks)) != NULL) {
        if (e->d_name[0] == '.')
            continue;
        char path[300], comm[64] = "";
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
        FILE *f = fopen(path, "re");
        if (!f)
            continue;
        if (!fgets(comm, sizeof comm, f))
            comm[0] = '\0';
        fclose(f);
        if (strncmp(comm, "simstation", 10) != 0)
            continue;
        snprintf(path, sizeof path, "/proc/self/task/%s/stat", e->d_name);
        f = fopen(path, "re");
        if (!f)
            continue;
        char line[1024];
        const size_t n = fread(line, 1, sizeof line - 1, f);
        fclose(f);
        line[n] = '\0';
        /* Fields after the name in parentheses: state is field 3, utime 14, stime 15. */
        const char *p = strrchr(line, ')');
        unsigned long long ut = 0, st = 0;
        if (p && sscanf(p + 2, "%*c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &ut,
                        &st) == 2)
            total += (double)(ut + st) / tick;
    }
    closedir(tasks);
    return total;
}

static size_t frame_len(size_t payload)
{
    return payload + (payload >= 256 ? 5 : 3);
}

/* Reports a packet of this many bytes needs: full reports carry count - 1 bytes while at
 * least count bytes are left, then one last report. */
static unsigned reports_for_bytes(size_t left)
{
    unsigned n = 1;
    while (left >= REPORT_COUNT) {
        left -= REPORT_COUNT - 1;
        n++;
    }
    return n;
}

static unsigned reports_for_payload(size_t payload)
{
    return reports_for_bytes(frame_len(payload));
}

static void status_hook(simstation_t *s, const uint8_t *msg, size_t len, void *user)
{
    (void)msg;
    (void)len;
    (void)user;
    static const uint8_t status[STATUS_MSG] = {0x14, 0x00, 0x01, 0x00, 0x00};
    simstation_send(s, status, sizeof status);
}

static void usage(void)
{
    fprintf(stderr, "usage: link_throughput [--size BYTES] [--paced|--unpaced] [--loss PERCENT]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    size_t size = 1u << 20;
    int paced = 1;
    double loss = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--size") && i + 1 < argc)
            size = strtoull(argv[++i], NULL, 0);
        else if (!strcmp(argv[i], "--paced"))
            paced = 1;
        else if (!strcmp(argv[i], "--unpaced"))
            paced = 0;
        else if (!strcmp(argv[i], "--loss") && i + 1 < argc)
            loss = strtod(argv[++i], NULL);
        else
            usage();
    }
    if (size == 0 || loss < 0 || loss >= 100)
        usage();

    simdev_install();
    simstation_config_t cfg;
    memset(&cfg, 0, sizeof cfg);
    cfg.pacing_us = paced ? PACING_US : 0;
    cfg.loss_per_mille = (unsigned)(loss * 10 + 0.5);
    cfg.log_limit = 1;
    simstation_t *st = simstation_new(&cfg);
    if (!st) {
        fprintf(stderr, "no simulated station\n");
        return 1;
    }
    simstation_set_hook(st, status_hook, NULL);

    stn_conn_t *c = stn_conn_new();
    if (!c || stn_conn_open_hid(c) != 0 || stn_conn_identify(c, STN_CONN_IDENTIFY_MS) != 0 ||
        stn_conn_start(c, STN_CONN_START_MS) != 0) {
        fprintf(stderr, "the connection did not open\n");
        return 1;
    }

    unsigned char *image = malloc(size);
    if (!image)
        return 1;
    for (size_t i = 0; i < size; i++)
        image[i] = (unsigned char)(i * 131u + 7u);

    double bound_s = 0;
    const unsigned small = reports_for_payload(ACK_PAYLOAD); /* each acknowledgement */
    const unsigned reply = reports_for_payload(DATA_HEADER + STATUS_MSG);
    double t0 = now_s(), c0 = cpu_s(), s0 = station_cpu_s();
    for (size_t off = 0; off < size; off += CHUNK) {
        size_t n = size - off < CHUNK ? size - off : CHUNK;
        c->msg_buf[0] = 0x15; /* firmware chunk, little-endian type and length */
        c->msg_buf[1] = 0x00;
        c->msg_buf[2] = (uint8_t)(n & 0xFF);
        c->msg_buf[3] = (uint8_t)(n >> 8);
        memcpy(c->msg_buf + MSG_HEADER, image + off, n);
        if (stn_write_request(c, MSG_HEADER + n) != (ssize_t)(MSG_HEADER + n) ||
            stn_read_reply(c, STN_CONN_MSG_SIZE) != STATUS_MSG) {
            fprintf(stderr, "the link ended after %zu bytes\n", off);
            return 1;
        }
        /* request out, station ack in, reply in, host ack out: one report slot each */
        unsigned reports =
            reports_for_payload(DATA_HEADER + MSG_HEADER + n) + small + reply + small;
        bound_s += reports * (PACING_US / 1e6);
    }
    double t1 = now_s(), c1 = cpu_s(), s1 = station_cpu_s();

    double rate = (double)size / (t1 - t0);
    printf("bytes_per_s: %.0f\n", rate);
    if (paced) {
        double bound = (double)size / bound_s;
        printf("bound_bytes_per_s: %.0f\n", bound);
        printf("ratio: %.3f\n", rate / bound);
    } else {
        printf("bound_bytes_per_s: inf\n");
        printf("ratio: 0\n");
    }
    const double mib = (double)size / (1u << 20);
    printf("cpu_s_per_mib: %.4f\n", (c1 - c0) / mib);
    printf("host_cpu_s_per_mib: %.4f\n", ((c1 - c0) - (s1 - s0)) / mib);
    fflush(stdout);

    double i0 = now_s(), ic0 = cpu_s();
    struct timespec idle = {IDLE_S, 0};
    while (nanosleep(&idle, &idle) != 0) {
    }
    double i1 = now_s(), ic1 = cpu_s();
    printf("idle_cpu_percent: %.3f\n", 100.0 * (ic1 - ic0) / (i1 - i0));

    stn_conn_free(c);
    simstation_free(st);
    simdev_uninstall();
    free(image);
    return 0;
}
