#include "platform/db/FbClient.h"

#include "platform/db/DbError.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace db::fb {

using namespace Firebird;

namespace {

// The client library is loaded when the program first talks to a database, not when it starts:
// the connection opens on first use, and loading and initialising the library was a few per cent
// of every start-up. Its two plain functions are all the data layer calls by name; everything
// else goes through the interfaces that fb_get_master_interface() returns.
constexpr char kClientLibrary[] = "libfbclient.so.2";

struct ClientLibrary {
    decltype(&fb_get_master_interface) getMasterInterface = nullptr;
    decltype(&fb_sqlstate) sqlState = nullptr;
};

const ClientLibrary& clientLibrary()
{
    // A failure throws out of the initialisation, so the next use tries again.
    static const ClientLibrary library = [] {
        void* handle = dlopen(kClientLibrary, RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            throw DbError(QStringLiteral("Cannot load the Firebird client library: %1").arg(QString::fromLocal8Bit(dlerror())));
        ClientLibrary l;
        l.getMasterInterface = reinterpret_cast<decltype(l.getMasterInterface)>(dlsym(handle, "fb_get_master_interface"));
        l.sqlState = reinterpret_cast<decltype(l.sqlState)>(dlsym(handle, "fb_sqlstate"));
        if (!l.getMasterInterface || !l.sqlState)
            throw DbError(QStringLiteral("The Firebird client library %1 lacks its interface").arg(QLatin1String(kClientLibrary)));
        return l;
    }();
    return library;
}

} // namespace

IMaster* master()
{
    static IMaster* m = clientLibrary().getMasterInterface();
    return m;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider()
{
    static IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() { m_status->dispose(); }

void rethrow(const FbException& e)
{
    IStatus* st = e.getStatus();
    char text[4096];
    util()->formatStatus(text, sizeof text, st);
    const ISC_STATUS* errors = st->getErrors();
    long gds = (errors && errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    char sqlState[6] = {};
    clientLibrary().sqlState(sqlState, errors);
    throw DbError(QString::fromUtf8(text).trimmed(), gds, QString::fromLatin1(sqlState));
}

void prepareEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The embedded engine keeps its lock files in /tmp/firebird, which belongs to root with mode
    // 770 when the Debian packages created it; an ordinary user then cannot attach at all.
    if (std::getenv("FIREBIRD_LOCK") || geteuid() == 0)
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (!shared.exists() || shared.isWritable())
        return;
    const QString own = QDir::tempPath() + QStringLiteral("/korvane-firebird-") + QString::number(getuid());
    QDir().mkpath(own);
    setenv("FIREBIRD_LOCK", QFile::encodeName(own).constData(), 0);
}

} // namespace db::fb
