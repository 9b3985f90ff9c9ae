#include "platform/db/FbClient.h"

#include "platform/db/DbError.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace db::fb {

using namespace Firebird;

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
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
    fb_sqlstate(sqlState, errors);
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
