/*
 * Bounded byte access for every layout the station link reads or writes.
 *
 * Each accessor checks offset + width against the buffer length before it touches memory and
 * returns 0 on success or -1 when the access would leave the buffer (nothing is read or
 * written then). Station messages are little-endian, link frames big-endian. Any thread may
 * call these; they keep no state.
 */
#ifndef ORVALON_BYTES_H
#define ORVALON_BYTES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when [off, off + n) lies within a buffer of len bytes (overflow-safe), else 0. */
int bytes_fit(size_t len, size_t off, size_t n);

int bytes_get_u8(const uint8_t *buf, size_t len, size_t off, uint8_t *out);
int bytes_get_le16(const uint8_t *buf, size_t len, size_t off, uint16_t *out);
int bytes_get_le32(const uint8_t *buf, size_t len, size_t off, uint32_t *out);
int bytes_get_be16(const uint8_t *buf, size_t len, size_t off, uint16_t *out);
int bytes_get_be32(const uint8_t *buf, size_t len, size_t off, uint32_t *out);

int bytes_put_u8(uint8_t *buf, size_t len, size_t off, uint8_t v);
int bytes_put_le16(uint8_t *buf, size_t len, size_t off, uint16_t v);
int bytes_put_le32(uint8_t *buf, size_t len, size_t off, uint32_t v);
int bytes_put_be16(uint8_t *buf, size_t len, size_t off, uint16_t v);
int bytes_put_be32(uint8_t *buf, size_t len, size_t off, uint32_t v);

/* Copies n bytes from src into buf at off; -1 (nothing copied) when they do not fit. */
int bytes_put(uint8_t *buf, size_t len, size_t off, const void *src, size_t n);
/* Copies n bytes at off out of buf into dst; -1 (nothing copied) when they are not there. */
int bytes_get(const uint8_t *buf, size_t len, size_t off, void *dst, size_t n);

#ifdef __cplusplus
}
#endif

#endif
