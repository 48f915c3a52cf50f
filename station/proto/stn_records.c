/*
 * Converts country parameters, deferred test messages and pairing values between C values and
 * little-endian bytes. The encoder and the packer check every argument before the first write,
 * which is why the results of the later puts are ignored.
 */
#include "stn_records.h"

#include "bytes.h"

_Static_assert(sizeof(stn_module_rec_t) == STN_MODULE_REC_SIZE, "module record is 10 bytes");
_Static_assert(NETW_CONFIG_JOIN_FLAG < NETW_CONFIG_SIZE, "the join flag lies in the record");
_Static_assert(STN_CONN_COUNTRY_PARAMS_SIZE == 8, "country parameters are 8 bytes");

int stn_country_params_encode(const stn_country_params_t *p, uint8_t *out, size_t cap)
{
    if (!p || !out || cap < STN_CONN_COUNTRY_PARAMS_SIZE)
        return -1;
    bytes_put_le16(out, cap, 0, p->channel_mask);
    bytes_put_u8(out, cap, 2, p->max_power_dbm);
    bytes_put(out, cap, 3, p->country, sizeof p->country);
    bytes_put_u8(out, cap, 7, 0);
    return STN_CONN_COUNTRY_PARAMS_SIZE;
}

int stn_country_params_decode(stn_country_params_t *p, const uint8_t *in, size_t len)
{
    if (!p || !in || len < STN_CONN_COUNTRY_PARAMS_SIZE)
        return -1;
    bytes_get_le16(in, len, 0, &p->channel_mask);
    bytes_get_u8(in, len, 2, &p->max_power_dbm);
    /* All four bytes may be text, so country need not end in NUL; byte 7 is not looked at. */
    bytes_get(in, len, 3, p->country, sizeof p->country);
    return 0;
}

size_t stn_deferred_record_size(uint16_t msgsize)
{
    /* Rounds the record up to an even length: msgsize 5 gives 4 + 5 + 1 = 10, msgsize 6 also gives
       10. */
    return DEFERRED_RECORD_HEADER + (size_t)msgsize + (msgsize & 1u);
}

int stn_deferred_record_pack(uint8_t *out, size_t cap, uint16_t type, const uint8_t *msg,
                             uint16_t msgsize)
{
    const size_t size = stn_deferred_record_size(msgsize);
    if (!out || msgsize > DEFERRED_MSG_MAX || (msgsize > 0 && !msg) || cap < size)
        return -1;
    bytes_put_le16(out, cap, 0, type);
    bytes_put_le16(out, cap, 2, msgsize);
    if (msgsize > 0)
        bytes_put(out, cap, DEFERRED_RECORD_HEADER, msg, msgsize);
    if (msgsize & 1u)
        bytes_put_u8(out, cap, size - 1, 0);
    return (int)size;
}

uint32_t stn_pairing_value(const uint8_t *data, size_t len)
{
    uint32_t v = 0;
    /* A result of 0 can mean missing or short data as well as a real zero; bytes 01 02 00 00 give
       513. */
    if (!data || bytes_get_le32(data, len, 0, &v) != 0)
        return 0;
    return v;
}
