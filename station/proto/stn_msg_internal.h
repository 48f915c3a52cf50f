/* Shared by the codec's source files only: message framing helpers. */
#ifndef ORVALON_STN_MSG_INTERNAL_H
#define ORVALON_STN_MSG_INTERNAL_H

#include "stn_codec.h"

/* Checks that a message of payload_len bytes fits cap (and the payload limit) and writes its
 * header; the total length, or -1 with nothing written. */
int stn_msg_begin(uint8_t *buf, size_t cap, uint16_t type, size_t payload_len);
/* A bounded whole-message header of the given type into *hdr; 0 or -1. */
int stn_msg_payload(stn_msg_hdr_t *hdr, const uint8_t *msg, size_t n, uint16_t type);
/* A message whose payload is one 6-byte address. */
int stn_msg_build_addr(uint8_t *buf, size_t cap, uint16_t type, const uint8_t *addr);

#endif
