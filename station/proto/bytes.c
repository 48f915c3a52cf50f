/*
 * Reads and writes integers and raw byte runs at offsets in a caller's buffer. Each accessor first
 * asks bytes_fit whether the whole field is inside, then builds or splits the value with shifts,
 * so neither the host's byte order nor the alignment of the field matters. On a refusal the output
 * variable keeps its old value, so the result must be checked before the output is used.
 */
#include "bytes.h"

#include <string.h>

int bytes_fit(size_t len, size_t off, size_t n)
{
    /* The subtraction cannot wrap once off <= len holds, while off + n could. With len 8 and off
       6, n may be at most 2; off == len passes only for n == 0. */
    return off <= len && n <= len - off;
}

int bytes_get_u8(const uint8_t *buf, size_t len, size_t off, uint8_t *out)
{
    if (!bytes_fit(len, off, 1))
        return -1;
    *out = buf[off];
    return 0;
}

int bytes_get_le16(const uint8_t *buf, size_t len, size_t off, uint16_t *out)
{
    if (!bytes_fit(len, off, 2))
        return -1;
    *out = (uint16_t)(buf[off] | (buf[off + 1] << 8));
    return 0;
}

/* Bytes are widened before shifting, because 0x80 promoted to int would overflow at << 24. */
int bytes_get_le32(const uint8_t *buf, size_t len, size_t off, uint32_t *out)
{
    if (!bytes_fit(len, off, 4))
        return -1;
    *out = (uint32_t)buf[off] | ((uint32_t)buf[off + 1] << 8) | ((uint32_t)buf[off + 2] << 16) |
           ((uint32_t)buf[off + 3] << 24);
    return 0;
}

int bytes_get_be16(const uint8_t *buf, size_t len, size_t off, uint16_t *out)
{
    if (!bytes_fit(len, off, 2))
        return -1;
    *out = (uint16_t)((buf[off] << 8) | buf[off + 1]);
    return 0;
}

int bytes_get_be32(const uint8_t *buf, size_t len, size_t off, uint32_t *out)
{
    if (!bytes_fit(len, off, 4))
        return -1;
    *out = ((uint32_t)buf[off] << 24) | ((uint32_t)buf[off + 1] << 16) |
           ((uint32_t)buf[off + 2] << 8) | (uint32_t)buf[off + 3];
    return 0;
}

int bytes_put_u8(uint8_t *buf, size_t len, size_t off, uint8_t v)
{
    if (!bytes_fit(len, off, 1))
        return -1;
    buf[off] = v;
    return 0;
}

int bytes_put_le16(uint8_t *buf, size_t len, size_t off, uint16_t v)
{
    if (!bytes_fit(len, off, 2))
        return -1;
    buf[off] = (uint8_t)v;
    buf[off + 1] = (uint8_t)(v >> 8);
    return 0;
}

int bytes_put_le32(uint8_t *buf, size_t len, size_t off, uint32_t v)
{
    if (!bytes_fit(len, off, 4))
        return -1;
    for (int i = 0; i < 4; i++)
        buf[off + (size_t)i] = (uint8_t)(v >> (8 * i));
    return 0;
}

int bytes_put_be16(uint8_t *buf, size_t len, size_t off, uint16_t v)
{
    if (!bytes_fit(len, off, 2))
        return -1;
    buf[off] = (uint8_t)(v >> 8);
    buf[off + 1] = (uint8_t)v;
    return 0;
}

int bytes_put_be32(uint8_t *buf, size_t len, size_t off, uint32_t v)
{
    if (!bytes_fit(len, off, 4))
        return -1;
    /* The shifts run 24, 16, 8, 0, so 0x12345678 is stored as 12 34 56 78. */
    for (int i = 0; i < 4; i++)
        buf[off + (size_t)i] = (uint8_t)(v >> (8 * (3 - i)));
    return 0;
}

int bytes_put(uint8_t *buf, size_t len, size_t off, const void *src, size_t n)
{
    if (!bytes_fit(len, off, n))
        return -1;
    /* An empty run skips memcpy, which requires valid pointers even for zero bytes. */
    if (n)
        memcpy(buf + off, src, n);
    return 0;
}

int bytes_get(const uint8_t *buf, size_t len, size_t off, void *dst, size_t n)
{
    if (!bytes_fit(len, off, n))
        return -1;
    if (n)
        memcpy(dst, buf + off, n);
    return 0;
}
