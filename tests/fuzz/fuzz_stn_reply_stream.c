/*
 * The reply stream as the station could send it, written into a real pipe whose write end is
 * then closed, and read back message by message with the framed reply reader, in byte-stream
 * and in packet mode. Every message returned must be whole and within the payload limit, and
 * end of file must end the stream (no hang, no read past the buffer).
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "stn_codec.h"
#include "stn_reply.h"

enum { STREAM_MAX = 8192 }; /* well under the pipe's capacity: the write never blocks */

static void read_all(const uint8_t *data, size_t size, int packet)
{
    int fd[2];
    if (pipe2(fd, O_CLOEXEC | (packet ? O_DIRECT : 0)) != 0)
        return;
    /* In packet mode each 512-byte write is one packet, as the link writes one transfer. */
    size_t step = packet ? 512 : size;
    for (size_t off = 0; off < size; off += step) {
        size_t n = size - off < step ? size - off : step;
        if (write(fd[1], data + off, n) != (ssize_t)n)
            abort();
    }
    close(fd[1]);
    static stn_reply_reader_t rd;
    memset(&rd, 0, sizeof rd);
    rd.packet = packet;
    uint8_t *buf = malloc(STN_MSG_BUF_SIZE);
    if (!buf)
        abort();
    for (int i = 0; i < 10000; i++) {
        int n = stn_reply_read(&rd, fd[0], -1, buf, STN_MSG_BUF_SIZE, 1000);
        if (n <= 0)
            break;
        stn_msg_hdr_t h;
        if (stn_parse_msg_header(&h, buf, (size_t)n) != 0 || (size_t)n != (size_t)STN_HDR_LEN + h.length)
            abort();
    }
    free(buf);
    close(fd[0]);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > STREAM_MAX)
        size = STREAM_MAX;
    read_all(data, size, 0);
    read_all(data, size, 1);
    return 0;
}
