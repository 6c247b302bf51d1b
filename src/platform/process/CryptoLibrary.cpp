/*
 * Starts libcrypto with OPENSSL_INIT_NO_ATEXIT, so no exit handler frees its state.
 */
#include "platform/process/CryptoLibrary.h"

#include <openssl/crypto.h>

namespace harborlite::platform {

void keepCryptoStateAtExit()
{
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace harborlite::platform
