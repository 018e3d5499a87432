// The libssl.so that civetweb loads: OpenSSL 3's libssl.so.3 (a needed library, where
// civetweb's dlsym() finds every other function) and the one name of OpenSSL 1.1 it looks up
// that OpenSSL 3 no longer exports. Its result, as in 1.1, is the caller's to free.
#include <openssl/ssl.h>

// OpenSSL 3's header makes the name a macro for the new function; here it is the function.
#undef SSL_get_peer_certificate

extern "C" __attribute__((visibility("default"))) X509* SSL_get_peer_certificate(const SSL* ssl) {
    return SSL_get1_peer_certificate(ssl);
}
