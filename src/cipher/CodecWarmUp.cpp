#include "cipher/CodecApi.h"

#include <openssl/rand.h>

void CodecWarmUp()
{
    // The first draw seeds the generator from the system (about a millisecond or two); every cipher
    // object draws its nonce seed from it when a keyed connection opens.
    unsigned char sample[16];
    (void)RAND_bytes(sample, sizeof sample);
    (void)CodecVfsName();
}
