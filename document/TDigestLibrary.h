// TDigestLibrary: the digest functions of libcrypto, loaded the first time one is asked for (the
// checksums and the seal of save journals use them). Only for sources of document/.
#pragma once

#include <openssl/evp.h>

// The digests come from libcrypto, loaded the first time one is asked for. Linked to the program,
// that large library was loaded and relocated at every launch, milliseconds before the first
// frame, for work most sessions never do.
struct TDigestLibrary {
    decltype(&EVP_md5) Md5;
    decltype(&EVP_sha1) Sha1;
    decltype(&EVP_sha256) Sha256;
    decltype(&EVP_sha512) Sha512;
    decltype(&EVP_MD_CTX_new) ContextNew;
    decltype(&EVP_MD_CTX_free) ContextFree;
    decltype(&EVP_DigestInit_ex) Init;
    decltype(&EVP_DigestUpdate) Update;
    decltype(&EVP_DigestFinal_ex) Final;
};

// The file name of the libcrypto loaded ("libcrypto.so.3"), for messages.
const char* DigestLibraryName();
// Null when libcrypto cannot be loaded; loaded once, by whichever thread asks first.
const TDigestLibrary* DigestLibrary();
