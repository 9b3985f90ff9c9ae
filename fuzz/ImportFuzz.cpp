// libFuzzer target: CV data texts of any shape through the import, against an embedded database
// prepared once. Every input is checked in a dry run (rolled back), so the database stays small and
// each run starts alike.

#include "core/uMainDataModule.h"
#include "maillink/uClasseEmail.h"
#include "schema/PrepareDatabase.h"

#include <QTemporaryDir>

#include <cstdint>

namespace {

TDmAP001& dataModule()
{
    static QTemporaryDir dir;
    static TDmAP001* dm = [] {
        const QString appDir = dir.path() + QLatin1Char('/');
        schema::prepareDatabase(appDir + QStringLiteral("ApBanco.gdb"), QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
        return new TDmAP001(appDir, nullptr);
    }();
    return *dm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ImportSession* session = [] {
        auto* s = new ImportSession(dataModule());
        s->setDryRun(true);
        return s;
    }();
    TXEmail message(dataModule(), {}, session);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    message.Linhas = text.split(QLatin1Char('\n'));
    message.AtualizaBD();
    return 0;
}
