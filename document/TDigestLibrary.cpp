// Loading libcrypto's digests on first use.
#include "document/TDigestLibrary.h"

#include <openssl/opensslv.h>

#include <dlfcn.h>
#include <optional>

namespace
{

#define QUILLON_STRINGIFY2(x) #x
#define QUILLON_STRINGIFY(x) QUILLON_STRINGIFY2(x)
// The libcrypto of the headers the program was built with.
constexpr const char* CryptoLibrary = "libcrypto.so." QUILLON_STRINGIFY(OPENSSL_SHLIB_VERSION);

template <typename T> bool Resolve(void* ALibrary, const char* AName, T& AFunction)
{
    AFunction = reinterpret_cast<T>(::dlsym(ALibrary, AName));
    return AFunction != nullptr;
}

std::optional<TDigestLibrary> LoadDigestLibrary()
{
    // Never closed: digests may be computed again, and unloading buys nothing.
    void* library = ::dlopen(CryptoLibrary, RTLD_NOW | RTLD_LOCAL);
    TDigestLibrary d {};
    if (!library || !Resolve(library, "EVP_md5", d.Md5) || !Resolve(library, "EVP_sha1", d.Sha1)
        || !Resolve(library, "EVP_sha256", d.Sha256) || !Resolve(library, "EVP_sha512", d.Sha512)
        || !Resolve(library, "EVP_MD_CTX_new", d.ContextNew) || !Resolve(library, "EVP_MD_CTX_free", d.ContextFree)
        || !Resolve(library, "EVP_DigestInit_ex", d.Init) || !Resolve(library, "EVP_DigestUpdate", d.Update)
        || !Resolve(library, "EVP_DigestFinal_ex", d.Final))
        return std::nullopt;
    return d;
}

} // namespace

const char* DigestLibraryName()
{
    return CryptoLibrary;
}

const TDigestLibrary* DigestLibrary()
{
    static const std::optional<TDigestLibrary> library = LoadDigestLibrary();
    return library ? &*library : nullptr;
}
