// Every reply body comes from the network. The first input byte chooses whether the exchange
// itself worked; the rest is the body, read both as a reply envelope and as a token reply.
// What the parsers make of it must hold together whatever the bytes are.
#include "CloudWire.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool transportOk = (data[0] & 1) != 0;
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const cloudwire::Envelope env = cloudwire::parseEnvelope(transportOk, content);
    if (env.success && !transportOk)
        abort();
    if (env.success && !env.error.isEmpty())
        abort();

    const cloudwire::TokenReply token = cloudwire::parseTokenReply(transportOk, content);
    if (token.ok && (token.idFail || !transportOk))
        abort();
    if (!token.ok && (!token.token.isEmpty() || token.expiresIn != 0))
        abort();
    if (token.expiresIn < 0 || token.expiresIn > 366ll * 24 * 3600)
        abort();
    return 0;
}
