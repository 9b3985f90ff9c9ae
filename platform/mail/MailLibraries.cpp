// The mail libraries are loaded when the mail link first uses them, not when the program starts.
// libcurl (with its TLS, Kerberos, LDAP, SSH and RTMP libraries) and GMime (with GObject, GIO and
// GPGME) are some forty shared libraries; loading, relocating and initialising them at every start
// cost about as much CPU as a whole bare Qt window, for a window most sessions never open.
//
// Each function below stands in for the library function of the same name that this folder's
// code calls (the prototypes come from the libraries' own headers, so a mismatch does not
// compile). On its first call it loads the library and finds the real function; every later call
// jumps straight to it. The stand-ins are hidden: the program does not export them, so any other
// library that uses the same names still binds to the real ones.

#include <QByteArray>
#include <QtGlobal>

#define CURL_DISABLE_TYPECHECK  // the checking macros would rename the definitions below
#include <curl/curl.h>
// GLib names a member "signals", which Qt defines as a keyword.
#undef signals
#include <gmime/gmime.h>

#include <dlfcn.h>

#include <cstdarg>

namespace {

// The versions of the libraries' interfaces the program is built against (their SONAMEs).
constexpr char kCurl[] = "libcurl.so.4";
constexpr char kGMime[] = "libgmime-3.0.so.0";  // GObject comes with it

void* library(const char* name)
{
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qFatal("Cannot load %s: %s", name, dlerror());
    return handle;
}

void* curlLibrary()
{
    static void* handle = library(kCurl);
    return handle;
}

void* gmimeLibrary()
{
    static void* handle = library(kGMime);
    return handle;
}

/// The real function; searched in the library and the libraries it depends on.
template <typename Function>
Function real(void* library, const char* name)
{
    void* address = dlsym(library, name);
    if (!address)
        qFatal("Cannot find %s: %s", name, dlerror());
    return reinterpret_cast<Function>(address);
}

// curl_easy_setopt and curl_easy_getinfo take one more argument of a type that depends on the
// option: a long, a curl_off_t, a pointer or a function pointer. On the platforms the program is
// built for each is passed as one 64-bit integer, so a pointer-sized value passes any of them on.
static_assert(sizeof(long) == sizeof(void*) && sizeof(curl_off_t) == sizeof(void*));

} // namespace

#define KORVANE_STAND_IN extern "C" __attribute__((visibility("hidden")))

// Defines a stand-in with the given result, name, parameter list and argument list.
#define KORVANE_FORWARD(libraryOf, result, name, parameters, arguments)                       \
    KORVANE_STAND_IN result name parameters                                                     \
    {                                                                                           \
        static const auto function = real<decltype(&name)>(libraryOf(), #name);                 \
        return function arguments;                                                              \
    }

// libcurl
KORVANE_FORWARD(curlLibrary, CURLcode, curl_global_init, (long flags), (flags))
KORVANE_FORWARD(curlLibrary, void, curl_global_cleanup, (void), ())
KORVANE_FORWARD(curlLibrary, CURL*, curl_easy_init, (void), ())
KORVANE_FORWARD(curlLibrary, CURLcode, curl_easy_perform, (CURL * curl), (curl))
KORVANE_FORWARD(curlLibrary, void, curl_easy_cleanup, (CURL * curl), (curl))
KORVANE_FORWARD(curlLibrary, const char*, curl_easy_strerror, (CURLcode code), (code))

KORVANE_STAND_IN CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    static const auto function = real<CURLcode (*)(CURL*, CURLoption, ...)>(curlLibrary(), "curl_easy_setopt");
    va_list arguments;
    va_start(arguments, option);
    void* value = va_arg(arguments, void*);
    va_end(arguments);
    return function(curl, option, value);
}

KORVANE_STAND_IN CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    static const auto function = real<CURLcode (*)(CURL*, CURLINFO, ...)>(curlLibrary(), "curl_easy_getinfo");
    va_list arguments;
    va_start(arguments, info);
    void* target = va_arg(arguments, void*);
    va_end(arguments);
    return function(curl, info, target);
}

// GMime, and the GObject functions that its headers' casts and checks call
KORVANE_FORWARD(gmimeLibrary, void, g_mime_init, (void), ())
KORVANE_FORWARD(gmimeLibrary, GType, g_mime_object_get_type, (void), ())
KORVANE_FORWARD(gmimeLibrary, GType, g_mime_part_get_type, (void), ())
KORVANE_FORWARD(gmimeLibrary, GType, g_mime_stream_mem_get_type, (void), ())
KORVANE_FORWARD(gmimeLibrary, GMimeDataWrapper*, g_mime_part_get_content, (GMimePart * part), (part))
KORVANE_FORWARD(gmimeLibrary, const char*, g_mime_part_get_filename, (GMimePart * part), (part))
KORVANE_FORWARD(gmimeLibrary, gboolean, g_mime_part_is_attachment, (GMimePart * part), (part))
KORVANE_FORWARD(gmimeLibrary, GMimeStream*, g_mime_stream_mem_new, (void), ())
KORVANE_FORWARD(gmimeLibrary, GMimeStream*, g_mime_stream_mem_new_with_buffer, (const char* buffer, size_t len),
                (buffer, len))
KORVANE_FORWARD(gmimeLibrary, GByteArray*, g_mime_stream_mem_get_byte_array, (GMimeStreamMem * mem), (mem))
KORVANE_FORWARD(gmimeLibrary, ssize_t, g_mime_data_wrapper_write_to_stream, (GMimeDataWrapper * wrapper, GMimeStream* stream),
                (wrapper, stream))
KORVANE_FORWARD(gmimeLibrary, GMimeContentType*, g_mime_object_get_content_type, (GMimeObject * object), (object))
KORVANE_FORWARD(gmimeLibrary, char*, g_mime_content_type_get_mime_type, (GMimeContentType * type), (type))
KORVANE_FORWARD(gmimeLibrary, const char*, g_mime_content_type_get_parameter, (GMimeContentType * type, const char* name),
                (type, name))
KORVANE_FORWARD(gmimeLibrary, const char*, g_mime_object_get_header, (GMimeObject * object, const char* header),
                (object, header))
KORVANE_FORWARD(gmimeLibrary, GMimeParser*, g_mime_parser_new_with_stream, (GMimeStream * stream), (stream))
KORVANE_FORWARD(gmimeLibrary, GMimeMessage*, g_mime_parser_construct_message, (GMimeParser * parser, GMimeParserOptions* options),
                (parser, options))
KORVANE_FORWARD(gmimeLibrary, const char*, g_mime_message_get_subject, (GMimeMessage * message), (message))
KORVANE_FORWARD(gmimeLibrary, InternetAddressList*, g_mime_message_get_from, (GMimeMessage * message), (message))
KORVANE_FORWARD(gmimeLibrary, char*, internet_address_list_to_string,
                (InternetAddressList * list, GMimeFormatOptions* options, gboolean encode), (list, options, encode))
KORVANE_FORWARD(gmimeLibrary, GMimeObject*, g_mime_message_get_mime_part, (GMimeMessage * message), (message))
KORVANE_FORWARD(gmimeLibrary, GType, g_mime_multipart_get_type, (void), ())
KORVANE_FORWARD(gmimeLibrary, int, g_mime_multipart_get_count, (GMimeMultipart * multipart), (multipart))
KORVANE_FORWARD(gmimeLibrary, void, g_mime_message_foreach, (GMimeMessage * message, GMimeObjectForeachFunc callback, gpointer data),
                (message, callback, data))
KORVANE_FORWARD(gmimeLibrary, void, g_object_unref, (gpointer object), (object))
KORVANE_FORWARD(gmimeLibrary, GTypeInstance*, g_type_check_instance_cast, (GTypeInstance * instance, GType type),
                (instance, type))
KORVANE_FORWARD(gmimeLibrary, gboolean, g_type_check_instance_is_a, (GTypeInstance * instance, GType type), (instance, type))
